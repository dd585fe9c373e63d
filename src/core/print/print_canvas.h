#pragma once

#include <QString>

#include <memory>

namespace dromak {

// A page printer the text engine draws its lines on, in device dots. The painting layer
// implements it on a real printer (or a PDF file); the core only places text.
class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;
    [[nodiscard]] virtual int verticalDpi() const = 0;
    // Printable height and width of a page in dots.
    [[nodiscard]] virtual int pageHeightDots() const = 0;
    [[nodiscard]] virtual int pageWidthDots() const = 0;
    // How wide the text is, in dots, in the canvas's face at the given size.
    [[nodiscard]] virtual double textWidthDots(const QString& text, double points) const = 0;
    virtual void setFontSize(double points) = 0;
    // Text with its top-left corner at (x, y).
    virtual void drawText(int x, int y, const QString& text) = 0;
    virtual void newPage() = 0;
    virtual void end() = 0;
};

// What the text engine needs from whoever shows it: the title dialog, the save dialog, the
// printer and the preview. Without a host (the command line, tests) the engine asks nothing:
// the title stays, files go to the preset output file and the preview stays in the engine.
class TextPrintHost {
public:
    virtual ~TextPrintHost() = default;
    // "Nazwa wydruku": returns the title the user left in the dialog.
    virtual QString askTitle(const QString& current) = 0;
    // The save dialog; an empty result means the user cancelled.
    virtual QString chooseFile(const QString& defaultName, const QString& defaultSuffix) = 0;
    // Starts a job on the chosen printer; null when it cannot be started.
    virtual std::unique_ptr<PrintCanvas> beginPrinterJob(const QString& title) = 0;
    // The collected text is ready for the user.
    virtual void showPreview() = 0;
};

} // namespace dromak
