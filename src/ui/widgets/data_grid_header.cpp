/*
 * Paints the grid's header views: the horizontal one stacks a group cell above each column title,
 * and the vertical one draws a frame with a mark on the current row. Every height comes from the
 * bold title font's line spacing. groupHeight measures each run of adjacent visible columns that
 * share a group, fullHeight adds titleLines of title text, and sizeHint reports that total.
 * cellsOf turns one logical column into its group and title rectangles, and paintSection clips to
 * the section so each column paints only its slice of a shared group cell. All state is read
 * through the grid's Private, held by reference.
 */
#include "ui/widgets/data_grid_private.h"

#include <QPainter>
#include <QPainterPath>

namespace dromak::ui {

DataGrid::Header::Header(Qt::Orientation orientation, Private& d, QWidget* parent)
    : QHeaderView(orientation, parent)
    , m_d(d)
{
}

QFont DataGrid::Header::titleFont(bool bold) const
{
    QFont f = font();
    // Bold only adds weight: with false the header font is used as it is, and bold is never
    // removed.
    if (bold) f.setBold(true);
    return f;
}

int DataGrid::Header::lineHeight() const
{
    // Bold metrics are used for every line, so plain titles get the same room as bold ones.
    return QFontMetrics(titleFont(true)).lineSpacing();
}

// One line for the group headers, two when one of them does not fit its columns.
int DataGrid::Header::groupHeight() const
{
    const QFontMetrics fm(titleFont(true));
    int lines = 0;
    QString group;
    int width = 0;
    // Judges a finished run: 1 line if the group text fits the run's width less 6 pixels of
    // padding, else 2; an ungrouped run adds nothing. For example, 100 pixels of text over a
    // 90-pixel run gives 2.
    auto close = [&] {
        if (group.isEmpty()) return;
        lines = std::max(lines, fm.horizontalAdvance(group) <= width - 6 ? 1 : 2);
    };
    for (int v = 0; v < count(); ++v) {
        const int l = logicalIndex(v);
        // Hidden sections and sections without a column entry are skipped without ending the run,
        // so a group continues across a hidden column.
        if (l < 0 || l >= m_d.columns.size() || isSectionHidden(l)) continue;
        const QString& g = m_d.columns[l].group;
        // Runs follow visual order, so a group split by another group counts as two runs, each
        // measured on its own.
        if (g != group) {
            close();
            group = g;
            width = 0;
        }
        width += sectionSize(l);
    }
    // The last run has no later change of group to close it.
    close();
    // No grouped column means no group band at all. With a line spacing of 16 and one group that
    // wraps: 2*16+6 = 38.
    return lines > 0 ? lines * lineHeight() + 6 : 0;
}

int DataGrid::Header::fullHeight() const
{
    // For example, a 22-pixel group band plus two 16-pixel title lines: 22+32+6 = 60.
    return groupHeight() + m_d.titleLines * lineHeight() + 6;
}

QSize DataGrid::Header::sizeHint() const
{
    // The vertical header is a 12-pixel indicator column, one row high per section.
    if (orientation() == Qt::Vertical) return {12, defaultSectionSize()};
    return {length(), fullHeight()};
}

// A group header spans the run of adjacent visible columns with the same group; a column
// outside any group has its title the full height.
DataGrid::Header::Cells DataGrid::Header::cellsOf(int logical) const
{
    Cells c;
    // Before the first layout the height is 0, so the computed full height is used instead.
    const int h = height() > 0 ? height() : fullHeight();
    const int x = sectionViewportPosition(logical);
    const int w = sectionSize(logical);
    const int gh = groupHeight();
    // logical must index columns; unlike paintSection, this method does not check it.
    const QString& group = m_d.columns[logical].group;
    // An ungrouped column, or a header that shows no group band, gets a title cell over the full
    // height.
    if (group.isEmpty() || gh == 0) {
        c.title = QRect(x, 0, w, h);
        return c;
    }
    int first = logical;
    int last = logical;
    // Walks outward in visual order, skipping hidden sections, to find the run's outer columns;
    // after sections are moved these may differ from the neighbours in logical order.
    for (int v = visualIndex(logical) - 1; v >= 0; --v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l)) continue;
        if (m_d.columns[l].group != group) break;
        first = l;
    }
    for (int v = visualIndex(logical) + 1; v < count(); ++v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l)) continue;
        if (m_d.columns[l].group != group) break;
        last = l;
    }
    const int left = sectionViewportPosition(first);
    const int right = sectionViewportPosition(last) + sectionSize(last);
    // The group rectangle spans the whole run and is usually wider than this section; paintSection
    // clips it.
    c.group = QRect(left, 0, right - left, gh);
    c.groupText = group;
    // Every column of a run reports the same first column here.
    c.groupColumn = first;
    c.title = QRect(x, gh, w, h - gh);
    return c;
}

