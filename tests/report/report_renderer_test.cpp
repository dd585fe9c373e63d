/*
 * Checks the report pipeline from start to finish. sample builds a Report from header, detail,
 * summary and footer bands over a Rows data source. layOut turns it into pages of placed items
 * with their final texts and millimetre rectangles. writePdf, printLayout and ReportPreview then
 * turn that layout into output. The layout tests read texts back by item name through text(), and
 * the output tests read the PDF back through pdfInfo, pdfPages, pdfWords and pdfText, each writing
 * into its own QTemporaryDir.
 */
#include "core/app/session.h"
#include "report/pdf_tools.h"
#include "report/report.h"
#include "report/report_layout.h"
#include "report/report_painter.h"
#include "report/report_preview.h"
#include "support/qt_printers.h"
#include "support/scripted_ports.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::report;
using dromak::testing::pdfInfo;
using dromak::testing::pdfPages;
using dromak::testing::pdfWords;

namespace {

// Rows with a text field "T" and a number field "N" = row + 1.
class Rows final : public DataSource {
public:
    explicit Rows(int count, QString longText = {})
        : m_count(count)
        , m_long(std::move(longText))
    {
    }
    int rowCount() const override { return m_count; }
    // Field "T" gives "wiersz" with the 1-based row number, unless a long text was given, in which
    // case every row shows that same text. Any other field name gives the 1-based row number as
    // text, so row 0 reads "1".
    QString text(int row, const QString& f) const override
    {
        if (f == u"T") return m_long.isEmpty() ? QStringLiteral("wiersz %1").arg(row + 1) : m_long;
        return QString::number(row + 1);
    }
    // Every number field is the 1-based row number, which makes sums easy to check by hand: rows 1
    // to 10 add up to 55.
    double number(int row, const QString&) const override { return row + 1; }

private:
    int m_count;
    QString m_long;
};

// Portrait A4, margins 10/20 top/bottom: 297 - 30 - 20 (header) - 30 (footer) = 217 mm for
// rows of 20 mm, so 10 rows a page.
Report sample(const Rows& rows)
{
    Report r;
    r.title = QStringLiteral("Próba");
    r.margins = MarginsMm{10, 15, 10, 20};
    r.printDateText = QStringLiteral("2019-03-05");
    r.data = &rows;
    Band& h = r.band(BandKind::PageHeader);
    h.height = 20;
    h.add(label(0, 0, QStringLiteral("Nagłówek"), arial(10))).named(QStringLiteral("H"));
    // The page number item; its text is the page's number, which the first test rewrites through a
    // hook.
    h.add(pageNumber(150, 0, 20, 5, times(10))).named(QStringLiteral("NR"));
    h.add(printDate(150, 6, 30, 5, times(10))).named(QStringLiteral("DATA"));
    Band& d = r.band(BandKind::Detail);
    d.height = 20;
    d.add(box(0, 0, 60, 19));
    d.add(field(1, 2, 58, 5, QStringLiteral("T"), arial(9))).named(QStringLiteral("T"));
    Band& s = r.band(BandKind::Summary);
    s.height = 10;
    // Given false as its flag, the summary's sum runs over all rows and is shown once, after the
    // last row.
    s.add(sum(100, 1, 40, 5, QStringLiteral("N"), QStringLiteral("### ### ##0.00"), false, arial(9)))
        .named(QStringLiteral("MIESIAC"));
    Band& f = r.band(BandKind::PageFooter);
    f.height = 30;
    // With true this sum starts again on each page, while the one below with false keeps adding
    // across pages; the first test checks both.
    f.add(sum(100, 1, 40, 5, QStringLiteral("N"), QStringLiteral("### ### ##0.00"), true, arial(9)))
        .named(QStringLiteral("STRONA"));
    f.add(sum(100, 10, 40, 5, QStringLiteral("N"), QStringLiteral("### ### ##0.00"), false, arial(9)))
        .named(QStringLiteral("ROK"));
    return r;
}

// Returns the text of the item placed under the given name, or "<brak>" when the page has none, so
// a missing item fails the comparison instead of dereferencing null.
QString text(const PageLayout& p, const QString& name)
{
    const PlacedItem* i = p.find(name);
    return i ? i->text : QStringLiteral("<brak>");
}

} // namespace

