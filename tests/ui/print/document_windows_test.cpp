/*
 * Opens the fill-in documents and the title page from the TWEXF main window menu and checks what
 * reaches the screen, the PDF and the printer. A menu item can open several modal windows one
 * after another. run therefore polls the active modal widget every 10 ms while the action is
 * triggered and hands each new one to a step callback, which answers it and closes it so the
 * trigger can return. Printed layouts are caught by replacing drukarka with a lambda, and each PDF
 * is turned into text with pdftotext.
 */
#include "core/app/data_module.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "report/document_reports.h"
#include "report/report_layout.h"
#include "report/report_preview.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"
#include "ui/app/main_window.h"
#include "ui/print/contract_window.h"
#include "ui/print/declaration_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

// Runs pdftotext in layout mode with output on standard out and folds every whitespace run into
// one space, so checks do not depend on column spacing; if the tool is absent the result is empty
// and the text checks fail.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return QString::fromUtf8(p.readAllStandardOutput()).replace(spaces, QStringLiteral(" "));
}

// Returns the line edit named EditN, or null when there is none, which is what ends the field loop
// in the placement test.
QLineEdit* edit(QWidget* w, int n)
{
    return w->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n));
}

// Looks up item eN on the first page and returns "<brak>" when it is missing, so a missing field
// fails with a readable value.
QString printedField(const report::Layout& l, int n)
{
    const report::PlacedItem* i = l.pages.front().find(QStringLiteral("e%1").arg(n));
    return i ? i->text : QStringLiteral("<brak>");
}

class DocumentMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dane = &d.dane();
        window = std::make_unique<TWEXF>(dane->context());
        window->show();
    }

    // Triggers the menu item and answers each modal window it opens with the step for its
    // kind, once per appearance; what the steps saw is theirs to record.
    void run(const QString& action, const std::function<bool(QWidget*)>& step)
    {
        // Guarded: a dialog made where the last one was destroyed is a new one.
        QPointer<QWidget> last;
        QTimer timer;
        // A widget equal to last is skipped, so a window that stays open across ticks is answered
        // once; a step that returns false sees the same window again on the next tick.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == last) return;
            if (step(w)) last = w;
        });
        // The timer must be running before trigger, because trigger does not return until every
        // modal window it opened has closed.
        timer.start(10);
        window->action(action)->trigger();
        timer.stop();
    }

    DataDir d;
    QTemporaryDir tmp;
    TDANE* dane = nullptr;
    std::unique_ptr<TWEXF> window;
};

} // namespace