void DataGrid::Header::paintSection(QPainter* painter, const QRect& rect, int logical) const
{
    if (orientation() == Qt::Vertical) {
        paintIndicator(painter, rect, logical);
        return;
    }
    // Sections without a column entry paint nothing, not even a frame.
    if (logical < 0 || logical >= m_d.columns.size()) return;
    const GridColumn& column = m_d.columns[logical];
    const Cells c = cellsOf(logical);
    painter->save();
    // Each section paints its own slice of a shared group cell.
    painter->setClipRect(rect, Qt::IntersectClip);
    // c.group stays null for ungrouped columns, which then paint only their title.
    if (!c.group.isNull()) paintCell(painter, c.group, c.groupText, Qt::AlignCenter, false, logical);
    paintCell(painter, c.title, column.title, column.titleAlignment, column.bold, logical);
    painter->restore();
}

void DataGrid::Header::paintFrame(QPainter* painter, const QRect& rect, int logical) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    // Every section is drawn as a plain raised middle piece, whatever its place in the header.
    opt.position = QStyleOptionHeader::Middle;
    opt.state |= QStyle::State_Raised;
    if (isEnabled()) opt.state |= QStyle::State_Enabled;
    if (window()->isActiveWindow()) opt.state |= QStyle::State_Active;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
}

void DataGrid::Header::paintCell(QPainter* painter, const QRect& rect, const QString& text,
                                 Qt::Alignment alignment, bool bold, int logical) const
{
    paintFrame(painter, rect, logical);
    painter->setFont(titleFont(bold));
    painter->setPen(palette().color(QPalette::ButtonText));
    // The text is inset 3 pixels at the sides and 2 at top and bottom; word wrap lets it use the
    // lines that groupHeight and titleLines allow for.
    painter->drawText(rect.adjusted(3, 2, -3, -2), int(alignment) | Qt::TextWordWrap, text);
}

// The current row gets an arrow, or the mark of the record being edited or inserted.
void DataGrid::Header::paintIndicator(QPainter* painter, const QRect& rect, int row) const
{
    paintFrame(painter, rect, row);
    // Only the current row of an open table gets a mark; every other row keeps just its frame.
    if (!m_d.open() || row != m_d.table->viewCurrentRow()) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::ButtonText);
    const Table::State state = m_d.table->state();
    if (state == Table::State::Insert || state == Table::State::Edit) {
        painter->setPen(ink);
        painter->setFont(titleFont(true));
        painter->drawText(rect, Qt::AlignCenter,
                          state == Table::State::Insert ? QStringLiteral("*") : QStringLiteral("I"));
    } else {
        const QPointF c = QRectF(rect).center();
        QPainterPath arrow;
        // A small triangle pointing right: tip 3 pixels right of centre, base 2 pixels left of it
        // and 8 pixels tall.
        arrow.moveTo(c.x() + 3, c.y());
        arrow.lineTo(c.x() - 2, c.y() - 4);
        arrow.lineTo(c.x() - 2, c.y() + 4);
        arrow.closeSubpath();
        painter->fillPath(arrow, ink);
    }
    painter->restore();
}

} // namespace dromak::ui
