#pragma once

#include <QString>

namespace dromak {

// The core never shows a window itself: every message, question and progress report goes
// through these two ports, implemented by message boxes and the progress window in the
// program, by a scripted answerer in tests and by plain text on the command line.

enum class MessageKind { Plain, Information, Warning, Error, Confirmation };

enum class Answer { None = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8, Abort = 16, Retry = 32, Ignore = 64 };

// A set of Answer values offered as buttons.
using Buttons = unsigned;
constexpr Buttons operator|(Answer a, Answer b) { return unsigned(a) | unsigned(b); }
constexpr Buttons operator|(Buttons a, Answer b) { return a | unsigned(b); }
constexpr bool hasButton(Buttons set, Answer a) { return (set & unsigned(a)) != 0; }

struct Message {
    MessageKind kind = MessageKind::Plain;
    QString text;        // may hold line breaks ("\n")
    QString title;       // empty: the application title
    Buttons buttons = unsigned(Answer::Ok);
    int helpContext = 0;
    Answer defaultAnswer = Answer::None;  // the button Enter takes; None: OK, else Yes
};

class MessagePort {
public:
    virtual ~MessagePort() = default;
    // Shows the message and returns the button the user chose (Ok for a box with only OK).
    virtual Answer ask(const Message& message) = 0;
    virtual void beep() {}

    // Shorthand for a box with one OK button.
    void show(MessageKind kind, const QString& text, const QString& title = {}, int helpContext = 0)
    {
        ask(Message{kind, text, title, unsigned(Answer::Ok), helpContext});
    }
};

class ProgressPort {
public:
    virtual ~ProgressPort() = default;
    // Shows the progress with a title and an empty bar running up to maximum.
    virtual void Start(const QString& tytul, int maximum) = 0;
    // Advances the bar by one; it stops at its maximum.
    virtual void Postep() = 0;
    // Empties the bar and hides the progress.
    virtual void Stop() = 0;
};

// Ports that say nothing: for code that runs where nobody watches (benchmarks, batch jobs).
class SilentMessagePort final : public MessagePort {
public:
    Answer ask(const Message& message) override
    {
        return hasButton(message.buttons, Answer::Ok) ? Answer::Ok : Answer::No;
    }
};

class SilentProgressPort final : public ProgressPort {
public:
    void Start(const QString&, int) override {}
    void Postep() override {}
    void Stop() override {}
};

// Passes progress on to a port chosen later: the program starts before its progress window
// exists, and every part of it keeps the one port it was given.
class ProgressRelay final : public ProgressPort {
public:
    void setTarget(ProgressPort* target) { m_target = target; }
    void Start(const QString& tytul, int maximum) override
    {
        if (m_target) m_target->Start(tytul, maximum);
    }
    void Postep() override
    {
        if (m_target) m_target->Postep();
    }
    void Stop() override
    {
        if (m_target) m_target->Stop();
    }

private:
    ProgressPort* m_target = nullptr;
};

} // namespace dromak
