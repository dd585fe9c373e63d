/*
 * Checks the page layout that UlozRejestr builds from an in-memory DaneRejestru, with no data
 * directory: rows per page, margins, header texts, fonts and carried totals for both register
 * kinds. The data helper makes entries of 10 km and 8,36 each, so page and month totals follow
 * from the count. The last test also writes the layout with writePdf and reads it back through
 * pdftotext to see that long texts stay inside their rectangles.
 */
#include "core/app/locale.h"
#include "report/pdf_tools.h"
#include "report/register_fixture.h"
#include "report/register_printout.h"
#include "report/register_reports.h"
#include "report/report_painter.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::report;
using dromak::testing::pdfWords;

namespace {

// Entries differ only in lp and opis1 ("1", "Trasa 1", "2", "Trasa 2", ...); margins default to a
// value-initialised MarginesyWydruku.
DaneRejestru data(RodzajRejestru kind, int entries, MarginesyWydruku margins = {})
{
    DaneRejestru d;
    d.rodzaj = kind;
    d.miesiac = QStringLiteral("03");
    d.rok = QStringLiteral("2019");
    d.zaklad = QStringLiteral("Firma");
    d.program = QStringLiteral("Dromak 2019");
    d.dataWydruku = QStringLiteral("2019-03-05");
    d.pnr = QStringLiteral("WX 12345");
    d.naz1 = QStringLiteral("Jan Kowalski");
    d.marginesy = margins;
    for (int i = 0; i < entries; ++i) {
        PozycjaRejestru p;
        p.lp = QString::number(i + 1);
        p.data = QStringLiteral("2019.03.01");
        p.opis1 = QStringLiteral("Trasa %1").arg(i + 1);
        p.lkm = QStringLiteral("10");
        p.lkmLiczba = 10;
        p.wartosc = QStringLiteral("8,36");
        p.wartoscLiczba = 8.36;
        d.pozycje << p;
    }
    return d;
}

} // namespace

TEST(RegisterLayout, RowsPerPageAndMargins)
{
    struct Case {
        RodzajRejestru kind;
        MarginesyWydruku margins;
        int entries;
        // The vector's size is also the expected page count.
        std::vector<size_t> rows; // per page
        double width, height, bottom;
    } cases[] = {
        // Landscape, 210 - top - 10 bottom - 44.7 header - 27 footer: 8 rows of 13.2 at 10 mm.
        {RodzajRejestru::Ewidencja, {10, 10}, 17, {8, 8, 1}, 297, 210, 10},
        // A 25 mm top margin leaves room for 7.
        {RodzajRejestru::Ewidencja, {25, 40}, 8, {7, 1}, 297, 210, 10},
        // Portrait, 297 - 10 - 15 - 44.7 - 28.3: 16 rows of 11.9; the month total needs a page of its own.
        {RodzajRejestru::Koszty, {10, 10}, 16, {16, 0}, 210, 297, 15},
        {RodzajRejestru::Koszty, {0, 0}, 18, {17, 1}, 210, 297, 15},
    };
    // Tracing the figures: 210 - 10 - 10 - 44.7 - 27 = 118.3 mm holds 8 rows of 13.2 (8.96), and
    // with a 25 mm top 103.3 mm holds 7. In portrait 297 - 10 - 15 - 44.7 - 28.3 = 199 mm holds 16
    // rows of 11.9, and a zero top gives 209 mm and 17 rows, so 18 entries put one on a second
    // page.
    for (const Case& c : cases) {
        const DaneRejestru d = data(c.kind, c.entries, c.margins);
        RegisterListing listing(c.kind);
        const Layout l = UlozRejestr(d, listing);
        SCOPED_TRACE(::testing::Message()
                     << int(c.kind) << " top " << c.margins.gorny << " entries " << c.entries);
        EXPECT_DOUBLE_EQ(l.pageWidth, c.width);
        EXPECT_DOUBLE_EQ(l.pageHeight, c.height);
        // ASSERT ends the whole test, not only this case, when the page count differs, so the loop
        // below never indexes past the pages.
        ASSERT_EQ(l.pages.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const PageLayout& p = l.pages[i];
            EXPECT_EQ(p.rows().size(), c.rows[i]) << "page " << i + 1;
            // Every page: the header at the top margin, the company name moved by the left one,
            // the footer ending at the designed bottom margin.
            EXPECT_DOUBLE_EQ(p.bands.front().top, c.margins.gorny);
            ASSERT_NE(p.find(QStringLiteral("ZAKLAD")), nullptr);
            // For margins {10, 10} the company name's corner lies at 12.1 mm from the left and the
            // top.
            EXPECT_DOUBLE_EQ(p.find(QStringLiteral("ZAKLAD"))->rect.left(), c.margins.lewy + 2.1);
            EXPECT_DOUBLE_EQ(p.find(QStringLiteral("ZAKLAD"))->rect.top(), c.margins.gorny + 2.1);
            EXPECT_EQ(p.bands.back().kind, BandKind::PageFooter);
            // The footer always ends at the page height minus the designed bottom margin: 200 mm
            // in landscape, 282 mm in portrait, whatever the top margin.
            EXPECT_NEAR(p.bands.back().top + p.bands.back().height, c.height - c.bottom, 1e-9);
            EXPECT_EQ(p.find(QStringLiteral("QRSysData2"))->text, QString::number(i + 1));
            // Nothing runs off the paper, whatever the left margin.
            for (const PlacedItem& item : p.items)
                EXPECT_LE(item.rect.right(), c.width + 1e-9);
        }
        // The listing passed to UlozRejestr afterwards reports the highest page, equal to the page
        // count here.
        EXPECT_EQ(listing.najwyzszaStrona, int(c.rows.size()));
        const PageLayout& last = l.pages.back();
        ASSERT_NE(last.find(QStringLiteral("WARTOSC_MIESIAC")), nullptr);
        // The month total sits on the last page and sums every entry, e.g. 17 × 8.36 = 142.12 for
        // 17 entries.
        EXPECT_EQ(last.find(QStringLiteral("WARTOSC_MIESIAC"))->text,
                  AppLocale::instance().formatFixed(8.36 * c.entries, 2, true));
    }
}

