/*
 * Writes messages to a console stream as lines that begin with a word for their kind. A question
 * is answered at once, without waiting for input.
 */
#include "core/app/console_ports.h"

namespace dromak {

const char* kindWord(MessageKind kind)
{
    // Confirmation and Plain fall through to the empty prefix.
    switch (kind) {
    case MessageKind::Error:
        return "BŁĄD: ";
    case MessageKind::Warning:
        return "UWAGA: ";
    case MessageKind::Information:
        return "INFORMACJA: ";
    case MessageKind::Confirmation:
    case MessageKind::Plain:
        break;
    }
    return "";
}

Answer ConsoleMessagePort::ask(const Message& message)
{
    Answer answer = Answer::Ok;
    // Yes|No gives No, OK|Cancel gives Cancel, and OK alone stays Ok. Only a No answer is echoed
    // as a line.
    if (message.buttons != unsigned(Answer::Ok))
        answer = hasButton(message.buttons, Answer::No)       ? Answer::No
                 : hasButton(message.buttons, Answer::Cancel) ? Answer::Cancel
                                                              : Answer::Ok;
    QString text = message.text;
    // Continuation lines are indented two spaces, so a message of several lines reads as one
    // entry.
    text.replace(u'\n', QStringLiteral("\n  "));
    std::fprintf(m_out, "%s%s\n", kindWord(message.kind), text.toUtf8().constData());
    if (answer == Answer::No) std::fprintf(m_out, "  (odpowiedź: Nie)\n");
    std::fflush(m_out);
    return answer;
}
} // namespace dromak
