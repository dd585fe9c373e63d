#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/posting/summary.h"
#include "core/print/text_print.h"
#include "report/pdf_tools.h"
#include "report/register_fixture.h"
#include "report/text_print_canvas.h"
#include "support/data_dir.h"

#include <QFile>
#include <QFontInfo>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;

namespace {

// A host whose printer is a PDF file, so the pages can be read back as text.
class PdfHost : public TextPrintHost {
public:
    explicit PdfHost(QString file)
        : m_file(std::move(file))
    {
    }
    QString askTitle(const QString& current) override { return current; }
    QString chooseFile(const QString&, const QString&) override { return {}; }
    std::unique_ptr<PrintCanvas> beginPrinterJob(const QString& title) override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_file);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setDocName(title);
        auto canvas = std::make_unique<TextPrintCanvas>(std::move(printer));
        if (!canvas->isActive()) return nullptr;
        return canvas;
    }
    void showPreview() override {}

private:
    QString m_file;
};

// The pages of a PDF as laid-out text.
QStringList pdfPages(const QString& pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return {QStringLiteral("<pdftotext missing>")};
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                   QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {QStringLiteral("<pdftotext failed>")};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

class TextPrintCanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppContext& ctx = d.context();
        ctx.state.SkrotFirmy = QStringLiteral("KOWALSKI");
        ctx.state.Dzisiaj = QStringLiteral("2019.03.05");
        druk = &ctx.DRUK();
        druk->setHost(&host);
        druk->TypWydruku = drWINDOWS;
        druk->Bufor = true;
    }

    DataDir d;
    QString pdf = d.file(QStringLiteral("wydruk.pdf"));
    PdfHost host{pdf};
    TDRUK* druk = nullptr;
};

} // namespace

TEST_F(TextPrintCanvasTest, LinesPagesAndRepeatedHeaders)
{
    const auto wiersz = [](const QString& lp, const QString& opis) {
        return QStringLiteral("| %1 | %2|").arg(lp, -3).arg(opis, -31);
    };
    druk->TextNag[0] = wiersz(QStringLiteral("Lp"), QStringLiteral("Opis kosztu"));
    druk->START(QStringLiteral("Zestawienie kosztów"), false, 0, 1, true);
    druk->PISZ(druk->TextNag[0]);
    const int n = 150;  // more than one A4 page of condensed lines
    for (int i = 1; i <= n; ++i)
        druk->PISZ(wiersz(QStringLiteral("%1").arg(i, 3, 10, QChar(u'0')),
                          QStringLiteral("Zażółć gęślą jaźń ŻÓŁĆ")));
    druk->STOP(true);

    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 2) << pages.join(u'\f').toStdString();
    int expected = 1;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        QStringList lines = pages[p].split(u'\n', Qt::SkipEmptyParts);
        // Every page starts with the system header of its own number, then the table header.
        ASSERT_GE(lines.size(), 4);
        EXPECT_TRUE(lines[0].contains(QStringLiteral("KOWALSKI")));
        EXPECT_TRUE(lines[0].trimmed().endsWith(QStringLiteral("Data : 2019.03.05 Strona : %1").arg(p + 1)))
            << lines[0].toStdString();
        EXPECT_EQ(lines[1].trimmed(), QStringLiteral("Wydruk : Zestawienie kosztów"));
        // pdftotext guesses the width of runs of spaces, so words are compared, and the columns
        // by where the closing bar lands: on a fixed pitch it is the same for every row.
        EXPECT_EQ(lines[2].simplified(), druk->TextNag[0].simplified());
        const qsizetype prawa = lines[2].lastIndexOf(u'|');
        // Then the rows in order, each whole on its own line: nothing lost, nothing doubled.
        for (qsizetype i = 3; i < lines.size(); ++i) {
            if (lines[i].contains(QStringLiteral("Tervalo"))) continue;
            EXPECT_EQ(lines[i].simplified(),
                      QStringLiteral("| %1 | Zażółć gęślą jaźń ŻÓŁĆ |").arg(expected, 3, 10, QChar(u'0')));
            EXPECT_EQ(lines[i].lastIndexOf(u'|'), prawa) << lines[i].toStdString();
            ++expected;
        }
    }
    EXPECT_EQ(expected, n + 1);
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Tervalo - Koniec wydruku: Zestawienie kosztów")));
}

