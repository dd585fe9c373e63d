/*
 * Drives standard error for the command line: plain lines, yes/no prompts, and one progress bar
 * redrawn in place after a carriage return. Every line and prompt first erases the bar and redraws
 * it afterwards while it is active, so text appears above it. The bar is shown only when standard
 * error is a terminal, and a prompt is asked only when standard input is one. TerminalMessagePort
 * turns the core's messages into lines or prompts and records whether an error was shown or a
 * question was refused.
 */
#include "cli/terminal.h"

#include "core/app/console_ports.h"

#include <cstdio>
#include <unistd.h>

namespace dromak::cli {

namespace {

// Number of characters between the bar's brackets, filled with '#' or '.'.
constexpr int kBarWidth = 30;

void write(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stderr);
}

} // namespace

Terminal::Terminal()
    : m_errTty(::isatty(STDERR_FILENO) != 0)
    , m_inTty(::isatty(STDIN_FILENO) != 0)
{
}

void Terminal::line(const QString& text)
{
    clearBar();
    QString out = text;
    // A carriage return in the text would move back over the line and overwrite it.
    out.replace(u'\r', QString());
    write(out + u'\n');
    std::fflush(stderr);
    // clearBar reset the drawn width to -1, so this redraw is never skipped as unchanged.
    if (m_barShown) drawBar();
}

bool Terminal::askYesNo(const QString& question, bool* yes)
{
    if (!m_inTty) return false;
    clearBar();
    write(question + QStringLiteral(" [t/n] "));
    std::fflush(stderr);
    char buffer[64];
    // End of input or a read error: the prompt line is ended, *yes is left untouched and false
    // means no answer was read.
    if (!std::fgets(buffer, sizeof buffer, stdin)) {
        write(QStringLiteral("\n"));
        return false;
    }
    const QString answer = QString::fromLocal8Bit(buffer).trimmed().toLower();
    *yes = answer == u"t" || answer == u"tak" || answer == u"y" || answer == u"yes";
    if (m_barShown) drawBar();
    return true;
}

void Terminal::startBar(const QString& title, int maximum)
{
    m_title = title;
    m_maximum = maximum;
    m_position = 0;
    m_drawnWidth = -1;
    // On a non-terminal stderr the bar state is still kept, but nothing is drawn or cleared.
    m_barShown = m_errTty;
    if (m_barShown) drawBar();
}

void Terminal::stepBar()
{
    // Extra steps past the maximum are ignored, so the bar never runs past full.
    if (m_position < m_maximum) ++m_position;
    if (m_barShown) drawBar();
}

void Terminal::stopBar()
{
    clearBar();
    m_barShown = false;
    m_position = 0;
}

void Terminal::drawBar()
{
    // Example: maximum 200 and position 50 give 50*30/200 = 7 '#' characters and 25%; a maximum of
    // zero or less shows an empty bar at 0%.
    const int filled = m_maximum > 0 ? m_position * kBarWidth / m_maximum : 0;
    // Redraws only when the number of '#' changes, so the percentage shown moves only in those
    // steps.
    if (filled == m_drawnWidth) return;
    m_drawnWidth = filled;
    const int percent = m_maximum > 0 ? m_position * 100 / m_maximum : 0;
    const QString bar = QStringLiteral("\r%1 [%2%3] %4%")
                            .arg(m_title, QString(filled, u'#'), QString(kBarWidth - filled, u'.'))
                            .arg(percent, 3);
    write(bar);
    std::fflush(stderr);
}

void Terminal::clearBar()
{
    // Nothing to erase when the bar is off or has not been drawn since the last clear.
    if (!m_barShown || m_drawnWidth < 0) return;
    // Erases the whole line so that the text written next starts clean.
    std::fputs("\r\033[K", stderr);
    m_drawnWidth = -1;
}

Answer TerminalMessagePort::ask(const Message& message)
{
    QString text = message.text;
    // Carriage returns become line breaks, and every continuation line is indented by two spaces
    // under the heading word.
    text.replace(u'\r', u'\n');
    text.replace(u'\n', QStringLiteral("\n  "));
    // Some error boxes of the program are plain ones with the title "Błąd".
    const bool error = message.kind == MessageKind::Error || message.title == u"Błąd";
    if (error) ++m_errors;
    const bool question = hasButton(message.buttons, Answer::Yes);
    if (!question) {
        // A plain box counted as an error by its title gets the BŁĄD prefix, because a plain kind
        // has no word of its own to show.
        const QString head = message.kind == MessageKind::Plain && error ? QStringLiteral("BŁĄD: ")
                                                                          : QString::fromUtf8(kindWord(message.kind));
        m_terminal.line(head + text);
        // A message with no Yes button is only reported: Ok when the message offers it, Cancel
        // otherwise.
        return hasButton(message.buttons, Answer::Ok) ? Answer::Ok : Answer::Cancel;
    }
    if (m_yes) {
        m_terminal.line(QString::fromUtf8(kindWord(message.kind)) + text + QStringLiteral("\n  (odpowiedź: Tak, --tak)"));
        return Answer::Yes;
    }
    bool yes = false;
    if (m_terminal.askYesNo(QString::fromUtf8(kindWord(message.kind)) + text, &yes)) {
        // A No typed on the terminal also marks the run as declined.
        if (!yes) m_declined = true;
        return yes ? Answer::Yes : Answer::No;
    }
    // No terminal, or input ended: the answer is No, and the user is told which option gives
    // consent.
    m_declined = true;
    m_terminal.line(QString::fromUtf8(kindWord(message.kind)) + text +
                    QStringLiteral("\n  (odpowiedź: Nie; bez terminala zgodę daje opcja --tak)"));
    return Answer::No;
}

} // namespace dromak::cli
