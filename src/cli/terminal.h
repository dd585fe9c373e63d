#pragma once

#include "core/app/ports.h"

#include <QString>

namespace dromak::cli {

// Standard error as the user sees it: message lines, and on a terminal one progress bar that
// stays on the last line while lines are written above it.
class Terminal {
public:
    Terminal();

    // Writes a line of text (line breaks allowed) above the bar.
    void line(const QString& text);
    // Reads an answer typed on the terminal; nothing when standard input is no terminal or ends.
    [[nodiscard]] bool askYesNo(const QString& question, bool* yes);

    void startBar(const QString& title, int maximum);
    void stepBar();
    void stopBar();

    [[nodiscard]] bool errIsTerminal() const { return m_errTty; }
    [[nodiscard]] bool inIsTerminal() const { return m_inTty; }

private:
    void drawBar();
    void clearBar();

    bool m_errTty = false;
    bool m_inTty = false;
    bool m_barShown = false;
    QString m_title;
    int m_maximum = 0;
    int m_position = 0;
    int m_drawnWidth = -1;
};

// Messages of the core on standard error. A question is answered Yes by --tak, otherwise asked
// on the terminal; without a terminal it is answered No, and the user is told how to say yes.
class TerminalMessagePort final : public MessagePort {
public:
    TerminalMessagePort(Terminal& terminal, bool yes) : m_terminal(terminal), m_yes(yes) {}
    Answer ask(const Message& message) override;

    // Errors shown since the start: a command that saw one did not do all it was asked.
    [[nodiscard]] int errors() const { return m_errors; }
    // A question was answered No (or Cancel).
    [[nodiscard]] bool declined() const { return m_declined; }

private:
    Terminal& m_terminal;
    bool m_yes;
    int m_errors = 0;
    bool m_declined = false;
};

// Progress of long work as a bar on standard error, only when that is a terminal.
class TerminalProgressPort final : public ProgressPort {
public:
    explicit TerminalProgressPort(Terminal& terminal) : m_terminal(terminal) {}
    void Start(const QString& tytul, int maximum) override { m_terminal.startBar(tytul, maximum); }
    void Postep() override { m_terminal.stepBar(); }
    void Stop() override { m_terminal.stopBar(); }

private:
    Terminal& m_terminal;
};

} // namespace dromak::cli