TEST_F(TextPrintCanvasTest, MarkersChangeSizeAndBreakPages)
{
    druk->START(QStringLiteral("Znaczniki"), false, 0, 0, false);
    druk->PISZ(QStringLiteral("&Gmały druk"));
    druk->PISZ(QStringLiteral("&Rduży druk"));
    druk->PISZ(QStringLiteral("&Wto nie jest drukowane"));
    druk->PISZ(QStringLiteral("&Nnormalny druk"));
    druk->STOP(false);

    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2) << pages.join(u'\f').toStdString();
    EXPECT_EQ(pages[0].split(u'\n', Qt::SkipEmptyParts).size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("mały druk")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("duży druk")));
    EXPECT_FALSE(pages.join(QString()).contains(QStringLiteral("drukowane")));
    EXPECT_EQ(pages[1].trimmed(), QStringLiteral("normalny druk"));
}

TEST(TextPrintCanvas, FontAndDeviceMetrics)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    printer.setOutputFileName(dir.filePath(QStringLiteral("metryka.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    {
        TextPrintCanvas canvas(printer);
        ASSERT_TRUE(canvas.isActive());
        EXPECT_EQ(canvas.verticalDpi(), printer.resolution());
        EXPECT_EQ(canvas.pageHeightDots(), printer.height());
        canvas.end();
        EXPECT_FALSE(canvas.isActive());
    }
    // The fixed-pitch face the lines are measured for is there.
    QFontInfo info(QFont(QString::fromLatin1(TextPrintCanvas::kFontFamily)));
    EXPECT_EQ(info.family(), QStringLiteral("Liberation Mono"));
    EXPECT_TRUE(info.fixedPitch());
}

// The summary is the widest text printout (133 characters). On an A4 portrait page each of its
// lines is there whole, up to the right edge of the printable area, whether it goes to the
// printer from the preview or straight away.
TEST(TextPrintCanvas, TheWidestPrintoutFitsAPortraitPage)
{
    dromak::testing::RegisterData data({1, 2, 3});
    data.summary(3, {{QStringLiteral("PKM"), 99999.0}, {QStringLiteral("PKMN"), 299999.0},
                     {QStringLiteral("PW"), 9999999.99}, {QStringLiteral("PWN"), 29999999.97},
                     {QStringLiteral("KE"), 9999999.99}, {QStringLiteral("KEN"), 29999999.97},
                     {QStringLiteral("UP"), 9999999.99}, {QStringLiteral("UPN"), 29999999.97}});
    TDANE& dane = data.dir.dane();
    TDRUK& druk = dane.context().DRUK();
    const QString pdf = data.dir.file(QStringLiteral("zestawienie.pdf"));
    PdfHost host(pdf);
    druk.setHost(&host);
    druk.TypWydruku = drWINDOWS;

    QPrinter a4(QPrinter::HighResolution);
    a4.setPageSize(QPageSize(QPageSize::A4));
    const QRectF printable = a4.pageLayout().paintRect(QPageLayout::Millimeter);
    ASSERT_LT(printable.width(), 210.0);

    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "straight to the printer" : "from the preview");
        QFile::remove(pdf);
        druk.Bufor = direct;
        zestawienie::drukuj(dane, PrintedGrid{nullptr, zestawienie::kolumny(), {}});
        if (!direct) druk.DRUKUJ(druk.podglad());

        const std::vector<dromak::testing::PdfWord> words = dromak::testing::pdfWords(pdf);
        ASSERT_FALSE(words.empty());
        double right = 0;
        for (const auto& w : words) {
            EXPECT_LE(w.rect.right(), printable.right() + 0.5) << w.text.toStdString();
            right = std::max(right, w.rect.right());
        }
        // Not shrunk more than needed: the frame reaches most of the way across.
        EXPECT_GT(right, printable.right() - 15);
        const QString text = dromak::testing::pdfText(pdf);
        EXPECT_EQ(dromak::testing::linesWith(text, QStringLiteral("Koszty uzyskania przychodu")).size(), 1) << text.toStdString();
        EXPECT_EQ(dromak::testing::linesWith(text, QStringLiteral("29 999 999,97")).size(), 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Tervalo - Koniec wydruku")));
    }
}
