/*
 * Prints the trip register and the cost statement from the TWEXF main window menu and checks the
 * page numbering, the PDF text and the page counts saved in SUMA. The fixture passes months 1 to 3
 * to vehicle and gives the vehicle a 100 km trip and a 250 cost in March. It also stores page
 * counts and a kilometre total for February in SUMA, then selects March. run polls the active
 * modal widget with an Answerer while the action is triggered, then turns the PDF it saved into
 * text with pdftotext.
 */
#include "core/app/data_module.h"
#include "core/app/utils.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "report/report_preview.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"
#include "ui/app/main_window.h"
#include "ui/print/print_parameters_window.h"
#include "ui/widgets/colour_button.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

// Reads one SUMA field for a vehicle and month straight from the year table in its own session,
// returning "<brak>" when the row is absent, so checks see what reached disk.
QString summaryField(DataDir& d, qint64 gauto, const QString& mc, const QString& field)
{
    StoreSession s;
    Table t(s, QStringLiteral("SUMA"));
    t.setFileName(d.yearTable(QStringLiteral("SUMA")));
    t.open();
    return t.findKey({Value(gauto), Value(mc)}) ? t.field(field).asString() : QStringLiteral("<brak>");
}

// Answers the windows a register printout opens, in their order: the page numbering (seen
// and changed), the printer set-up (cancelled), the preview (saved as PDF, then closed).
struct Answerer {
    QString firstPage; // typed into the numbering window; empty leaves it
    QString pdf;
    QStringList seen; // what each window showed: "WexF9 03 8", "PrinterSetup", "ReportPreview"

    void operator()()
    {
        QWidget* w = QApplication::activeModalWidget();
        // Each window is answered once: while its object name equals the last one recorded, later
        // ticks return without acting.
        if (!w || (!seen.isEmpty() && seen.last() == w->objectName())) return;
        if (auto* f9 = qobject_cast<TWexF9*>(w)) {
            auto* nr = f9->findChild<QLineEdit*>(QStringLiteral("ENr"));
            // Records the month and page number the window showed before anything is typed.
            seen << QStringLiteral("WexF9 %1 %2")
                        .arg(f9->findChild<QLineEdit*>(QStringLiteral("Emc"))->text(), nr->text());
            if (!firstPage.isEmpty()) nr->setText(firstPage);
            f9->accept();
        } else if (auto* setup = qobject_cast<QPrintDialog*>(w)) {
            seen << setup->objectName();
            setup->reject();
        } else if (auto* preview = qobject_cast<report::ReportPreview*>(w)) {
            seen << preview->objectName();
            preview->ZapiszPdf(pdf);
            preview->reject();
        }
    }
};

class RegisterMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        YearWriter w(d.path());
        gauto = w.vehicle(QStringLiteral("WA 1"), 1600, {1, 2, 3});
        w.trip(gauto, 1, QStringLiteral("03"), QStringLiteral("2019.03.04"), 100);
        w.cost(gauto, 1, QStringLiteral("03"), QStringLiteral("2019.03.10"), 250);
        {
            StoreSession s;
            Table t(s, QStringLiteral("SUMA"));
            t.setFileName(d.yearTable(QStringLiteral("SUMA")));
            t.open();
            // February's row sets where March's printouts start: ILSTR 7 and ILSTR2 2 lead to the
            // first page numbers offered, and PKMN 1234.5 is carried into the kilometres printed.
            ASSERT_TRUE(t.findKey({Value(gauto), Value(QStringLiteral("02"))}));
            t.edit();
            t.field(QStringLiteral("ILSTR")).setInt(7);
            t.field(QStringLiteral("ILSTR2")).setInt(2);
            t.field(QStringLiteral("PKMN")).setDouble(1234.5);
            t.post();
        }
        dane = &d.dane();
        window = std::make_unique<TWEXF>(dane->context());
        window->show();
        dane->TAUTO.first();
        // March is selected so every printout is for month 03.
        window->M01Click(window->monthButton(3));
    }

    QString run(const QString& action, Answerer& answers)
    {
        answers.pdf = tmp.filePath(action + QStringLiteral(".pdf"));
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { answers(); });
        timer.start(10);
        window->action(action)->trigger();
        timer.stop();
        QProcess p;
        // Unlike the document tests, the text keeps its layout spacing, so checks match numbers
        // with their spaces exactly as printed.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), answers.pdf, QStringLiteral("-")});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    DataDir d;
    QTemporaryDir tmp;
    qint64 gauto = 0;
    TDANE* dane = nullptr;
    std::unique_ptr<TWEXF> window;
};

} // namespace

