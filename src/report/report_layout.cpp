/*
 * Turns a report definition into pages. layOut copies paper and margins into the Layout and runs a
 * Composer, which places the page header and then one detail band per row while the page still has
 * room. It breaks pages before the footer's fixed position and puts the summary after the last
 * row. A page footer closes each page. Sum items in all bands accumulate every row; those marked
 * resetEachPage restart after each footer. Every placed item carries its final text, after any
 * print hook has run.
 */
#include "report/report_layout.h"

#include "core/app/locale.h"

#include <map>

namespace dromak::report {

std::vector<int> PageLayout::rows() const
{
    std::vector<int> out;
    for (const PlacedBand& b : bands)
        if (b.kind == BandKind::Detail) out.push_back(b.row);
    return out;
}

const PlacedItem* PageLayout::find(const QString& name) const
{
    for (const PlacedItem& i : items)
        if (i.name == name) return &i;
    return nullptr;
}

std::vector<const PlacedItem*> PageLayout::findAll(const QString& name) const
{
    std::vector<const PlacedItem*> out;
    for (const PlacedItem& i : items)
        if (i.name == name) out.push_back(&i);
    return out;
}

// E.g. "### ### ##0.00": the point at index 11 of 14 gives 2 decimals, and the spaces in the whole
// part give grouping. Without a point there are no decimals. Only the point, spaces and commas
// matter; the # and 0 positions are not read.
QString formatByMask(double value, const QString& mask)
{
    const qsizetype point = mask.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(mask.size() - point - 1);
    const QString whole = point < 0 ? mask : mask.left(point);
    const bool group = whole.contains(u' ') || whole.contains(u',');
    return AppLocale::instance().formatFixed(value, decimals, group);
}

namespace {

class Composer {
public:
    // With no data or no detail band there are no rows: one page holds the header, the summary and
    // the footer. Sums are keyed by item address, which stays fixed because the report is const.
    Composer(const Report& report, Layout& out)
        : m_report(report)
        , m_out(out)
        , m_header(report.findBand(BandKind::PageHeader))
        , m_detail(report.findBand(BandKind::Detail))
        , m_summary(report.findBand(BandKind::Summary))
        , m_footer(report.findBand(BandKind::PageFooter))
        , m_rows(report.data && m_detail ? report.data->rowCount() : 0)
    {
        // Every sum item keeps its own total, whichever band it is in.
        for (const Band* b : {m_header, m_detail, m_summary, m_footer})
            if (b)
                for (const Item& i : b->items)
                    if (i.kind == ItemKind::Sum) m_sums[&i] = 0;
    }

    void run()
    {
        const double bottom = m_out.pageHeight - m_out.margins.bottom;
        // The footer sits at a fixed place above the bottom margin: portrait 297 - 15 - 28.3 =
        // 253.7.
        m_footerTop = bottom - (m_footer ? m_footer->height : 0);
        startPage();
        for (int row = 0; row < m_rows; ++row) {
            // A page always takes at least one row, however tall the band.
            if (m_y + m_detail->height > m_footerTop + 1e-9 && m_rowsOnPage > 0) {
                finishPage();
                startPage();
            }
            // Totals are updated before the row is placed, so sums shown on this page include it.
            for (auto& [item, total] : m_sums)
                total += m_report.data->number(row, item->text);
            place(*m_detail, BandKind::Detail, row);
            ++m_rowsOnPage;
        }
        if (m_summary) {
            // On a page with no rows the summary is placed even if it overflows.
            if (m_y + m_summary->height > m_footerTop + 1e-9 && m_rowsOnPage > 0) {
                finishPage();
                startPage();
            }
            place(*m_summary, BandKind::Summary, -1);
        }
        // The last page always gets its footer.
        finishPage();
    }

private:
    PageLayout& page() { return m_out.pages.back(); }

    void startPage()
    {
        m_out.pages.push_back(PageLayout{int(m_out.pages.size()) + 1, {}, {}});
        m_y = m_out.margins.top;
        m_rowsOnPage = 0;
        if (m_header) place(*m_header, BandKind::PageHeader, -1);
    }

    void finishPage()
    {
        if (!m_footer) return;
        // The footer goes at its fixed position however little the page holds. Page sums reset
        // only after it is placed, so it shows that page's totals.
        m_y = m_footerTop;
        place(*m_footer, BandKind::PageFooter, -1);
        for (auto& [item, total] : m_sums)
            if (item->resetEachPage) total = 0;
    }

    void place(const Band& band, BandKind kind, int row)
    {
        PageLayout& p = page();
        p.bands.push_back(PlacedBand{kind, row, m_y, band.height});
        const double left = m_out.margins.left;
        const double right = m_out.pageWidth - m_out.margins.right;
        for (const Item& item : band.items) {
            PlacedItem placed;
            placed.kind = item.kind;
            placed.name = item.name;
            placed.font = item.font;
            placed.align = item.align;
            placed.wordWrap = item.wordWrap;
            placed.penWidth = item.penWidth;
            QRectF r = item.rect.translated(left, m_y);
            const bool isText = item.kind != ItemKind::Box && item.kind != ItemKind::Line;
            // A text item of width 0 reaches the right margin.
            if (isText && r.width() <= 0) r.setRight(right);
            placed.rect = r;
            if (isText) {
                placed.text = textOf(item, row, p.number);
                // The hook sees the computed text and may replace it before the paper-edge cut
                // below.
                if (item.onPrint) item.onPrint(placed.text);
            }
            // A wide left margin may push the design past the paper: what would fall off is cut
            // (its hook has run all the same).
            if (r.left() >= m_out.pageWidth) continue;
            if (r.right() > m_out.pageWidth) placed.rect.setRight(m_out.pageWidth);
            p.items.push_back(std::move(placed));
        }
        m_y += band.height;
    }

    QString textOf(const Item& item, int row, int pageNumber)
    {
        switch (item.kind) {
        case ItemKind::Label:
            return item.text;
        case ItemKind::Field:
            // Bands without a row (header, summary, footer) pass -1, so their fields are empty.
            return row >= 0 && m_report.data ? m_report.data->text(row, item.text) : QString();
        case ItemKind::Sum:
            return formatByMask(m_sums[&item], item.mask);
        case ItemKind::PageNumber:
            return QString::number(pageNumber);
        case ItemKind::PrintDate:
            return m_report.printDateText;
        case ItemKind::Box:
        case ItemKind::Line:
            break;
        }
        return {};
    }

private:
    const Report& m_report;
    Layout& m_out;
    const Band* m_header;
    const Band* m_detail;
    const Band* m_summary;
    const Band* m_footer;
    int m_rows;
    double m_y = 0;
    int m_rowsOnPage = 0;
    double m_footerTop = 0;
    std::map<const Item*, double> m_sums;
};

} // namespace

Layout layOut(const Report& report)
{
    Layout out;
    out.title = report.title;
    out.orientation = report.orientation;
    out.pageWidth = report.pageWidth();
    out.pageHeight = report.pageHeight();
    out.margins = report.margins;
    Composer(report, out).run();
    return out;
}

} // namespace dromak::report
