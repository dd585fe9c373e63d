/*
 * Builds the two register printouts as report definitions and lays them out. PozycjeRejestru
 * exposes the register entries to the layout by field name, as text for display and as numbers for
 * the LKM and WARTOSC sums. TWexd3 (landscape) and TWexd4 (portrait) share the same steps: setUp
 * sets paper, margins, title and data; pageHeader puts the common header labels; heading,
 * splitHeading and columnNumbers draw the ruled column headings; boxedField fills the detail band;
 * totalRow adds the month, page and year sum rows. UlozRejestr picks one of them by the register
 * kind and lays it out while the rows and listing are still alive.
 */
#include "report/register_reports.h"

#include <QStringList>

namespace dromak::report {

// Maps a field name to the entry's string; an unknown name gives an empty string. The row must be
// below rowCount(), which the layout keeps by iterating 0..rowCount()-1.
QString PozycjeRejestru::text(int row, const QString& f) const
{
    const PozycjaRejestru& p = m_pozycje[row];
    if (f == u"LP") return p.lp;
    if (f == u"DATA") return p.data;
    if (f == u"NUMER") return p.numer;
    if (f == u"OPIS1") return p.opis1;
    if (f == u"OPIS2") return p.opis2;
    if (f == u"CEL1") return p.cel1;
    if (f == u"CEL2") return p.cel2;
    if (f == u"UWAGI1") return p.uwagi1;
    if (f == u"UWAGI2") return p.uwagi2;
    if (f == u"LKM") return p.lkm;
    if (f == u"STAWKA") return p.stawka;
    if (f == u"WARTOSC") return p.wartosc;
    return {};
}

// Only LKM and WARTOSC have numeric values; every other field counts as 0, so a sum over any other
// field stays 0.
double PozycjeRejestru::number(int row, const QString& f) const
{
    const PozycjaRejestru& p = m_pozycje[row];
    if (f == u"LKM") return p.lkmLiczba;
    if (f == u"WARTOSC") return p.wartoscLiczba;
    return 0;
}

namespace {

// Read by formatByMask: two characters after the point give 2 decimals, and the spaces in the
// whole part switch on digit grouping.
const QString kSumMask = QStringLiteral("### ### ##0.00");
constexpr double kLine8 = 3.3; // a heading line of Times New Roman 8 pt
constexpr double kLine9 = 4.6; // room for one line of Arial 9 pt
constexpr double kPad = 1.0;   // text inside a ruled box

// One column of the register grid: position and width in millimetres from the band's left edge,
// its heading lines, and up to two detail fields. A column with an empty first field gets a ruled
// box but no text.
struct Column {
    double left;
    double width;
    QStringList heading;
    QString first;      // field on the first line (or the only one)
    QString second;     // field on the second line
    bool split = false; // bottom of the heading split into "zł" and "gr"
};

// A ruled heading box with its lines centred in it.
void heading(Band& b, double left, double top, double width, double height, const QStringList& lines)
{
    b.add(box(left, top, width, height));
    // Centres the block of lines vertically: three lines in a 17.2 mm box start at top + (17.2 - 3
    // × 3.3) / 2 = top + 3.65.
    const double start = top + (height - double(lines.size()) * kLine8) / 2;
    for (qsizetype i = 0; i < lines.size(); ++i)
        b.add(label(left + kPad / 2, start + double(i) * kLine8, lines[i], times(8), width - kPad, kLine8))
            .aligned(Align::Center);
}

// The heading of a money column: its lines above, "zł" and "gr" below.
void splitHeading(Band& b, double left, double top, double width, double height, const QStringList& lines)
{
    // The bottom 5 mm strip holds "zł" and "gr"; the "gr" cell is the rightmost 4.5 mm of it.
    constexpr double low = 5.0;
    constexpr double gr = 4.5;
    b.add(box(left, top, width, height));
    const double upper = height - low;
    // The lines are centred only in the part above the strip: with height 17.2 the upper part is
    // 12.2, so two lines start at top + (12.2 - 6.6) / 2 = top + 2.8.
    const double start = top + (upper - double(lines.size()) * kLine8) / 2;
    for (qsizetype i = 0; i < lines.size(); ++i)
        b.add(label(left + kPad / 2, start + double(i) * kLine8, lines[i], times(8), width - kPad, kLine8))
            .aligned(Align::Center);
    // This rule separates the heading text from the zł/gr strip, and the vertical one below
    // divides "gr" from "zł".
    b.add(hline(left, top + upper, width));
    b.add(vline(left + width - gr, top + upper, low));
    b.add(label(left, top + upper + 1, QStringLiteral("zł"), times(8), width - gr, kLine8))
        .aligned(Align::Center);
    b.add(label(left + width - gr, top + upper + 1, QStringLiteral("gr"), times(8), gr, kLine8))
        .aligned(Align::Center);
}

// Numbers the columns 1..n in vector order in a 5.3 mm strip at 38.6, just under headings that end
// at 38.4 in both reports. A column without a field still gets its number.
void columnNumbers(Band& b, const std::vector<Column>& columns)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        b.add(box(c.left, 38.6, c.width, 5.3));
        b.add(label(c.left, 39.4, QString::number(i + 1), arial(9, true), c.width, kLine9))
            .aligned(Align::Center);
    }
}

