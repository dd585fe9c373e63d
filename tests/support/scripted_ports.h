#pragma once

#include "core/app/ports.h"
#include "support/qt_printers.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>

namespace dromak::testing {

// A user who answers from a script: every message is recorded; a box with only OK is answered
// OK, a question takes the next scripted answer. A question nobody scripted fails the test.
class ScriptedMessagePort : public MessagePort {
public:
    struct Record {
        Message message;
        Answer answer;
    };

    Answer ask(const Message& message) override;
    void beep() override { ++m_beeps; }

    // Queues answers for the next questions, in order.
    void script(std::initializer_list<Answer> answers);
    [[nodiscard]] bool scriptUsedUp() const { return m_script.empty(); }

    [[nodiscard]] const QList<Record>& log() const { return m_log; }
    [[nodiscard]] QStringList texts() const;
    [[nodiscard]] int beeps() const { return m_beeps; }
    void clear();

private:
    std::deque<Answer> m_script;
    QList<Record> m_log;
    int m_beeps = 0;
};

// Records what a long operation reports.
class RecordingProgressPort : public ProgressPort {
public:
    struct Run {
        QString title;
        int maximum = 0;
        int steps = 0;
        bool stopped = false;
    };

    void Start(const QString& tytul, int maximum) override { m_runs.append(Run{tytul, maximum, 0, false}); }
    void Postep() override
    {
        if (!m_runs.isEmpty()) ++m_runs.last().steps;
    }
    void Stop() override
    {
        if (!m_runs.isEmpty()) m_runs.last().stopped = true;
    }

    [[nodiscard]] const QList<Run>& runs() const { return m_runs; }
    void clear() { m_runs.clear(); }

private:
    QList<Run> m_runs;
};

} // namespace dromak::testing
