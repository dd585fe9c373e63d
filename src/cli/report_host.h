#pragma once

#include "core/print/print_canvas.h"

namespace dromak {
class TDRUK;
}

namespace dromak::cli {

class Terminal;

// Shows the text engine's preview on standard error: the lines without their density markers.
// No printer and no dialogs: the title stays and files go to the engine's preset output file.
// Registered with the engine for its lifetime.
class TerminalPrintHost final : public TextPrintHost {
public:
    TerminalPrintHost(TDRUK& druk, Terminal& terminal);
    ~TerminalPrintHost() override;
    TerminalPrintHost(const TerminalPrintHost&) = delete;
    TerminalPrintHost& operator=(const TerminalPrintHost&) = delete;

    QString askTitle(const QString& current) override { return current; }
    QString chooseFile(const QString&, const QString&) override { return {}; }
    std::unique_ptr<PrintCanvas> beginPrinterJob(const QString&) override { return nullptr; }
    void showPreview() override;

    // A line written before the next preview (which vehicle it belongs to), then forgotten.
    void setHeading(const QString& heading) { m_heading = heading; }
    // Previews shown so far.
    [[nodiscard]] int shown() const { return m_shown; }

private:
    TDRUK& m_druk;
    Terminal& m_terminal;
    QString m_heading;
    int m_shown = 0;
};

} // namespace dromak::cli
