/*
 * Stands in for the user: it answers a MessagePort's questions from a queue of scripted answers
 * and logs every message with the answer it got. Tests can then check both what was shown and what
 * was chosen. clear empties the log and the script and resets the beep count, so one object can
 * serve several phases of a test.
 */
#include "support/scripted_ports.h"

#include <gtest/gtest.h>

namespace dromak::testing {

Answer ScriptedMessagePort::ask(const Message& message)
{
    Answer answer = Answer::Ok;
    // A message counts as a question whenever its buttons are anything other than OK alone.
    const bool question = message.buttons != unsigned(Answer::Ok);
    if (question) {
        if (m_script.empty()) {
            ADD_FAILURE() << "Nobody scripted an answer to: " << message.text.toStdString();
            // The test fails, but the code under test still gets No, or Cancel when No is not
            // offered, so it can run on to the end.
            answer = hasButton(message.buttons, Answer::No) ? Answer::No : Answer::Cancel;
        } else {
            answer = m_script.front();
            m_script.pop_front();
            EXPECT_TRUE(hasButton(message.buttons, answer))
                << "Scripted answer is not a button of: " << message.text.toStdString();
        }
    }
    m_log.append(Record{message, answer});
    return answer;
}

void ScriptedMessagePort::script(std::initializer_list<Answer> answers)
{
    m_script.insert(m_script.end(), answers.begin(), answers.end());
}

QStringList ScriptedMessagePort::texts() const
{
    QStringList out;
    for (const Record& r : m_log) out << r.message.text;
    return out;
}

void ScriptedMessagePort::clear()
{
    m_log.clear();
    m_script.clear();
    m_beeps = 0;
}

} // namespace dromak::testing
