/*
 * Builds the report's items and looks them up. Each builder fills an Item with its kind, a
 * rectangle in millimetres relative to its band, and the text or field name and font that its kind
 * needs. Report keeps its bands in a deque so that references handed out by band() stay valid;
 * item() and setCaption() search these bands by name.
 */
#include "report/report.h"

namespace dromak::report {

// Matches case-insensitively; any family not listed is returned unchanged.
QString installedFamily(const QString& family)
{
    if (family.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (family.compare(QStringLiteral("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (family.compare(QStringLiteral("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return family;
}

namespace {

Item textItem(ItemKind kind, double left, double top, double width, double height, const QString& text,
              FontSpec font)
{
    Item i;
    i.kind = kind;
    i.rect = QRectF(left, top, width, height);
    i.text = text;
    i.font = std::move(font);
    return i;
}

} // namespace

Item label(double left, double top, const QString& text, FontSpec font, double width, double height)
{
    // Without a height the label is one line of its font.
    if (height <= 0) height = font.pointSize * 0.3528 * 1.25;
    return textItem(ItemKind::Label, left, top, width, height, text, std::move(font));
}

Item field(double left, double top, double width, double height, const QString& fieldName, FontSpec font)
{
    return textItem(ItemKind::Field, left, top, width, height, fieldName, std::move(font));
}

Item box(double left, double top, double width, double height)
{
    Item i;
    i.kind = ItemKind::Box;
    i.rect = QRectF(left, top, width, height);
    return i;
}

Item hline(double left, double top, double width)
{
    Item i;
    i.kind = ItemKind::Line;
    i.rect = QRectF(left, top, width, 0);
    return i;
}

Item vline(double left, double top, double height)
{
    Item i;
    i.kind = ItemKind::Line;
    i.rect = QRectF(left, top, 0, height);
    return i;
}

Item sum(double left, double top, double width, double height, const QString& fieldName, const QString& mask,
         bool resetEachPage, FontSpec font)
{
    Item i = textItem(ItemKind::Sum, left, top, width, height, fieldName, std::move(font));
    i.mask = mask;
    i.resetEachPage = resetEachPage;
    // Sums are always right-aligned, whatever the caller asks later.
    i.align = Align::Right;
    return i;
}

Item pageNumber(double left, double top, double width, double height, FontSpec font)
{
    return textItem(ItemKind::PageNumber, left, top, width, height, {}, std::move(font));
}

Item printDate(double left, double top, double width, double height, FontSpec font)
{
    return textItem(ItemKind::PrintDate, left, top, width, height, {}, std::move(font));
}

// A linear search, so each kind has at most one band. A new band starts with height 0 and no
// items.
Band& Report::band(BandKind kind)
{
    for (Band& b : m_bands)
        if (b.kind == kind) return b;
    m_bands.push_back(Band{kind, 0, {}});
    return m_bands.back();
}

const Band* Report::findBand(BandKind kind) const
{
    for (const Band& b : m_bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

// Bands are searched in the order they were first requested, and items in the order they were
// added.
Item* Report::item(const QString& name)
{
    for (Band& b : m_bands)
        for (Item& i : b.items)
            if (i.name == name) return &i;
    return nullptr;
}

// Works on any item kind; for a Field or Sum it replaces the field name.
bool Report::setCaption(const QString& name, const QString& text)
{
    Item* i = item(name);
    if (!i) return false;
    i->text = text;
    return true;
}

} // namespace dromak::report
