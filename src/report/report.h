#pragma once

#include <QRectF>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace dromak::report {

// A report is a page of bands laid out in millimetres: a page header on every page, one detail
// band per data row, a summary after the last row and a page footer at the bottom of every
// page. The layout step (report_layout.h) decides which rows go on which page and computes
// every text; the painter (report_painter.h) only draws what the layout recorded.

enum class Orientation { Portrait, Landscape };
enum class Align { Left, Center, Right };
enum class BandKind { PageHeader, Detail, Summary, PageFooter };

// The fonts of the documents are named as users know them; the painter maps them to the
// metric twins we ship with (Arial to Liberation Sans, Times New Roman to Liberation Serif).
struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
};

[[nodiscard]] inline FontSpec arial(double pt, bool bold = false)
{
    return {QStringLiteral("Arial"), pt, bold};
}
[[nodiscard]] inline FontSpec times(double pt, bool bold = false)
{
    return {QStringLiteral("Times New Roman"), pt, bold};
}

// The installed family that stands in for a document font.
[[nodiscard]] QString installedFamily(const QString& family);

struct MarginsMm {
    double top = 0;
    double left = 0;
    double right = 0;
    double bottom = 0;
};

enum class ItemKind {
    Label,      // fixed text
    Field,      // a data row's field (detail band)
    Box,        // a ruled rectangle
    Line,       // a ruled line from the rect's top left to its bottom right
    Sum,        // running sum of a numeric field over the detail rows
    PageNumber, // the report's own page number, 1 for its first page
    PrintDate,  // the date of printing as the report was given it
};

// Called with the text an item is about to show; may replace it.
using PrintHook = std::function<void(QString& text)>;

// One thing a band shows. Positions are millimetres from the band's left edge and top; a text
// item with no width reaches to the page's right margin. Texts never leave their rectangle:
// a single word or an unwrapped text too wide for it is drawn smaller (down to 60 %), word-
// wrapped lines that do not fit are dropped, and what is still too wide is cut at the edge.
class Item {
public:
    ItemKind kind = ItemKind::Label;
    QString name; // how the report and tests find it ("ZAKLAD", "QRExpr9")
    QRectF rect;
    QString text; // Label: the caption; Field and Sum: the field name
    FontSpec font;
    Align align = Align::Left;
    bool wordWrap = false;
    double penWidth = 0.2;      // boxes and lines, millimetres
    QString mask;               // Sum: "### ### ##0.00" (decimals after the point, groups where spaces are)
    bool resetEachPage = false; // Sum: starts again after the page footer has been printed
    PrintHook onPrint;

    Item& named(const QString& n)
    {
        name = n;
        return *this;
    }
    Item& aligned(Align a)
    {
        align = a;
        return *this;
    }
    Item& wrapped(bool on = true)
    {
        wordWrap = on;
        return *this;
    }
    Item& hook(PrintHook h)
    {
        onPrint = std::move(h);
        return *this;
    }
};

[[nodiscard]] Item label(double left, double top, const QString& text, FontSpec font, double width = 0,
                         double height = 0);
[[nodiscard]] Item field(double left, double top, double width, double height, const QString& fieldName,
                         FontSpec font);
[[nodiscard]] Item box(double left, double top, double width, double height);
[[nodiscard]] Item hline(double left, double top, double width);
[[nodiscard]] Item vline(double left, double top, double height);
[[nodiscard]] Item sum(double left, double top, double width, double height, const QString& fieldName,
                       const QString& mask, bool resetEachPage, FontSpec font);
[[nodiscard]] Item pageNumber(double left, double top, double width, double height, FontSpec font);
[[nodiscard]] Item printDate(double left, double top, double width, double height, FontSpec font);

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 0;
    std::vector<Item> items;

    // The reference is valid until the next item is added.
    Item& add(Item item)
    {
        items.push_back(std::move(item));
        return items.back();
    }
};

// The rows a detail band runs over.
class DataSource {
public:
    virtual ~DataSource() = default;
    [[nodiscard]] virtual int rowCount() const = 0;
    // What a field of the row shows.
    [[nodiscard]] virtual QString text(int row, const QString& fieldName) const = 0;
    // The field's value for sums.
    [[nodiscard]] virtual double number(int row, const QString& fieldName) const = 0;
};

// A report definition: paper, margins, bands and the rows. A4 only.
class Report {
public:
    QString title;
    Orientation orientation = Orientation::Portrait;
    MarginsMm margins;
    QString printDateText;            // what the print-date items show
    const DataSource* data = nullptr; // none: the report has no detail rows

    [[nodiscard]] Band& band(BandKind kind); // added on first use
    [[nodiscard]] const Band* findBand(BandKind kind) const;
    // The first item of that name in any band; nullptr when there is none.
    [[nodiscard]] Item* item(const QString& name);
    // Sets a label's caption; false when there is no such item.
    bool setCaption(const QString& name, const QString& text);

    // Paper size in millimetres for the orientation.
    [[nodiscard]] double pageWidth() const { return orientation == Orientation::Portrait ? 210.0 : 297.0; }
    [[nodiscard]] double pageHeight() const { return orientation == Orientation::Portrait ? 297.0 : 210.0; }

private:
    std::deque<Band> m_bands; // references handed out stay valid
};

} // namespace dromak::report
