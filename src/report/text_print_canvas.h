#pragma once

#include "core/print/print_canvas.h"

#include <QFont>
#include <QPainter>

#include <memory>

class QPagedPaintDevice;

namespace dromak {

// The text engine's printer: fixed-pitch lines painted on a printer or a PDF writer, placed in
// the device's own dots. The monospace face stands in for the fixed-pitch Windows font the
// printouts were laid out for; its Unicode covers the Polish letters.
class TextPrintCanvas final : public PrintCanvas {
public:
    // Paints on a device someone else keeps (the window's printer).
    explicit TextPrintCanvas(QPagedPaintDevice& device);
    // Paints on a device of its own, released when the canvas goes.
    explicit TextPrintCanvas(std::unique_ptr<QPagedPaintDevice> device);
    ~TextPrintCanvas() override;
    TextPrintCanvas(const TextPrintCanvas&) = delete;
    TextPrintCanvas& operator=(const TextPrintCanvas&) = delete;

    // False when the device refused the job (no printer, a file that cannot be written).
    [[nodiscard]] bool isActive() const { return m_painter.isActive(); }

    [[nodiscard]] int verticalDpi() const override;
    [[nodiscard]] int pageHeightDots() const override;
    [[nodiscard]] int pageWidthDots() const override;
    [[nodiscard]] double textWidthDots(const QString& text, double points) const override;
    void setFontSize(double points) override;
    void drawText(int x, int y, const QString& text) override;
    void newPage() override;
    void end() override;

    static constexpr const char* kFontFamily = "Liberation Mono";

private:
    void begin();

    std::unique_ptr<QPagedPaintDevice> m_owned;
    QPagedPaintDevice* m_device;
    QPainter m_painter;
    QFont m_font;
};

} // namespace dromak