TEST_F(RegisterMenuTest, TripRegisterFromTheMenu)
{
    Answerer answers;
    answers.firstPage = QStringLiteral("20");
    const QString text = run(QStringLiteral("Ewidencja1"), answers);
    // The numbering window offered page 8, one after February's ILSTR of 7; the typed 20 is saved
    // as March's ILSTR, while ILSTR2 stays empty.
    EXPECT_EQ(answers.seen, (QStringList{QStringLiteral("WexF9 03 8"), QStringLiteral("PrinterSetup"),
                                         QStringLiteral("ReportPreview")}));
    EXPECT_TRUE(text.contains(QStringLiteral("EWIDENCJA PRZEBIEGU POJAZDU")));
    // 1 334.50 is February's 1234.5 kilometres plus the 100 km March trip.
    EXPECT_TRUE(text.contains(QStringLiteral("1 334.50")));
    EXPECT_TRUE(text.contains(QStringLiteral("100,00")));
    EXPECT_EQ(summaryField(d, gauto, QStringLiteral("03"), QStringLiteral("ILSTR")), QStringLiteral("20"));
    EXPECT_EQ(summaryField(d, gauto, QStringLiteral("03"), QStringLiteral("ILSTR2")), QString());
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST_F(RegisterMenuTest, CostStatementFromTheMenu)
{
    Answerer answers;
    const QString text = run(QStringLiteral("Zestawieniekosztw1"), answers);
    // With nothing typed, the offered page 3, one after February's ILSTR2 of 2, is kept and saved
    // as March's ILSTR2.
    EXPECT_EQ(answers.seen.value(0), QStringLiteral("WexF9 03 3"));
    EXPECT_TRUE(text.contains(QStringLiteral("ZESTAWIENIE KOSZTÓW EKSPLOATACJI POJAZDU SAMOCHODOWEGO")));
    EXPECT_TRUE(text.contains(QStringLiteral("250,00")));
    EXPECT_EQ(summaryField(d, gauto, QStringLiteral("03"), QStringLiteral("ILSTR2")), QStringLiteral("3"));
    EXPECT_EQ(summaryField(d, gauto, QStringLiteral("03"), QStringLiteral("ILSTR")), QString());
}

TEST_F(RegisterMenuTest, AllMonthsEditedEntryOrNoVehicle)
{
    // "Wszystkie": nothing opens, nothing is said.
    window->M01Click(window->monthButton(13));
    // answers is reused across the three runs; seen stays empty only because none of them opens a
    // window.
    Answerer answers;
    (void)run(QStringLiteral("Ewidencja1"), answers);
    EXPECT_TRUE(answers.seen.isEmpty());
    EXPECT_TRUE(d.port.log().isEmpty());

    // An entry still being edited is neither posted nor lost by the printout.
    window->M01Click(window->monthButton(3));
    // Leaving TTRASA in edit mode makes the printout refuse with a message while the edit and its
    // typed text stay in place.
    dane->TTRASA.edit();
    dane->TTRASA.field(QStringLiteral("OPIS1")).setAsString(QStringLiteral("w trakcie"));
    (void)run(QStringLiteral("Ewidencja1"), answers);
    EXPECT_TRUE(answers.seen.isEmpty());
    EXPECT_EQ(d.port.texts(),
              QStringList{QStringLiteral("Zapisz lub anuluj zmiany edytowanego wpisu przed wydrukiem.")});
    EXPECT_TRUE(dane->TTRASA.editing());
    EXPECT_EQ(dane->TTRASA.field(QStringLiteral("OPIS1")).asString(), QStringLiteral("w trakcie"));
    dane->TTRASA.cancel();
    // The port is cleared so the next check sees only the message about the missing vehicle.
    d.port.clear();

    // Without a vehicle the user is told so.
    dane->TAUTO.remove();
    ASSERT_TRUE(dane->TAUTO.isEmpty());
    (void)run(QStringLiteral("Zestawieniekosztw1"), answers);
    EXPECT_TRUE(answers.seen.isEmpty());
    EXPECT_EQ(d.port.texts(), QStringList{QStringLiteral("Nie wybrano pojazdu.")});
}