TEST(RegisterLayout, HeaderTextsAndNames)
{
    DaneRejestru d = data(RodzajRejestru::Ewidencja, 1);
    RegisterListing listing(RodzajRejestru::Ewidencja);
    // An offset of 7 makes the first page number 8, and 1234.5 carried km plus this entry's 10
    // give the 1 244.50 expected in QRExpr9.
    listing.przesuniecie = 7;
    listing.przeniesioneKm = 1234.5;
    const Layout l = UlozRejestr(d, listing);
    const PageLayout& p = l.pages.front();
    EXPECT_EQ(p.find(QStringLiteral("RPR"))->text, QStringLiteral("Program:  Dromak 2019"));
    EXPECT_EQ(p.find(QStringLiteral("RMC1"))->text, QStringLiteral("Miesiąc 03 2019"));
    EXPECT_EQ(p.find(QStringLiteral("WYDRUK"))->text, QStringLiteral("EWIDENCJA PRZEBIEGU POJAZDU"));
    EXPECT_TRUE(p.find(QStringLiteral("WYDRUK"))->font.bold);
    EXPECT_EQ(p.find(QStringLiteral("RPR"))->font.family, QStringLiteral("Times New Roman"));
    EXPECT_EQ(p.find(QStringLiteral("QRSysData2"))->text, QStringLiteral("8"));
    EXPECT_EQ(p.find(QStringLiteral("QRExpr9"))->text.trimmed(), QStringLiteral("1 244.50"));
    EXPECT_EQ(p.find(QStringLiteral("LKM_STRONA"))->text, QStringLiteral("10,00"));
    EXPECT_EQ(p.find(QStringLiteral("QRExpr9"))->align, Align::Right);
    EXPECT_EQ(l.orientation, Orientation::Landscape);

    d.rodzaj = RodzajRejestru::Koszty;
    RegisterListing costs(RodzajRejestru::Koszty);
    const Layout c = UlozRejestr(d, costs);
    EXPECT_EQ(c.orientation, Orientation::Portrait);
    EXPECT_EQ(c.pages.front().find(QStringLiteral("WYDRUK"))->text,
              QStringLiteral("ZESTAWIENIE KOSZTÓW EKSPLOATACJI POJAZDU SAMOCHODOWEGO"));
    // A fresh cost listing carries nothing, so QRExpr9 shows just the one entry's 8.36.
    EXPECT_EQ(c.pages.front().find(QStringLiteral("QRExpr9"))->text.trimmed(), QStringLiteral("8.36"));
}

TEST(RegisterLayout, LongTextsStayInTheirColumns)
{
    // Full-length fields of wide letters in every text column of both registers.
    const QString w50(50, u'W'), w30(30, u'M'), w35 = QStringLiteral("FV ") + QString(32, u'W');
    QTemporaryDir dir;
    for (RodzajRejestru kind : {RodzajRejestru::Ewidencja, RodzajRejestru::Koszty}) {
        DaneRejestru d = data(kind, 2);
        d.zaklad = QString(50, u'Z');
        d.naz1 = w50;
        d.pnr = QString(15, u'W');
        for (PozycjaRejestru& p : d.pozycje) {
            p.opis1 = p.opis2 = w50;
            p.cel1 = p.cel2 = w30;
            p.uwagi1 = p.uwagi2 = w30;
            p.numer = w35;
            p.lkm = QStringLiteral("123456789012,5");
        }
        RegisterListing listing(kind);
        const Layout l = UlozRejestr(d, listing);
        // DROMAK_REPORT_OUT keeps the files to look at.
        const QString out = qEnvironmentVariable("DROMAK_REPORT_OUT", dir.path());
        const QString pdf = out + QStringLiteral("/long%1.pdf").arg(int(kind));
        ASSERT_TRUE(writePdf(l, pdf));
        const PageLayout& page = l.pages.front();
        // Each word the PDF shows lies inside one of the page's text rectangles.
        std::vector<QRectF> boxes;
        // Only items with text count; Box and Line items have rectangles but print no words.
        for (const PlacedItem& i : page.items)
            if (i.kind != ItemKind::Box && i.kind != ItemKind::Line && !i.text.isEmpty())
                boxes.push_back(i.rect);
        int checked = 0;
        for (const auto& w : pdfWords(pdf)) {
            if (w.page != 1) continue;
            ++checked;
            bool inside = false;
            for (const QRectF& r : boxes) {
                // A word must lie wholly inside a rectangle grown by 0.6 mm left and right and 1.5
                // mm above and below.
                const QRectF grown = r.adjusted(-0.6, -1.5, 0.6, 1.5);
                if (grown.contains(w.rect)) inside = true;
            }
            EXPECT_TRUE(inside) << int(kind) << " " << w.text.toStdString() << " at " << w.rect.left() << ","
                                << w.rect.top() << " - " << w.rect.right();
        }
        // Keeps a PDF with too few readable words from passing the loop above vacuously.
        EXPECT_GT(checked, 20);
        // A number too wide for its column is drawn smaller, never shortened.
        if (kind == RodzajRejestru::Ewidencja) {
            // Made only for the trip register: the whole 14-character lkm must appear in the text.
            EXPECT_TRUE(dromak::testing::pdfText(pdf).contains(QStringLiteral("123456789012,5")));
        }
    }
}
