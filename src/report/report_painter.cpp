#include "report/report_painter.h"

#include "core/maintenance/output_target.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>

namespace dromak::report {

namespace {

constexpr double kMmPerInch = 25.4;
// How far a text may shrink to fit its box before it is cut.
constexpr double kSmallestFont = 0.6;

class PagePainter {
public:
    explicit PagePainter(QPainter& painter)
        : m_p(painter)
        , m_sx(painter.device()->logicalDpiX() / kMmPerInch)
        , m_sy(painter.device()->logicalDpiY() / kMmPerInch)
    {
    }

    void paint(const PageLayout& page)
    {
        for (const PlacedItem& item : page.items) {
            switch (item.kind) {
            case ItemKind::Box:
                ruled(item, true);
                break;
            case ItemKind::Line:
                ruled(item, false);
                break;
            default:
                text(item);
                break;
            }
        }
    }

private:
    QRectF toDevice(const QRectF& mm) const
    {
        return QRectF(mm.left() * m_sx, mm.top() * m_sy, mm.width() * m_sx, mm.height() * m_sy);
    }

    void ruled(const PlacedItem& item, bool isBox)
    {
        QPen pen(Qt::black);
        pen.setWidthF(std::max(item.penWidth * m_sx, 1.0));
        pen.setJoinStyle(Qt::MiterJoin);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        const QRectF r = toDevice(item.rect);
        if (isBox)
            m_p.drawRect(r);
        else
            m_p.drawLine(r.topLeft(), r.bottomRight());
    }

    struct CachedFont {
        QFont font;
        QFontMetricsF metrics;
    };

    // A report uses a handful of fonts on thousands of items.
    const CachedFont& font(const FontSpec& spec)
    {
        const QString key = spec.family + u'|' + QString::number(spec.pointSize) + (spec.bold ? u'b' : u'n');
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont f(installedFamily(spec.family));
            f.setPointSizeF(spec.pointSize);
            f.setBold(spec.bold);
            f.setStyleStrategy(QFont::PreferOutline);
            it = m_fonts.insert(key, CachedFont{f, QFontMetricsF(f, m_p.device())});
        }
        return *it;
    }

    static Qt::Alignment horizontal(Align a)
    {
        switch (a) {
        case Align::Left:
            break;
        case Align::Center:
            return Qt::AlignHCenter;
        case Align::Right:
            return Qt::AlignRight;
        }
        return Qt::AlignLeft;
    }

    void text(const PlacedItem& item)
    {
        if (item.text.isEmpty()) return;
        const CachedFont& cached = font(item.font);
        const QFont& f = cached.font;
        const QRectF r = toDevice(item.rect);
        m_p.setPen(Qt::black);
        const double advance = cached.metrics.horizontalAdvance(item.text);
        if (advance <= r.width()) {
            line(f, r, item.text, horizontal(item.align), cached.metrics.height());
            return;
        }
        // A number or a code cut short would read as another value: one word, or a text that
        // must stay on one line, gets a smaller font first; so does a text whose wrapped lines
        // would not all fit its box (a register's one-line boxes), before anything is lost.
        const bool oneWord = !item.text.contains(u' ');
        if (item.wordWrap && !oneWord && wrapFits(item.text, f, r)) {
            wrapped(item, f, r, false);
            return;
        }
        {
            QFont small = f;
            const double fitting = f.pointSizeF() * r.width() / advance * 0.98;
            const double smallest = f.pointSizeF() * kSmallestFont;
            if (fitting >= smallest || !item.wordWrap) {
                small.setPointSizeF(std::max(fitting, smallest));
                const QFontMetricsF sm(small, m_p.device());
                QString shown = item.text;
                Qt::Alignment align = horizontal(item.align);
                if (sm.horizontalAdvance(shown) > r.width()) {
                    // Still too wide: what fits from the start, and nothing past the edge.
                    while (!shown.isEmpty() && sm.horizontalAdvance(shown) > r.width())
                        shown.chop(1);
                    align = Qt::AlignLeft;
                }
                line(small, r, shown, align, sm.height());
                return;
            }
        }
        // Even the smallest font leaves no room: wrapped in it, the end marked as cut.
        QFont smallest = f;
        smallest.setPointSizeF(f.pointSizeF() * kSmallestFont);
        wrapped(item, smallest, r, true);
    }