TEST_F(DocumentMenuTest, DeclarationTypedTextsGoToThePreviewAndThePrinterAndStay)
{
    const QString pdf = tmp.filePath(QStringLiteral("oswiadczenie.pdf"));
    report::Layout printed;
    int printedTimes = 0;
    int step = 0;
    // step moves from 0 to 3 through the declaration window, its preview and the declaration
    // window again, so the same TWexd1 gets a different answer each time it becomes the active
    // modal widget.
    run(QStringLiteral("Owiadczenie1"), [&](QWidget* w) {
        if (auto* f = qobject_cast<TWexd1*>(w); f && step == 0) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Oświadczenie o używaniu prywatnego samochodu."));
            EXPECT_EQ(edit(f, 1)->text(), QString());
            // Edit2 starts as a single space rather than empty, and that space is what the printed
            // layout is checked for below.
            EXPECT_EQ(edit(f, 2)->text(), QStringLiteral(" "));
            EXPECT_EQ(edit(f, 7)->toolTip(), QStringLiteral("miesiąc i rok"));
            edit(f, 1)->setText(QStringLiteral("Jan Kowalski"));
            edit(f, 7)->setText(QStringLiteral("marzec 2019"));
            // "Podgląd" opens the preview modally: pressed once this answer is over.
            QTimer::singleShot(0, f, [f] { f->Button2Click(); });
            step = 1;
            return true;
        }
        if (auto* preview = qobject_cast<report::ReportPreview*>(w); preview && step == 1) {
            // ZapiszPdf writes the preview to the temporary PDF, which is read as text after run
            // returns.
            EXPECT_TRUE(preview->ZapiszPdf(pdf));
            preview->reject();
            step = 2;
            return true;
        }
        if (auto* f = qobject_cast<TWexd1*>(w); f && step == 2) {
            // "Wydruk" prints at once, with no further window.
            f->drukarka = [&](const report::Layout& l) {
                printed = l;
                ++printedTimes;
                return true;
            };
            f->Button1Click();
            f->reject();
            step = 3;
            return true;
        }
        return false;
    });
    // step reaching 3 shows all three windows came up in the expected order.
    ASSERT_EQ(step, 3);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Ja, Jan Kowalski zamieszkały w"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("w miesiącu marzec 2019 r.")));
    EXPECT_TRUE(text.contains(QStringLiteral("OŚWIADCZENIE")));
    ASSERT_EQ(printedTimes, 1);
    EXPECT_EQ(printedField(printed, 7), QStringLiteral("marzec 2019"));
    EXPECT_EQ(printedField(printed, 2), QStringLiteral(" "));

    // Opened again: the same window with what was typed.
    QString seen;
    // A second run of the same menu item must find the text typed before, and findChildren below
    // shows the main window keeps a single TWexd1.
    run(QStringLiteral("Owiadczenie1"), [&](QWidget* w) {
        auto* f = qobject_cast<TWexd1*>(w);
        if (!f) return false;
        seen = edit(f, 7)->text();
        f->reject();
        return true;
    });
    EXPECT_EQ(seen, QStringLiteral("marzec 2019"));
    EXPECT_EQ(window->findChildren<TWexd1*>().size(), 1);
    // An empty log means neither the preview nor printing raised a message.
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST_F(DocumentMenuTest, ContractKeepsChangedRatesAndMarksTooLongTexts)
{
    run(QStringLiteral("Umowa1"), [&](QWidget* w) {
        auto* f = qobject_cast<TWexD2*>(w);
        if (!f) return false;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Umowa o używaniu prywatnego samochodu"));
        // A freshly opened contract shows the starting texts for Dokument::Umowa.
        EXPECT_EQ(f->teksty(), PoczatkoweTeksty(Dokument::Umowa));
        EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("Uwaga"))->text(), QStringLiteral("Wypełnij  pola szare !"));
        edit(f, 11)->setText(QStringLiteral("0,89 zł*,"));
        edit(f, 12)->setText(QStringLiteral("1,15 zł*,"));
        edit(f, 13)->setText(QStringLiteral("17.01.2023 r."));
        // The capacity has room for four digits.
        auto* warning = f->findChild<QLabel*>(QStringLiteral("Uwaga9"));
        edit(f, 9)->setText(QStringLiteral("1598"));
        EXPECT_TRUE(warning->isHidden());
        // Text longer than four digits shows Uwaga9 and a short one hides it again, so the warning
        // follows each change of Edit9.
        edit(f, 9)->setText(QStringLiteral("1598 cm3 benzyna"));
        EXPECT_FALSE(warning->isHidden());
        edit(f, 9)->setText(QStringLiteral("1242"));
        EXPECT_TRUE(warning->isHidden());
        f->reject();
        return true;
    });

    report::Layout printed;
    QStringList seen;
    // Reopened, the window must keep the changed rates; teksty is zero-based, so Edit11 is
    // seen[10] and Edit9 is seen[8].
    run(QStringLiteral("Umowa1"), [&](QWidget* w) {
        auto* f = qobject_cast<TWexD2*>(w);
        if (!f) return false;
        seen = f->teksty();
        f->drukarka = [&](const report::Layout& l) {
            printed = l;
            return true;
        };
        f->Button1Click();
        f->reject();
        return true;
    });
    ASSERT_EQ(seen.size(), 13);
    EXPECT_EQ(seen[10], QStringLiteral("0,89 zł*,"));
    EXPECT_EQ(seen[8], QStringLiteral("1242"));
    // The contract prints on one page, and each typed text appears in the matching eN item of the
    // layout.
    ASSERT_EQ(printed.pages.size(), 1u);
    EXPECT_EQ(printedField(printed, 11), QStringLiteral("0,89 zł*,"));
    EXPECT_EQ(printedField(printed, 12), QStringLiteral("1,15 zł*,"));
    EXPECT_EQ(printedField(printed, 13), QStringLiteral("17.01.2023 r."));
    EXPECT_EQ(printedField(printed, 9), QStringLiteral("1242"));
    EXPECT_EQ(window->findChildren<TWexD2*>().size(), 1);
}