// Texts of a detail or total: Arial 9 pt, right-aligned inside the box, wrapped and kept there.
Item& boxedField(Band& b, double left, double top, double width, const QString& name, double height = kLine9)
{
    // Inset by kPad on both sides and named after the field, so Report::item(field) finds it. The
    // returned reference lasts only until the band's next add.
    return b.add(field(left + kPad, top, width - 2 * kPad, height, name, arial(9)))
        .named(name)
        .aligned(Align::Right)
        .wrapped();
}

// The position and width of one sum box and the field it sums.
struct TotalColumn {
    double left;
    double width;
    QString field;
    QString name; // of the year's total, the others get theirs from it
};

// "Razem miesiąc", "Razem strona" and "Razem od początku roku" rows.
void totalRow(Band& b, double top, double labelLeft, double labelWidth, const QString& caption,
              const std::vector<TotalColumn>& columns, const QString& nameSuffix, bool resetEachPage,
              const std::vector<PrintHook>& hooks = {})
{
    // Each column gets a box and a Sum item named field + suffix, such as "LKM_STRONA". With
    // resetEachPage the sum restarts after every page footer and so becomes a page total;
    // otherwise it runs from the first row on.
    constexpr double height = 7.9;
    b.add(box(labelLeft, top, labelWidth, height));
    b.add(label(labelLeft + kPad, top + 2.0, caption, arial(10), labelWidth - 2 * kPad, 4.4)).named(caption);
    for (size_t i = 0; i < columns.size(); ++i) {
        const TotalColumn& c = columns[i];
        b.add(box(c.left, top, c.width, height));
        Item& s = b.add(sum(c.left + kPad, top + 2.2, c.width - 2 * kPad, kLine9, c.field, kSumMask,
                            resetEachPage, arial(9)));
        s.named(c.field + nameSuffix);
        // Hooks are matched to columns by index; columns past the end of hooks get none.
        if (i < hooks.size()) s.hook(hooks[i]);
    }
}

// The header lines every register page starts with.
struct HeaderPlaces {
    // Each x coordinate also bounds the label before it: ZAKLAD reaches to rpr.x - 2 and RPR to
    // dataWydruku.x - 2.
    QPointF zaklad, rpr, strona;
    double numer;
    QPointF dataWydruku;
    double data;
    QPointF rmc1, wydruk, pojazd;
    double pnr, pnrWidth, naz1, naz1Width;
    double right; // the band's usable width
};

// Creates the page header band or reuses it, so the column headings added afterwards join these
// labels. The page-number text goes through listing.NumerStrony, which may replace it, so the
// listing must outlive the layout.
void pageHeader(Report& r, const DaneRejestru& dane, RegisterListing& listing, const HeaderPlaces& p)
{
    Band& h = r.band(BandKind::PageHeader);
    h.height = 44.7;
    h.add(label(p.zaklad.x(), p.zaklad.y(), dane.zaklad, arial(10), p.rpr.x() - p.zaklad.x() - 2))
        .named(QStringLiteral("ZAKLAD"));
    h.add(label(p.rpr.x(), p.rpr.y(), dane.RPR(), times(10), p.dataWydruku.x() - p.rpr.x() - 2))
        .named(QStringLiteral("RPR"));
    h.add(label(p.strona.x(), p.strona.y(), QStringLiteral("Strona:"), times(10), p.numer - p.strona.x()));
    h.add(pageNumber(p.numer, p.strona.y(), p.right - p.numer, 4.4, times(10)))
        .named(QStringLiteral("QRSysData2"))
        .hook([&listing](QString& t) { listing.NumerStrony(t); });
    h.add(label(p.dataWydruku.x(), p.dataWydruku.y(), QStringLiteral("Data wydruku:"), times(10),
                p.data - p.dataWydruku.x()));
    h.add(printDate(p.data, p.dataWydruku.y(), p.right - p.data, 4.4, times(10)))
        .named(QStringLiteral("QRSysData1"));
    h.add(label(p.rmc1.x(), p.rmc1.y(), dane.RMC1(), times(10), 80)).named(QStringLiteral("RMC1"));
    // Width 0 makes the label reach the page's right margin at layout time; TWexd3 narrows it
    // afterwards.
    h.add(label(p.wydruk.x(), p.wydruk.y(), dane.WYDRUK(), arial(10, true), 0))
        .named(QStringLiteral("WYDRUK"));
    h.add(label(p.pojazd.x(), p.pojazd.y(), QStringLiteral("Samochód :"), times(10), p.pnr - p.pojazd.x()));
    h.add(label(p.pnr, p.pojazd.y() + 0.3, dane.pnr, arial(9), p.pnrWidth)).named(QStringLiteral("PNR"));
    h.add(label(p.naz1, p.pojazd.y() + 0.3, dane.naz1, arial(9), p.naz1Width)).named(QStringLiteral("NAZ1"));
}