    // All the lines of the wrapped text fit the box's height.
    bool wrapFits(const QString& text, const QFont& f, const QRectF& r)
    {
        QTextLayout layout(text, f, m_p.device());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(r.width());
            y += l.height();
        }
        layout.endLayout();
        return y <= r.height() + 0.01;
    }

    void line(const QFont& f, const QRectF& r, const QString& text, Qt::Alignment align, double height)
    {
        m_p.setFont(f);
        m_p.drawText(QRectF(r.left(), r.top(), r.width(), std::max(r.height(), height)),
                     int(align | Qt::AlignTop | Qt::TextSingleLine), text);
    }

    void wrapped(const PlacedItem& item, const QFont& f, const QRectF& r, bool markCut)
    {
        m_p.setFont(f);
        QTextLayout layout(item.text, f, m_p.device());
        QTextOption option(horizontal(item.align));
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        int shown = 0;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(r.width());
            // The first line is always shown; the next ones only while they fit in the box.
            if (shown > 0 && y + line.height() > r.height() + 0.01) break;
            line.setPosition(QPointF(0, y));
            y += line.height();
            ++shown;
        }
        layout.endLayout();
        const bool cut = shown < layout.lineCount();
        for (int i = 0; i < shown; ++i) {
            const QTextLine l = layout.lineAt(i);
            if (markCut && cut && i == shown - 1) {
                // The last line that fits ends with "…" so the reader sees the text goes on.
                const QString rest = item.text.mid(l.textStart());
                const QString elided = QFontMetricsF(f, m_p.device()).elidedText(rest, Qt::ElideRight, r.width());
                m_p.drawText(QRectF(r.left(), r.top() + l.y(), r.width(), l.height()),
                             int(horizontal(item.align) | Qt::AlignTop | Qt::TextSingleLine), elided);
            } else {
                l.draw(&m_p, r.topLeft());
            }
        }
    }

    QPainter& m_p;
    double m_sx;
    double m_sy;
    QHash<QString, CachedFont> m_fonts;
};

QPageLayout::Orientation pageOrientation(const Layout& layout)
{
    return layout.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

void paintPage(QPainter& painter, const Layout&, const PageLayout& page)
{
    PagePainter(painter).paint(page);
}

void setUpPrinter(QPrinter& printer, const Layout& layout)
{
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), pageOrientation(layout),
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setDocName(layout.title);
    printer.setCreator(layout.title);
}

bool printLayout(QPrinter& printer, const Layout& layout)
{
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    int from = printer.fromPage();
    int to = printer.toPage();
    const int count = int(layout.pages.size());
    if (from <= 0) from = 1;
    if (to <= 0 || to > count) to = count;
    PagePainter pages(painter);
    for (int n = from; n <= to; ++n) {
        if (n > from) printer.newPage();
        pages.paint(layout.pages[size_t(n - 1)]);
    }
    return painter.end();
}

bool writePdf(const Layout& layout, const QString& path, QString* error)
{
    // Painted in memory and written in one piece at the end: a painter that failed or a disk
    // that filled up leaves an older file as it was, never a cut document.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(600);
        pdf.setTitle(layout.title);
        pdf.setCreator(layout.title);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), pageOrientation(layout),
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (painter.begin(&pdf)) {
            PagePainter pages(painter);
            bool first = true;
            for (const PageLayout& page : layout.pages) {
                if (!first) pdf.newPage();
                first = false;
                pages.paint(page);
            }
            painted = painter.end();
        }
    }
    const QByteArray& bytes = buffer.data();
    if (!painted || !bytes.startsWith("%PDF-") || !bytes.trimmed().endsWith("%%EOF")) {
        if (error) *error = QStringLiteral("nie udało się utworzyć dokumentu PDF");
        return false;
    }
    return zapiszPlikWyjsciowy(path, bytes, error);
}

} // namespace dromak::report