TEST_F(DocumentMenuTest, TitlePageOfTheCurrentVehicleOrOfNone)
{
    // Printer set-up (cancelled), then the preview, saved as PDF.
    auto titlePage = [&](const QString& pdf) {
        QStringList seen;
        run(QStringLiteral("Stronatytuowa1"), [&](QWidget* w) {
            if (auto* setup = qobject_cast<QPrintDialog*>(w)) {
                seen << setup->objectName();
                setup->reject();
                return true;
            }
            if (auto* preview = qobject_cast<report::ReportPreview*>(w)) {
                seen << preview->objectName();
                EXPECT_TRUE(preview->ZapiszPdf(pdf));
                preview->reject();
                return true;
            }
            return false;
        });
        EXPECT_EQ(seen, (QStringList{QStringLiteral("PrinterSetup"), QStringLiteral("ReportPreview")}));
        return pdfText(pdf);
    };

    // No vehicle: the fixed texts alone, and nothing said.
    QString text = titlePage(tmp.filePath(QStringLiteral("pusta.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("EWIDENCJA PRZEBIEGU POJAZDU I KOSZTÓW EKSPLOATACJI SAMOCHODU")));
    // Nothing between the captions and what stands beside them.
    EXPECT_TRUE(text.contains(QStringLiteral("Używający pojazd: Firma:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pojemność silnika: cm")));
    EXPECT_TRUE(d.port.log().isEmpty());

    // A vehicle used by its owner.
    window.reset();
    {
        // The main window was destroyed first, so the vehicle can be written and its OZN edited on
        // disk through a separate StoreSession.
        const qint64 gauto = YearWriter(d.path()).vehicle(QStringLiteral("KR 7788"), 1598);
        StoreSession s;
        Table t(s, QStringLiteral("AUTO"));
        t.setFileName(d.yearTable(QStringLiteral("AUTO")));
        t.open();
        ASSERT_TRUE(t.findKey({Value(gauto)}));
        t.edit();
        // This OZN value is what the title page must show after the "Używający pojazd:" caption.
        t.field(QStringLiteral("OZN")).setAsString(QStringLiteral("Właściciel"));
        t.post();
    }
    // The data are opened again and a new main window is built on them, so the changed vehicle is
    // seen.
    dane = &d.dane();
    window = std::make_unique<TWEXF>(dane->context());
    window->show();
    // Moving to the first vehicle makes it the current one for the title page.
    dane->TAUTO.first();
    text = titlePage(tmp.filePath(QStringLiteral("strona.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Używający pojazd: Właściciel"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nr rejestracyjny: KR 7788")));
    EXPECT_TRUE(text.contains(QStringLiteral("1598 cm")));
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST(FillInWindow, PrintingWithoutAPrinterSaysWhatToDo)
{
    // Skipped where any printer is installed, since the warning only comes when none is found.
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed here";
    DataDir d;
    TDANE& dane = d.dane();
    TWexd1 w(dane.context());
    // Without a printer Button1Click logs exactly one message, a warning.
    w.Button1Click();
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log().front().message.kind, MessageKind::Warning);
    EXPECT_TRUE(d.port.texts().front().startsWith(QStringLiteral("Nie znaleziono drukarki.")));
}

// The user types into one field and clicks the next: the warning of a text too long for the
// page must not push the fields below out from under the mouse.
TEST(FillInWindow, FieldsStayInPlaceWhenTheTooLongWarningComes)
{
    DataDir d;
    TDANE& dane = d.dane();
    // Both fill-in windows go through the same steps: the rectangles of all EditN fields in dialog
    // coordinates must be identical before, during and after the Uwaga1 warning.
    for (const bool contract : {false, true}) {
        SCOPED_TRACE(contract ? "contract" : "declaration");
        std::unique_ptr<QDialog> w;
        if (contract)
            w = std::make_unique<TWexD2>(dane.context());
        else
            w = std::make_unique<TWexd1>(dane.context());
        w->show();
        // processEvents lets the layout settle after show and after each text change before
        // positions are measured.
        QApplication::processEvents();
        auto places = [&] {
            QList<QRect> out;
            for (int n = 1; edit(w.get(), n); ++n)
                out << QRect(edit(w.get(), n)->mapTo(w.get(), QPoint(0, 0)), edit(w.get(), n)->size());
            return out;
        };
        const QList<QRect> before = places();
        ASSERT_GE(before.size(), 9);
        auto* warning = w->findChild<QLabel*>(QStringLiteral("Uwaga1"));
        ASSERT_NE(warning, nullptr);
        // 200 characters are far too long for the first field, so Uwaga1 must appear.
        edit(w.get(), 1)->setText(QString(200, u'W'));
        QApplication::processEvents();
        ASSERT_FALSE(warning->isHidden());
        EXPECT_EQ(places(), before);
        edit(w.get(), 1)->clear();
        QApplication::processEvents();
        EXPECT_TRUE(warning->isHidden());
        EXPECT_EQ(places(), before);
    }
}
