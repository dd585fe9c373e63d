#pragma once

#include "report/report.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace dromak::report {

// What one item shows on one page: its rectangle in millimetres from the paper's top left
// corner, and its final text (print hooks already applied).
struct PlacedItem {
    ItemKind kind = ItemKind::Label;
    QString name;
    QRectF rect;
    QString text;
    FontSpec font;
    Align align = Align::Left;
    bool wordWrap = false;
    double penWidth = 0.2;
};

// A band as placed on a page; row is the data row of a detail band, -1 for the others.
struct PlacedBand {
    BandKind kind = BandKind::Detail;
    int row = -1;
    double top = 0; // millimetres from the paper's top edge
    double height = 0;
};

struct PageLayout {
    int number = 0; // the report's own page number, from 1
    std::vector<PlacedBand> bands;
    std::vector<PlacedItem> items;

    // The data rows on this page, in order.
    [[nodiscard]] std::vector<int> rows() const;
    // The first placed item of that name, nullptr when the page has none.
    [[nodiscard]] const PlacedItem* find(const QString& name) const;
    // Every placed item of that name, in order.
    [[nodiscard]] std::vector<const PlacedItem*> findAll(const QString& name) const;
};

// The finished document: everything painting needs, nothing it has to compute.
struct Layout {
    QString title;
    Orientation orientation = Orientation::Portrait;
    double pageWidth = 210; // millimetres
    double pageHeight = 297;
    MarginsMm margins;
    std::vector<PageLayout> pages;
};

// Lays the report out page by page: the page header at the top margin, detail bands while they
// fit above the page footer, the summary after the last row (on a new page when it does not
// fit), the page footer at the bottom margin of every page. A report without rows still gets
// one page. Print hooks run here, once per placed item, in page order, so a document that is
// previewed and then printed runs them only once.
[[nodiscard]] Layout layOut(const Report& report);

// A number written by a sum mask such as "### ### ##0.00": the decimals after the point,
// thousands grouped with spaces when the mask has them, a decimal comma.
[[nodiscard]] QString formatByMask(double value, const QString& mask);

} // namespace dromak::report