// Only the right and bottom margins keep their designed values; top and left come from the
// register data. The report keeps a pointer to rows, so rows must outlive the layout.
void setUp(Report& r, const DaneRejestru& dane, const DataSource& rows, Orientation o, MarginsMm designed)
{
    r.title = dane.WYDRUK();
    r.orientation = o;
    r.margins = designed;
    r.margins.top = dane.marginesy.gorny;
    r.margins.left = dane.marginesy.lewy;
    r.printDateText = dane.dataWydruku;
    r.data = &rows;
}

} // namespace

std::unique_ptr<Report> TWexd3(const DaneRejestru& dane, const DataSource& rows, RegisterListing& listing)
{
    auto r = std::make_unique<Report>();
    setUp(*r, dane, rows, Orientation::Landscape, MarginsMm{0, 5, 15, 10});
    // Usable width, e.g. with a left margin of 5: 297 - 5 - 15 = 277 mm.
    const double right = r->pageWidth() - r->margins.left - r->margins.right;
    pageHeader(*r, dane, listing,
               HeaderPlaces{{2.1, 2.1},
                            {105.8, 2.1},
                            {230.7, 2.1},
                            245.0,
                            {220.1, 8.5},
                            245.0,
                            {2.1, 10.6},
                            {95.2, 14.8},
                            {171.4, 14.8},
                            190.0,
                            22.0,
                            213.3,
                            60.1,
                            right});
    // The WYDRUK title stops where the vehicle begins.
    r->item(QStringLiteral("WYDRUK"))->rect.setWidth(171.4 - 95.2 - 1);

    // The eighth column has no field, so its detail box stays empty. STAWKA and WARTOSC set split
    // and get the zł/gr heading.
    const std::vector<Column> columns{
        {0.0,
         13.0,
         {QStringLiteral("Numer"), QStringLiteral("kolejny"), QStringLiteral("wpisu")},
         QStringLiteral("LP"),
         {}},
        {12.7, 20.4, {QStringLiteral("Data"), QStringLiteral("wyjazdu")}, QStringLiteral("DATA"), {}},
        {33.1,
         73.3,
         {QStringLiteral("Opis trasy wyjazdu"), QStringLiteral("(skąd-dokąd)")},
         QStringLiteral("OPIS1"),
         QStringLiteral("OPIS2")},
        {106.1, 44.7, {QStringLiteral("Cel wyjazdu")}, QStringLiteral("CEL1"), QStringLiteral("CEL2")},
        {150.5,
         23.3,
         {QStringLiteral("Liczba faktycznie"), QStringLiteral("przejechanych"), QStringLiteral("kilometrów")},
         QStringLiteral("LKM"),
         {}},
        {173.6,
         21.4,
         {QStringLiteral("Stawka za 1 km"), QStringLiteral("przebiegu")},
         QStringLiteral("STAWKA"),
         {},
         true},
        {194.7,
         21.4,
         {QStringLiteral("Wartość"), QStringLiteral("(kol.5 x kol.6)")},
         QStringLiteral("WARTOSC"),
         {},
         true},
        {215.9, 26.7, {QStringLiteral("Podpis"), QStringLiteral("pracodawcy")}, {}, {}},
        {242.4, 31.8, {QStringLiteral("Uwagi")}, QStringLiteral("UWAGI1"), QStringLiteral("UWAGI2")},
    };
    Band& h = r->band(BandKind::PageHeader);
    // Every heading spans 21.2 to 38.4, just above the number strip.
    for (const Column& c : columns) {
        if (c.split)
            splitHeading(h, c.left, 21.2, c.width, 17.2, c.heading);
        else
            heading(h, c.left, 21.2, c.width, 17.2, c.heading);
    }
    columnNumbers(h, columns);

    Band& d = r->band(BandKind::Detail);
    d.height = 13.2;
    for (const Column& c : columns) {
        d.add(box(c.left, 0, c.width, 13.0));
        if (c.first.isEmpty()) continue;
        // A single-line LP or DATA is centred in the 13.0 mm box: (13.0 - 4.6) / 2 = 4.2. Other
        // fields take the top line at 2.1, and a second field goes below it at 6.9.
        if (c.second.isEmpty() && (c.first == u"LP" || c.first == u"DATA")) {
            boxedField(d, c.left, 4.2, c.width, c.first);
        } else {
            boxedField(d, c.left, 2.1, c.width, c.first);
            if (!c.second.isEmpty()) boxedField(d, c.left, 6.9, c.width, c.second);
        }
    }

    const std::vector<TotalColumn> totals{{150.3, 23.5, QStringLiteral("LKM"), {}},
                                          {194.7, 21.4, QStringLiteral("WARTOSC"), {}}};
    Band& s = r->band(BandKind::Summary);
    s.height = 10.6;
    // Never reset, so it totals all rows; the summary is placed once, after the last row.
    totalRow(s, 2.1, 105.8, 44.7, QStringLiteral("Razem miesiąc"), totals, QStringLiteral("_MIESIAC"), false);

    Band& f = r->band(BandKind::PageFooter);
    f.height = 27.0;
    totalRow(f, 2.1, 105.8, 44.7, QStringLiteral("Razem strona"), totals, QStringLiteral("_STRONA"), true);
    // Also a running total. Its hooks hand the text to SumaOdPoczatkuRoku together with the
    // carried kilometres and value, in the same order as totals.
    totalRow(f, 10.6, 105.8, 44.7, QStringLiteral("Razem od początku roku"), totals, QStringLiteral("_ROK"),
             false,
             {[&listing](QString& t) { t = RegisterListing::SumaOdPoczatkuRoku(t, listing.przeniesioneKm); },
              [&listing](QString& t) {
                  t = RegisterListing::SumaOdPoczatkuRoku(t, listing.przeniesionaWartosc);
              }});
    // Renamed only after the rows are built, so from here on these sums are found as QRExpr9 and
    // QRExpr10, not by their _ROK names.
    r->item(QStringLiteral("LKM_ROK"))->name = QStringLiteral("QRExpr9");
    r->item(QStringLiteral("WARTOSC_ROK"))->name = QStringLiteral("QRExpr10");
    return r;
}

