/*
 * Prints the text engine's preview on the terminal after an optional one-time heading, one
 * terminal line per preview line with the engine's markers removed by bezZnacznika. The
 * constructor registers this host with the engine, and the destructor unregisters it only while it
 * is still the registered host.
 */
#include "cli/report_host.h"

#include "cli/terminal.h"
#include "core/print/text_print.h"

namespace dromak::cli {

TerminalPrintHost::TerminalPrintHost(TDRUK& druk, Terminal& terminal)
    : m_druk(druk)
    , m_terminal(terminal)
{
    m_druk.setHost(this);
}

TerminalPrintHost::~TerminalPrintHost()
{
    if (m_druk.host() == this) m_druk.setHost(nullptr);
}

void TerminalPrintHost::showPreview()
{
    ++m_shown;
    if (!m_heading.isEmpty()) m_terminal.line(m_heading);
    m_heading.clear();
    QStringList lines = m_druk.podglad().split(u'\n');
    // A preview ending in a line break would otherwise print one extra empty line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QString& line : std::as_const(lines)) m_terminal.line(TDRUK::bezZnacznika(line));
}

} // namespace dromak::cli