TEST(ReportLayout, RowsPagesAndSums)
{
    const Rows rows(25);
    Report r = sample(rows);
    int highest = 0;
    // The hook receives the computed text and may replace it; here page numbers 1, 2 and 3 become
    // 8, 9 and 10, and highest records the largest value seen.
    r.item(QStringLiteral("NR"))->hook([&](QString& t) {
        const int n = t.toInt() + 7; // a numbering that continues from earlier pages
        highest = std::max(highest, n);
        t = QString::number(n);
    });
    const Layout l = layOut(r);
    // 25 rows at 10 per page give pages of 10, 10 and 5 rows.
    ASSERT_EQ(l.pages.size(), 3u);
    EXPECT_EQ(l.pages[0].rows().size(), 10u);
    EXPECT_EQ(l.pages[1].rows().size(), 10u);
    ASSERT_EQ(l.pages[2].rows().size(), 5u);
    // rows() holds 0-based row indexes, so the third page starts at index 20, the 21st row.
    EXPECT_EQ(l.pages[2].rows().front(), 20);
    // Rows 1..10 on the first page, 11..20 on the second, 21..25 on the third.
    const std::vector<QString> page{QStringLiteral("55,00"), QStringLiteral("155,00"),
                                    QStringLiteral("115,00")};
    // Year sums accumulate the page sums: 55, then 55 + 155 = 210, then 210 + 115 = 325.
    const std::vector<QString> year{QStringLiteral("55,00"), QStringLiteral("210,00"),
                                    QStringLiteral("325,00")};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(text(l.pages[i], QStringLiteral("STRONA")), page[i]) << i;
        EXPECT_EQ(text(l.pages[i], QStringLiteral("ROK")), year[i]) << i;
        EXPECT_EQ(text(l.pages[i], QStringLiteral("NR")), QString::number(int(i) + 8));
        EXPECT_EQ(text(l.pages[i], QStringLiteral("DATA")), QStringLiteral("2019-03-05"));
    }
    // The largest page number the hook saw was 3, which it turned into 10.
    EXPECT_EQ(highest, 10);
    EXPECT_EQ(text(l.pages[2], QStringLiteral("MIESIAC")), QStringLiteral("325,00"));
    // The summary band appears only on the last page, so earlier pages have no MIESIAC item.
    EXPECT_EQ(l.pages[0].find(QStringLiteral("MIESIAC")), nullptr);

    // Margins: the header starts at the top margin, items move by the left margin, the footer
    // ends at the bottom margin.
    const PageLayout& p = l.pages[1];
    EXPECT_EQ(p.bands.front().kind, BandKind::PageHeader);
    EXPECT_DOUBLE_EQ(p.bands.front().top, 10.0);
    EXPECT_DOUBLE_EQ(p.find(QStringLiteral("H"))->rect.left(), 15.0);
    // The detail band begins right below the 20 mm header, and T sits 2 mm into it.
    EXPECT_DOUBLE_EQ(p.find(QStringLiteral("T"))->rect.top(), 10.0 + 20 + 2);
    EXPECT_EQ(p.bands.back().kind, BandKind::PageFooter);
    // The footer ends 20 mm above the bottom edge of the 297 mm page.
    EXPECT_DOUBLE_EQ(p.bands.back().top + p.bands.back().height, 297.0 - 20);
    // A label without a width reaches the right margin.
    EXPECT_DOUBLE_EQ(p.find(QStringLiteral("H"))->rect.right(), 210.0 - 10);
}

TEST(ReportLayout, SummaryThatDoesNotFitGoesToANewPage)
{
    // 10 rows fill the page; the summary needs a page of its own, with header and footer.
    const Rows rows(10);
    Report r = sample(rows);
    r.band(BandKind::Summary).height = 18; // 17 mm are left below the tenth row
    const Layout l = layOut(r);
    ASSERT_EQ(l.pages.size(), 2u);
    EXPECT_TRUE(l.pages[1].rows().empty());
    EXPECT_EQ(text(l.pages[1], QStringLiteral("MIESIAC")), QStringLiteral("55,00"));
    // With no rows on this page its page sum is 0,00, while the year sum still carries the 55 from
    // the first page.
    EXPECT_EQ(text(l.pages[1], QStringLiteral("STRONA")), QStringLiteral("0,00"));
    EXPECT_EQ(text(l.pages[1], QStringLiteral("ROK")), QStringLiteral("55,00"));
    // The summary-only page is numbered like any other; no hook is set here, so it stays 2.
    EXPECT_EQ(text(l.pages[1], QStringLiteral("NR")), QStringLiteral("2"));
}

TEST(ReportLayout, NoRowsStillOnePage)
{
    const Rows rows(0);
    // No rows still yield one page, so the header and the zero sums are printed.
    const Layout l = layOut(sample(rows));
    ASSERT_EQ(l.pages.size(), 1u);
    EXPECT_EQ(text(l.pages[0], QStringLiteral("H")), QStringLiteral("Nagłówek"));
    EXPECT_EQ(text(l.pages[0], QStringLiteral("MIESIAC")), QStringLiteral("0,00"));
    EXPECT_EQ(text(l.pages[0], QStringLiteral("ROK")), QStringLiteral("0,00"));
}