// The same steps as TWexd3, on portrait paper with one money column and a two-tier heading.
std::unique_ptr<Report> TWexd4(const DaneRejestru& dane, const DataSource& rows, RegisterListing& listing)
{
    auto r = std::make_unique<Report>();
    setUp(*r, dane, rows, Orientation::Portrait, MarginsMm{5, 10, 10, 15});
    const double right = r->pageWidth() - r->margins.left - r->margins.right;
    pageHeader(*r, dane, listing,
               HeaderPlaces{{2.1, 2.1},
                            {57.1, 2.1},
                            {137.6, 0.0},
                            149.8,
                            {127.0, 4.8},
                            151.9,
                            {2.1, 7.4},
                            {2.1, 14.3},
                            {84.7, 9.5},
                            103.2,
                            22.0,
                            126.5,
                            47.4,
                            right});
    // RPR shares its line with the page number only.
    r->item(QStringLiteral("RPR"))->rect.setRight(137.6 - 1);
    // setRight keeps the left edge: ZAKLAD grows from 53.0 to 54.0 mm wide (right edge 56.1), and
    // RMC1 from 80 to 81.6 mm.
    r->item(QStringLiteral("ZAKLAD"))->rect.setRight(57.1 - 1);
    r->item(QStringLiteral("RMC1"))->rect.setRight(84.7 - 1);

    const QString adjective = QStringLiteral("SAMOCHODOWEGO");
    const std::vector<Column> columns{
        {0.0,
         13.0,
         {QStringLiteral("Numer"), QStringLiteral("kolejny"), QStringLiteral("wpisu")},
         QStringLiteral("LP"),
         {}},
        {13.5, 31.2, {QStringLiteral("Numer")}, QStringLiteral("NUMER"), {}},
        {44.5, 36.2, {QStringLiteral("Z dnia")}, QStringLiteral("DATA"), {}},
        {80.4,
         69.6,
         {QStringLiteral("Określenie (rodzaj)"), QStringLiteral("poniesionego wydatku")},
         QStringLiteral("OPIS1"),
         QStringLiteral("OPIS2")},
        {150.5,
         23.3,
         {QStringLiteral("Wartość"), QStringLiteral("poniesionego"), QStringLiteral("wydatku")},
         QStringLiteral("WARTOSC"),
         {},
         true},
    };
    Band& h = r->band(BandKind::PageHeader);
    // Three heading tiers: the title spans columns 2–4 from 19.1, "Dokument zakupu" spans NUMER
    // and DATA from 25.4, and those two start at 30.5. All tiers end at 38.4, as do LP and
    // WARTOSC, which span the full height.
    heading(h, 13.5, 19.1, 150.0 - 13.5, 6.6,
            {QStringLiteral("PONIESIONE KOSZTY EKSPLOATACJI POJAZDU ") + adjective});
    heading(h, 13.5, 25.4, 80.7 - 13.5, 5.3, {QStringLiteral("Dokument zakupu")});
    heading(h, columns[0].left, 19.1, columns[0].width, 19.3, columns[0].heading);
    heading(h, columns[1].left, 30.5, columns[1].width, 7.9, columns[1].heading);
    heading(h, columns[2].left, 30.5, columns[2].width, 7.9, columns[2].heading);
    heading(h, columns[3].left, 25.4, columns[3].width, 13.0, columns[3].heading);
    splitHeading(h, columns[4].left, 19.1, columns[4].width, 19.3, columns[4].heading);
    columnNumbers(h, columns);

    Band& d = r->band(BandKind::Detail);
    d.height = 11.9;
    for (const Column& c : columns)
        d.add(box(c.left, 0, c.width, 11.7));
    boxedField(d, columns[0].left, 2.1, columns[0].width, QStringLiteral("LP"));
    // A height of 2 × 4.6 - 0.6 = 8.6 lets a wrapped number take two lines, ending at 10.7 inside
    // the 11.7 mm box.
    boxedField(d, columns[1].left, 2.1, columns[1].width, QStringLiteral("NUMER"), 2 * kLine9 - 0.6);
    boxedField(d, columns[2].left, 2.1, columns[2].width, QStringLiteral("DATA"));
    boxedField(d, columns[3].left, 2.1, columns[3].width, QStringLiteral("OPIS1"));
    boxedField(d, columns[3].left, 6.9, columns[3].width, QStringLiteral("OPIS2"));
    boxedField(d, columns[4].left, 2.1, columns[4].width, QStringLiteral("WARTOSC"));

    // The caption box from 105.8, 43.9 wide, ends at 149.7, just before the sum box at 150.3.
    const std::vector<TotalColumn> totals{{150.3, 23.5, QStringLiteral("WARTOSC"), {}}};
    Band& s = r->band(BandKind::Summary);
    s.height = 10.6;
    totalRow(s, 2.1, 105.8, 43.9, QStringLiteral("Razem miesiąc"), totals, QStringLiteral("_MIESIAC"), false);

    Band& f = r->band(BandKind::PageFooter);
    f.height = 28.3;
    totalRow(f, 2.1, 105.8, 43.9, QStringLiteral("Razem strona"), totals, QStringLiteral("_STRONA"), true);
    // One hook for the one column, carrying the year's costs.
    totalRow(
        f, 10.6, 105.8, 43.9, QStringLiteral("Razem od początku roku"), totals, QStringLiteral("_ROK"), false,
        {[&listing](QString& t) { t = RegisterListing::SumaOdPoczatkuRoku(t, listing.przeniesioneKoszty); }});
    r->item(QStringLiteral("WARTOSC_ROK"))->name = QStringLiteral("QRExpr9");
    return r;
}

// rows only wraps dane.pozycje, and both rows and the report live only inside this call; layOut
// reads them before they go out of scope. Every kind other than Ewidencja gets the cost statement.
Layout UlozRejestr(const DaneRejestru& dane, RegisterListing& listing)
{
    const PozycjeRejestru rows(dane.pozycje);
    const auto r =
        dane.rodzaj == RodzajRejestru::Ewidencja ? TWexd3(dane, rows, listing) : TWexd4(dane, rows, listing);
    return layOut(*r);
}

} // namespace dromak::report
