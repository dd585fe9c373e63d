/*
 * Adapts a Qt paged paint device to PrintCanvas. One QPainter is begun in either constructor and
 * ended by end or the destructor, and drawing calls do nothing while it is inactive. Positions and
 * sizes are in the device's own dots, and the fixed-pitch font's point size is changed through
 * setFontSize.
 */
#include "report/text_print_canvas.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>

namespace dromak {

TextPrintCanvas::TextPrintCanvas(QPagedPaintDevice& device)
    : m_device(&device)
{
    begin();
}

TextPrintCanvas::TextPrintCanvas(std::unique_ptr<QPagedPaintDevice> device)
    : m_owned(std::move(device))
    , m_device(m_owned.get())
{
    begin();
}

TextPrintCanvas::~TextPrintCanvas()
{
    // A job the engine never closed still leaves a complete document behind.
    end();
}

void TextPrintCanvas::begin()
{
    m_font = QFont(QString::fromLatin1(kFontFamily));
    m_font.setStyleHint(QFont::Monospace);
    m_font.setFixedPitch(true);
    m_font.setPointSize(8);
    // A device that refuses the job leaves the painter inactive; every later call then does
    // nothing, and isActive reports the refusal.
    if (m_device && m_painter.begin(m_device)) m_painter.setFont(m_font);
}

int TextPrintCanvas::verticalDpi() const
{
    return m_device ? m_device->logicalDpiY() : 0;
}

int TextPrintCanvas::pageHeightDots() const
{
    return m_device ? m_device->height() : 0;
}

int TextPrintCanvas::pageWidthDots() const
{
    return m_device ? m_device->width() : 0;
}

double TextPrintCanvas::textWidthDots(const QString& text, double points) const
{
    if (!m_device || points <= 0) return 0;
    QFont font = m_font;
    font.setPointSizeF(points);
    return QFontMetricsF(font, m_device).horizontalAdvance(text);
}

void TextPrintCanvas::setFontSize(double points)
{
    if (points <= 0 || m_font.pointSizeF() == points) return;
    m_font.setPointSizeF(points);
    if (isActive()) m_painter.setFont(m_font);
}

void TextPrintCanvas::drawText(int x, int y, const QString& text)
{
    if (!isActive() || text.isEmpty()) return;
    // The engine places a line by its top; the painter writes on the baseline.
    m_painter.drawText(x, y + m_painter.fontMetrics().ascent(), text);
}

void TextPrintCanvas::newPage()
{
    if (isActive()) m_device->newPage();
}

void TextPrintCanvas::end()
{
    // Calling end twice, for example once by the engine and again from the destructor, is
    // harmless: the second call finds the painter already inactive.
    if (isActive()) m_painter.end();
}

} // namespace dromak