TEST(ReportLayout, MaskFormatting)
{
    // Spaces in the mask group thousands by three, the decimal point prints as a comma, and the
    // two zeros after it fix two decimals.
    EXPECT_EQ(formatByMask(1234567.5, QStringLiteral("### ### ##0.00")), QStringLiteral("1 234 567,50"));
    EXPECT_EQ(formatByMask(0, QStringLiteral("### ### ##0.00")), QStringLiteral("0,00"));
    // The half is rounded away from zero, so -0.005 becomes -0,01 and keeps its sign.
    EXPECT_EQ(formatByMask(-0.005, QStringLiteral("### ### ##0.00")), QStringLiteral("-0,01"));
    // A mask with no decimals rounds to a whole number: 12.4 prints as 12.
    EXPECT_EQ(formatByMask(12.4, QStringLiteral("0")), QStringLiteral("12"));
}

TEST(ReportPdf, PagesTextAndOrientation)
{
    QTemporaryDir dir;
    const Rows rows(12);
    Report r = sample(rows);
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    ASSERT_TRUE(writePdf(layOut(r), path));
    EXPECT_EQ(pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("2"));
    // 595 x 842 points is portrait A4.
    EXPECT_TRUE(pdfInfo(path, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842")));
    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Nagłówek")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("wiersz 10")));
    // Row 11 must be on the second page, since the first holds 10 rows.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("wiersz 11")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("wiersz 12")));
    // 78,00 is the summary: rows 1 to 12 add up to 78.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("78,00")));

    r.orientation = Orientation::Landscape;
    ASSERT_TRUE(writePdf(layOut(r), path));
    // Landscape swaps the width and the height.
    EXPECT_TRUE(pdfInfo(path, QStringLiteral("Page size")).startsWith(QStringLiteral("842 x 595")));
}

TEST(ReportPdf, LongTextsStayInTheirBoxes)
{
    QTemporaryDir dir;
    const QString longText =
        QStringLiteral("Bardzo długi opis trasy, który na pewno nie zmieści się w jednej linii "
                       "tej wąskiej kolumny ani nawet w dwóch, "
                       "Bezspacjowyciągznakówktórytrzebaprzeciąćgdziekolwiek");
    const Rows rows(3, longText);
    Report r = sample(rows);
    // Two lines' room in the detail box, word-wrapped; one line for the unwrapped header label.
    Item* t = r.item(QStringLiteral("T"));
    t->wordWrap = true;
    // Right alignment inside the narrowed 40 mm box must still keep every line within it.
    t->rect = QRectF(1, 2, 40, 8.5);
    t->align = Align::Right;
    r.band(BandKind::PageHeader).add(label(0, 12, longText, arial(10), 50));
    const QString path = dir.filePath(QStringLiteral("b.pdf"));
    ASSERT_TRUE(writePdf(layOut(r), path));
    const std::vector<dromak::testing::PdfWord> words = pdfWords(path);
    ASSERT_FALSE(words.empty());
    int inDetail = 0;
    constexpr double slack = 0.6; // glyph boxes reach slightly past the advance
    for (const auto& w : words) {
        // The test treats word rectangles as millimetres on the page; this band catches words in
        // the detail area, left of 90 mm and below the header.
        if (w.rect.top() > 30 && w.rect.top() < 240 && w.rect.left() < 90) {
            // Detail rows: box from 15 + 1 to 15 + 41 mm, two lines below the row's top.
            ++inDetail;
            EXPECT_GE(w.rect.left(), 16 - slack) << w.text.toStdString();
            EXPECT_LE(w.rect.right(), 56 + slack) << w.text.toStdString();
        } else if (w.rect.top() > 20 && w.rect.top() < 30) {
            // The header label is 50 mm wide from the 15 mm left margin, so its words must end by
            // 65 mm.
            EXPECT_LE(w.rect.right(), 15 + 50 + slack) << w.text.toStdString();
        }
    }
    // Three rows of wrapped text must give more than six words in the detail area, so the box
    // checks above cannot pass with nothing checked.
    EXPECT_GT(inDetail, 6);
    const QString all = dromak::testing::pdfText(path);
    EXPECT_TRUE(all.contains(QStringLiteral("Bardzo")));
    // Too long even in the smallest font: what does not fit is cut, and the cut is marked.
    EXPECT_FALSE(all.contains(QStringLiteral("gdziekolwiek")));
    EXPECT_TRUE(all.contains(QStringLiteral("…")));
}

TEST(ReportPdf, ATextTooLongForItsOneLineBoxGetsASmallerFontAndLosesNothing)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("Warszawa, ul. Marszałkowska 140 - Kraków, Rynek 1");
    const Rows rows(1, text);
    Report r = sample(rows);
    Item* t = r.item(QStringLiteral("T"));
    t->wordWrap = true;
    t->rect = QRectF(1, 2, 71.3, 4.6);  // a register's box: one line of 9 pt
    t->font = arial(9);
    const QString path = dir.filePath(QStringLiteral("c.pdf"));
    ASSERT_TRUE(writePdf(layOut(r), path));
    // The whole text must be found on one line, so the renderer may shrink the font but must
    // neither cut nor wrap it.
    EXPECT_TRUE(dromak::testing::pdfText(path).contains(text));
}

TEST(ReportPreview, SavesPdfAndTellsWhenItCannot)
{
    QTemporaryDir dir;
    const Rows rows(3);
    const Layout l = layOut(sample(rows));
    dromak::testing::ScriptedMessagePort port;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, l);
    // The program's data lies in the temporary folder too: its tables are no place for a PDF.
    dromak::SessionState session;
    session.workingDir = dir.path() + u'/';
    session.KatalogDanych = dir.path() + u'/';
    QDir(dir.path()).mkpath(QStringLiteral("2019/AUTO"));
    // The port receives the messages the preview shows the user, and its log lets the test see
    // each one.
    ReportPreview preview(l, printer, port, session);
    ASSERT_NE(preview.savePdfAction(), nullptr);
    EXPECT_EQ(preview.savePdfAction()->text(), QStringLiteral("Zapisz PDF"));
    // Beside the preview's own print and page buttons.
    auto* bar = preview.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->actions().contains(preview.savePdfAction()));
    const QString path = dir.filePath(QStringLiteral("c.pdf"));
    // An empty port log after a successful save means no message was shown.
    EXPECT_TRUE(preview.ZapiszPdf(path));
    EXPECT_TRUE(pdfPages(path).value(0).contains(QStringLiteral("wiersz 3")));
    EXPECT_TRUE(port.log().isEmpty());

    // A folder that does not exist: the user is told, nothing is written.
    const QString bad = dir.filePath(QStringLiteral("brak/c.pdf"));
    EXPECT_FALSE(preview.ZapiszPdf(bad));
    // Exactly one message is expected for the failed write.
    ASSERT_EQ(port.log().size(), 1);
    EXPECT_TRUE(port.log().front().message.text.startsWith(QStringLiteral("Nie można zapisać pliku ")));

    // A name typed without ".pdf" gets it from the save dialog itself.
    QTimer::singleShot(0, [&] {
        // The single-shot timer fires once the file dialog's modal loop runs inside trigger(), so
        // the dialog is the active modal widget; it gets a name without an extension and is
        // accepted.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->selectFile(dir.filePath(QStringLiteral("marzec")));
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    // trigger() returns only after the dialog closes, so the file can be checked right after it.
    preview.savePdfAction()->trigger();
    EXPECT_TRUE(pdfPages(dir.filePath(QStringLiteral("marzec.pdf"))).value(0).contains(QStringLiteral("wiersz 3")));
    EXPECT_FALSE(QFile::exists(bad));

    // The program's own files keep their bytes, whatever the dialog was given.
    const QString table = dir.filePath(QStringLiteral("2019/AUTO/TRASA.DB"));
    // A year table and a table in the data folder are filled with known bytes, then offered as PDF
    // targets.
    for (const QString& target : {table, dir.filePath(QStringLiteral("FIRMA.DB"))}) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("tabela");
        f.close();
        // Clearing the log before each try makes the count below belong to this target alone.
        port.clear();
        EXPECT_FALSE(preview.ZapiszPdf(target));
        ASSERT_EQ(port.log().size(), 1) << target.toStdString();
        EXPECT_EQ(port.log().front().message.kind, dromak::MessageKind::Error);
        // The refusal is an error whose text starts with "Plik ", unlike the message for a folder
        // that does not exist.
        EXPECT_TRUE(port.log().front().message.text.startsWith(QStringLiteral("Plik ")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("tabela")) << target.toStdString();
    }
}

TEST(ReportPrinter, PrintsTheChosenRange)
{
    QTemporaryDir dir;
    const Rows rows(25);
    const Layout l = layOut(sample(rows));
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, l);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("d.pdf"));
    printer.setOutputFileName(path);
    // setFromTo takes 1-based page numbers, so 2 to 3 prints the last two of the three pages.
    printer.setFromTo(2, 3);
    ASSERT_TRUE(printLayout(printer, l));
    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("wiersz 11")));
    // Page 2 begins at row 11 and page 3 ends at row 25, so both pages came out in order.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("wiersz 25")));
}
