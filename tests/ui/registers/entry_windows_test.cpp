/*
 * Tests the trip and cost entry windows that the main window TWEXF opens over one year's data
 * written by YearWriter. The cases cover the numbering of new entries, month lists, read-only
 * posted entries, save checks and refusals, closing questions, copying, deleting, and the commands
 * behind toolbar buttons, menu actions and double clicks. New entries open as modal dialogs that
 * WhenModal answers from inside their own event loop, while edits open non-modal beside the main
 * window. The program's questions are answered from a script set on d.port beforehand, and the
 * port's log shows what was asked or reported. Stored results are read through a second table
 * cursor, refreshed on each read.
 */
#include "core/app/data_module.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"
#include "ui/app/main_window.h"
#include "ui/registers/cost_entry_window.h"
#include "ui/registers/dictionary_windows.h"
#include "ui/registers/trip_entry_window.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/db_edits.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

// Answers the next modal window from inside its own event loop: looks at it, then closes it.
// Events processed before the window opens find nothing and try again; a window shown but never
// made modal would keep its loop running for ever, so after many tries every dialog is hidden.
// Scoped, so a window that never comes leaves nothing behind for the next test.
class WhenModal {
public:
    // With no function given it only records the window and closes it.
    explicit WhenModal(std::function<void(QDialog*)> inside = {})
    {
        // Single shot and re-armed by hand, so each try is one pass of whatever event loop is
        // running.
        m_timer.setSingleShot(true);
        m_timer.callOnTimeout([this, inside = std::move(inside)] {
            // Started at construction, so once the command under test enters a dialog's exec, the
            // first timeout fires inside that dialog's loop.
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!w) {
                if (++m_tries < 1000) {
                    m_timer.start(0);
                    return;
                }
                ADD_FAILURE() << "no modal window came";
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (qobject_cast<QDialog*>(top)) top->hide();
                return;
            }
            // A QPointer, so seen() turns null if the dialog is deleted.
            m_seen = w;
            if (inside) inside(w);
            // The function may already have closed the window; then there is nothing left to do.
            if (!w->isVisible()) return;
            // close() goes through the window's close handling, so any save question it asks is
            // answered from the port's script.
            w->close();
            if (w->isVisible()) {
                ADD_FAILURE() << "the modal window refused to close";
                // Hiding a QDialog also ends its exec, so the command under test returns even when
                // close is refused.
                w->hide();
            }
        });
        m_timer.start(0);
    }
    [[nodiscard]] QDialog* seen() const { return m_seen; }

private:
    QTimer m_timer;
    QPointer<QDialog> m_seen;
    int m_tries = 0;
};

// Types into an editor as a user would, then confirms with Enter.
void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    // Return raises editingFinished, as a user's Enter does.
    QTest::keyClick(e, Qt::Key_Return);
}

QLineEdit* editor(QWidget* w, const char* name)
{
    // An editable combo box is used through its line edit, so both kinds of field can be addressed
    // by one name.
    auto* box = w->findChild<QComboBox*>(QString::fromLatin1(name));
    // Null when neither kind exists; the refusal test uses this to tell the trip window, which has
    // DBEdit11, from the cost window.
    return box ? box->lineEdit() : w->findChild<QLineEdit*>(QString::fromLatin1(name));
}

QString text(QWidget* w, const char* name)
{
    QLineEdit* e = editor(w, name);
    // A missing editor yields a "<no name>" text, so the comparison fails with the name in it.
    return e ? e->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

QStringList items(QWidget* w, const char* name)
{
    QStringList out;
    // Empty when there is no combo box of that name.
    if (auto* box = w->findChild<QComboBox*>(QString::fromLatin1(name)))
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
    return out;
}

QStringList months(int from)
{
    QStringList out;
    for (int m = from; m <= 12; ++m)
        out << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return out;
}

// The user picks the next item of a drop-down box with the arrow key.
void pickNext(QWidget* w, const char* name)
{
    auto* box = w->findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    box->setFocus();
    // From a box with nothing chosen, Down lands on the first item and runs the box's change
    // handlers, as a user's key would.
    QTest::keyClick(box, Qt::Key_Down);
}

// Through the window, as the user's mouse comes; then what the click started runs.
void doubleClick(QWidget* target, QPoint at = QPoint(5, 5))
{
    // Sent to the window's QWindow at the mapped point, so Qt delivers it to whatever widget lies
    // there, as a real mouse would.
    QTest::mouseDClick(target->window()->windowHandle(), Qt::LeftButton, {},
                       target->mapTo(target->window(), at));
    QCoreApplication::sendPostedEvents();
}

void clickSave(QWidget* w)
{
    // Clicks the window's Save button directly.
    w->findChild<QPushButton*>(QStringLiteral("ZAPISZ"))->click();
}

// One vehicle with January and February posted: the highest trip number sits in January, the
// highest cost number in February; April holds one trip (at an old rate) and one cost. A second
// vehicle has nothing posted. Today is 20 May, April is selected.
class EntryWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The year's files are written under the data directory before dane is taken.
        YearWriter w(d.path());
        car = w.vehicle(QStringLiteral("WA 1"), 1600, {1, 2});
        w.vehicle(QStringLiteral("WA 2"), 900);
        w.trip(car, 7, QStringLiteral("01"), QStringLiteral("2019.01.10"));
        // Trip 3 in April, with 20 and 0.5: the copy test expects its value as 10,00.
        w.trip(car, 3, QStringLiteral("04"), QStringLiteral("2019.04.02"), 20, 0.5);
        w.cost(car, 4, QStringLiteral("02"), QStringLiteral("2019.02.11"), 50);
        // Cost 2 in April, worth 80, shown as 80,00 when copied.
        w.cost(car, 2, QStringLiteral("04"), QStringLiteral("2019.04.03"), 80);
        dane = &d.dane();
        // Each route carries a purpose and kilometres that choosing it fills in; the first gives
        // 84 km.
        dictionary(dane->TOPISTRASA, {{"OPIS", "Kraków - Tarnów"}, {"CEL", "Dostawa"}, {"LKM", "84"}});
        dictionary(dane->TOPISTRASA, {{"OPIS", "Tarnów - Rzeszów"}, {"CEL", "Zakupy"}, {"LKM", "82"}});
        dictionary(dane->TOPISCEL, {{"NAZWA", "Dostawa"}});
        dictionary(dane->TOPISCEL, {{"NAZWA", "Zakupy"}});
        dictionary(dane->TOPISKOSZT, {{"NAZWA", "Paliwo"}});
        dictionary(dane->TOPISKOSZT, {{"NAZWA", "Myjnia"}});
        window = std::make_unique<TWEXF>(dane->context());
        window->show();
        // Makes the first vehicle current.
        dane->TAUTO.first();
        selectMonth(4);
        // Drops anything setting up reported, so each test's log starts empty.
        d.port.clear();
    }

    void dictionary(Table& t, std::initializer_list<std::pair<const char*, const char*>> fields)
    {
        // Appends a row, sets each named field from its UTF-8 text, and posts it.
        t.append();
        for (const auto& [name, value] : fields)
            t.field(QString::fromLatin1(name)).setAsString(QString::fromUtf8(value));
        t.post();
    }

    // Runs the month button's click handler directly with that month's button.
    void selectMonth(int month) { window->M01Click(window->monthButton(month)); }

    // Numbers of the entries the register's view shows.
    QStringList lps(Table& t)
    {
        QStringList out;
        const int lp = t.fieldIndex(QStringLiteral("LP"));
        for (int r = 0; r < t.viewRowCount(); ++r)
            out << QString::number(std::get<qint64>(t.viewValue(r, lp)));
        return out;
    }

    // A field of the vehicle's stored entry with the number, read through the second cursor;
    // empty when there is no such entry.
    QString stored(Table& second, int lp, const char* field)
    {
        // Refreshed first, so rows posted through the other cursor are seen.
        second.refresh();
        if (!second.locate(QStringLiteral("LP"), qint64(lp), false)) return QStringLiteral("<none>");
        return second.field(QString::fromLatin1(field)).asString();
    }

    // Today is fixed, so new entries are dated 2019.05.20.
    DataDir d{QDate(2019, 5, 20)};
    qint64 car = 0;
    TDANE* dane = nullptr;
    std::unique_ptr<TWEXF> window;
};

} // namespace

TEST_F(EntryWindowsTest, WindowsCarryTheirCaptionsLabelsAndNames)
{
    struct Case {
        void (TWEXF::*open)();
        std::function<QWidget*()> window;
        const char* caption;
        QStringList labels;
        QStringList controls;
    };
    const Case cases[] = {
        {&TWEXF::ToolButton3Click,
         [this] { return window->tripEntryWindow(); },
         "Opis trasy",
         {"Numer wpisu :", "Miesiąc księgowania", "Data  wyjazdu :", "Opis trasy wyjazdu :", "Cel wyjazdu :",
          "Uwagi :", "Liczba kilometrów", "Stawka za 1 km", "Wartość"},
         {"DBEdit1", "EMC", "DBEdit3", "EOPISTRASA", "DBEdit5", "EOPISCEL", "DBEdit7", "DBEdit11", "DBEdit8",
          "DBEdit9", "DBEdit10"}},
        {&TWEXF::ToolButton6Click,
         [this] { return window->costEntryWindow(); },
         "Poniesione Koszty Eksploatacji",
         {"Numer wpisu :", "Miesiąc księgowania", "Data dokumentu :", "Numer dokumentu :",
          "Określenie (rodzaj) poniesionego wydatku", "Wartość :", "Uwagi :"},
         {"DBEdit1", "EMC", "DBEdit3", "DBEdit4", "EOPISKOSZT", "DBEdit7", "DBEdit8"}},
    };
    for (const Case& c : cases) {
        (window.get()->*c.open)();
        QWidget* w = c.window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        QStringList shown;
        for (QLabel* l : w->findChildren<QLabel*>())
            shown << l->text();
        // Each expected label only has to be among those shown; other labels may exist.
        for (const QString& l : c.labels)
            EXPECT_TRUE(shown.contains(l)) << l.toStdString();
        for (const QString& name : c.controls)
            EXPECT_NE(editor(w, name.toLatin1().constData()), nullptr) << name.toStdString();
        EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("EMC"))->toolTip(),
                  QStringLiteral("Miesiąc księgi podatkowej"));
        EXPECT_NE(w->findChild<QToolButton*>(QStringLiteral("SpeedButton7")), nullptr);
        EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("ZAPISZ"))->text(), QStringLiteral("Zapisz"));
        w->close();
    }
    // Nothing is reported by opening and closing either window.
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST_F(EntryWindowsTest, NewTripContinuesTheVehiclesNumbersInTheSelectedMonth)
{
    // March has no trips, yet the number continues the vehicle's highest one.
    selectMonth(3);
    WhenModal modal([&](QDialog* w) {
        EXPECT_EQ(w, window->tripEntryWindow());
        EXPECT_EQ(text(w, "DBEdit1"), QStringLiteral("8")); // after January's 7, not March's none
        EXPECT_EQ(text(w, "DBEdit3"), QStringLiteral("2019.05.20"));
        EXPECT_EQ(text(w, "EMC"), QStringLiteral("03"));
        // Only the months after the posted January and February are offered.
        EXPECT_EQ(items(w, "EMC"), months(3));
        EXPECT_EQ(text(w, "DBEdit9"), QStringLiteral("0,8358"));
        typeInto(editor(w, "DBEdit8"), QStringLiteral("12,5"));
        // 12,5 km × 0,8358 = 10,4475, shown rounded as 10,45.
        EXPECT_EQ(text(w, "DBEdit10"), QStringLiteral("10,45"));
        clickSave(w);
        EXPECT_FALSE(dane->TTRASA.editing());
        // Saving posts the entry but leaves the window open.
        EXPECT_TRUE(w->isVisible());
    });
    window->ToolButton1Click();
    ASSERT_NE(modal.seen(), nullptr);
    EXPECT_TRUE(d.port.log().isEmpty()); // saved already: closing asks nothing
    EXPECT_EQ(stored(dane->NTRASA, 8, "MC"), QStringLiteral("03"));
    EXPECT_EQ(stored(dane->NTRASA, 8, "WARTOSC"), QStringLiteral("10,45"));
    // March's view now shows only the new trip.
    EXPECT_EQ(lps(dane->TTRASA), QStringList{"8"});
}

TEST_F(EntryWindowsTest, ChosenRouteBringsItsPurposeAndKilometres)
{
    WhenModal modal([&](QDialog* w) {
        EXPECT_EQ(items(w, "EOPISTRASA"), (QStringList{"Kraków - Tarnów", "Tarnów - Rzeszów"}));
        EXPECT_EQ(items(w, "EOPISCEL"), (QStringList{"Dostawa", "Zakupy"}));
        // Choosing a route fills its purpose and kilometres from the route dictionary.
        pickNext(w, "EOPISTRASA");
        EXPECT_EQ(text(w, "EOPISTRASA"), QStringLiteral("Kraków - Tarnów"));
        EXPECT_EQ(text(w, "EOPISCEL"), QStringLiteral("Dostawa"));
        EXPECT_EQ(text(w, "DBEdit8"), QStringLiteral("84"));
        // 84 km × 0,8358 = 70,2072, shown as 70,21.
        EXPECT_EQ(text(w, "DBEdit10"), QStringLiteral("70,21"));
        clickSave(w);
    });
    window->ToolButton1Click();
    ASSERT_NE(modal.seen(), nullptr);
    EXPECT_EQ(stored(dane->NTRASA, 8, "CEL1"), QStringLiteral("Dostawa"));
    EXPECT_EQ(stored(dane->NTRASA, 8, "LKM"), QStringLiteral("84"));
}

TEST_F(EntryWindowsTest, DuplicateNumberIsToldAndWhatWasTypedStays)
{
    WhenModal modal([&](QDialog* w) {
        // Number 3 is already taken by the April trip.
        typeInto(editor(w, "DBEdit1"), QStringLiteral("3"));
        typeInto(editor(w, "DBEdit11"), QStringLiteral("dojazd"));
        clickSave(w);
        ASSERT_EQ(d.port.texts(),
                  QStringList{"Wpis o danym numerze już istnieje, wprowadź inny numer wpisu."});
        EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
        EXPECT_TRUE(w->isVisible());
        // The refused entry stays in Insert state, so the correction continues the same record.
        EXPECT_EQ(dane->TTRASA.state(), Table::State::Insert);
        EXPECT_EQ(text(w, "DBEdit1"), QStringLiteral("3"));
        EXPECT_EQ(text(w, "DBEdit11"), QStringLiteral("dojazd"));
        // Another number goes through.
        typeInto(editor(w, "DBEdit1"), QStringLiteral("9"));
        clickSave(w);
        EXPECT_FALSE(dane->TTRASA.editing());
    });
    window->ToolButton1Click();
    ASSERT_NE(modal.seen(), nullptr);
    // Only the refusal was reported across both saves.
    EXPECT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(stored(dane->NTRASA, 9, "UWAGI1"), QStringLiteral("dojazd"));
    // The existing trip 3 keeps its empty remarks.
    EXPECT_EQ(stored(dane->NTRASA, 3, "UWAGI1"), QString());
}

TEST_F(EntryWindowsTest, ClosingWithChangesAsksWhetherToSave)
{
    struct Case {
        void (TWEXF::*command)();
        Table TDANE::*second;
        int lp;
        const char* field;
        Answer answer;
        const char* expected;
    };
    const Case cases[] = {
        {&TWEXF::ToolButton1Click, &TDANE::NTRASA, 8, "UWAGI1", Answer::No, "<none>"},
        {&TWEXF::ToolButton1Click, &TDANE::NTRASA, 8, "UWAGI1", Answer::Yes, "nocleg"},
        {&TWEXF::ToolButton5Click, &TDANE::NKOSZTY, 5, "UWAGI1", Answer::No, "<none>"},
        {&TWEXF::ToolButton5Click, &TDANE::NKOSZTY, 5, "UWAGI1", Answer::Yes, "nocleg"},
    };
    for (const Case& c : cases) {
        // Gives each case a distinct trace number.
        SCOPED_TRACE(c.lp + 100 * int(c.answer));
        d.port.clear();
        d.port.script({c.answer});
        // The remarks field is DBEdit11 in the trip window and DBEdit8 in the cost window.
        const char* remarks = c.command == &TWEXF::ToolButton1Click ? "DBEdit11" : "DBEdit8";
        // WhenModal closes the window after the typing, and that close asks the save question.
        WhenModal modal([&](QDialog* w) { typeInto(editor(w, remarks), QStringLiteral("nocleg")); });
        (window.get()->*c.command)();
        ASSERT_NE(modal.seen(), nullptr);
        ASSERT_EQ(d.port.texts(), QStringList{"Czy zapisać zmiany ?"});
        EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Warning);
        // No leaves no entry behind; Yes stores it with the remarks.
        EXPECT_EQ(stored(dane->*c.second, c.lp, c.field), QString::fromUtf8(c.expected));
    }
}

TEST_F(EntryWindowsTest, PostedEntryOpensReadOnlyAndUnpostedEditable)
{
    const QStringList tripData{"DBEdit1", "EMC",      "DBEdit3", "EOPISTRASA", "DBEdit5", "EOPISCEL",
                               "DBEdit7", "DBEdit11", "DBEdit8", "DBEdit9",    "DBEdit10"};
    const QStringList costData{"DBEdit1", "EMC", "DBEdit3", "DBEdit4", "EOPISKOSZT", "DBEdit7", "DBEdit8"};
    struct Case {
        int month;
        void (TWEXF::*edit)();
        bool trips;
        const char* mc;
    };
    const Case cases[] = {
        {1, &TWEXF::ToolButton3Click, true, "01"},
        {4, &TWEXF::ToolButton3Click, true, "04"},
        {2, &TWEXF::ToolButton6Click, false, "02"},
        {4, &TWEXF::ToolButton6Click, false, "04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        selectMonth(c.month);
        (window.get()->*c.edit)();
        // Both windows share QDialog as a base, so one pointer serves either.
        QDialog* w = c.trips ? static_cast<QDialog*>(window->tripEntryWindow())
                             : static_cast<QDialog*>(window->costEntryWindow());
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->isModal());
        // January and February are posted, so their entries open read-only; April's are editable.
        const bool locked = c.month <= 2;
        for (const QString& name : c.trips ? tripData : costData)
            EXPECT_EQ(editor(w, name.toLatin1().constData())->isReadOnly(), locked) << name.toStdString();
        // Save and the calendar button stay enabled even on a read-only entry.
        EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("ZAPISZ"))->isEnabled());
        EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("SpeedButton7"))->isEnabled());
        // Only open months are offered, yet the entry's own month is shown.
        EXPECT_EQ(items(w, "EMC"), months(3));
        EXPECT_EQ(text(w, "EMC"), QString::fromLatin1(c.mc));
        w->close();
    }
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST_F(EntryWindowsTest, CalendarWritesTheDateEvenIntoAPostedTrip)
{
    // January's trip 7 is posted, so its date field is read-only.
    selectMonth(1);
    window->ToolButton3Click();
    TWEXF1* w = window->tripEntryWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(editor(w, "DBEdit3")->isReadOnly());
    WhenModal picker([](QDialog* p) {
        EXPECT_EQ(p->objectName(), QStringLiteral("DATAF"));
        // The picker shows the trip's date with dashes.
        EXPECT_EQ(text(p, "EDATA"), QStringLiteral("2019-01-10"));
        p->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("5"));
    });
    QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("SpeedButton7")), Qt::LeftButton);
    ASSERT_NE(picker.seen(), nullptr);
    EXPECT_EQ(text(w, "DBEdit3"), QStringLiteral("2019.01.15"));
    EXPECT_EQ(dane->TTRASA.field(QStringLiteral("DATA")).asString(), QStringLiteral("2019.01.15"));
    // The picked date is written into the record even though the field is read-only, which puts
    // the table into editing.
    EXPECT_TRUE(dane->TTRASA.editing());

    // No to the save question on closing.
    d.port.script({Answer::No});
    w->close();
    EXPECT_FALSE(w->isVisible());
    // The stored date is unchanged.
    EXPECT_EQ(stored(dane->NTRASA, 7, "DATA"), QStringLiteral("2019.01.10"));
}

TEST_F(EntryWindowsTest, MonthListsOfferTheVehiclesOpenMonths)
{
    window->ToolButton3Click();
    window->ToolButton6Click();
    ASSERT_NE(window->tripEntryWindow(), nullptr);
    ASSERT_NE(window->costEntryWindow(), nullptr);
    // Closed windows are kept, so their month lists can still be read.
    window->tripEntryWindow()->close();
    window->costEntryWindow()->close();
    for (QWidget* w :
         {static_cast<QWidget*>(window->tripEntryWindow()), static_cast<QWidget*>(window->costEntryWindow())})
        EXPECT_EQ(items(w, "EMC"), months(3));
    // With the second vehicle current, both kept windows offer all twelve months.
    dane->TAUTO.next(); // nothing posted for the second vehicle
    for (QWidget* w :
         {static_cast<QWidget*>(window->tripEntryWindow()), static_cast<QWidget*>(window->costEntryWindow())})
        EXPECT_EQ(items(w, "EMC"), months(1));
}

TEST_F(EntryWindowsTest, CopyOpensOnTheCopyAndDeleteAsksFirst)
{
    struct Case {
        void (TWEXF::*copy)();
        void (TWEXF::*remove)();
        Table TDANE::*view;
        const char* source;
        const char* lp;
        const char* date; // a trip keeps its date, a cost is dated today
        const char* valueBox;
        const char* value; // the source's
    };
    // A copy takes the next free number: trip 8 after January's 7, cost 5 after February's 4.
    const Case cases[] = {
        {&TWEXF::ToolButton14Click, &TWEXF::ToolButton10Click, &TDANE::TTRASA, "3", "8", "2019.04.02",
         "DBEdit10", "10,00"},
        {&TWEXF::ToolButton15Click, &TWEXF::ToolButton13Click, &TDANE::TKOSZTY, "2", "5", "2019.05.20",
         "DBEdit7", "80,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lp);
        Table& view = dane->*c.view;
        ASSERT_EQ(lps(view), QStringList{c.source});
        WhenModal modal([&](QDialog* w) {
            EXPECT_EQ(text(w, "DBEdit1"), QString::fromLatin1(c.lp));
            EXPECT_EQ(text(w, "DBEdit3"), QString::fromLatin1(c.date));
            EXPECT_EQ(text(w, "EMC"), QStringLiteral("04"));
            EXPECT_EQ(text(w, c.valueBox), QString::fromLatin1(c.value));
        });
        (window.get()->*c.copy)();
        ASSERT_NE(modal.seen(), nullptr);
        // The copy appears in April's view after its source.
        EXPECT_EQ(lps(view), (QStringList{c.source, c.lp}));

        // The copy is current: No keeps it, Yes deletes it.
        for (Answer a : {Answer::No, Answer::Yes}) {
            d.port.clear();
            d.port.script({a});
            (window.get()->*c.remove)();
            EXPECT_EQ(d.port.texts(), QStringList{"Czy Anulować zapis ?"});
            EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Warning);
        }
        // Only the source remains.
        EXPECT_EQ(lps(view), QStringList{c.source});
    }
}

TEST_F(EntryWindowsTest, NewCostIsTypedAndSaved)
{
    WhenModal modal([&](QDialog* w) {
        EXPECT_EQ(w, window->costEntryWindow());
        // The number follows February's cost 4.
        EXPECT_EQ(text(w, "DBEdit1"), QStringLiteral("5"));
        EXPECT_EQ(text(w, "DBEdit3"), QStringLiteral("2019.05.20"));
        EXPECT_EQ(text(w, "EMC"), QStringLiteral("04"));
        // The names were added as Paliwo, then Myjnia, yet the box lists them sorted.
        EXPECT_EQ(items(w, "EOPISKOSZT"), (QStringList{"Myjnia", "Paliwo"}));
        typeInto(editor(w, "DBEdit4"), QStringLiteral("FV 12/2019"));
        pickNext(w, "EOPISKOSZT");
        typeInto(editor(w, "DBEdit7"), QStringLiteral("123,4"));
        clickSave(w);
        EXPECT_FALSE(dane->TKOSZTY.editing());
    });
    window->ToolButton5Click();
    ASSERT_NE(modal.seen(), nullptr);
    EXPECT_TRUE(d.port.log().isEmpty());
    EXPECT_EQ(stored(dane->NKOSZTY, 5, "NUMER"), QStringLiteral("FV 12/2019"));
    EXPECT_EQ(stored(dane->NKOSZTY, 5, "OPIS1"), QStringLiteral("Myjnia"));
    // The typed 123,4 is stored with two decimals.
    EXPECT_EQ(stored(dane->NKOSZTY, 5, "WARTOSC"), QStringLiteral("123,40"));
    EXPECT_EQ(stored(dane->NKOSZTY, 5, "MC"), QStringLiteral("04"));
}

// An impossible date or a number beyond its bound typed in either window: the save is refused
// with a message naming it, everything typed stays on screen, nothing is stored, and the
// corrected entry goes in under the month of its date.
TEST_F(EntryWindowsTest, SaveRefusesAnImpossibleDateOrAmountAndKeepsWhatWasTyped)
{
    struct Case {
        void (TWEXF::*command)();
        Table TDANE::*second;
        int lp;
        const char* field;
        const char* typed;
        const char* shown;
        const char* says;
    };
    // Typed digits get the dots put in, so 20261345 shows as 2026.13.45; the amount shows as
    // 10000000,00.
    const Case cases[] = {
        {&TWEXF::ToolButton1Click, &TDANE::NTRASA, 8, "DBEdit3", "20261345", "2026.13.45", "Data „2026.13.45” jest niepoprawna."},
        {&TWEXF::ToolButton5Click, &TDANE::NKOSZTY, 5, "DBEdit3", "20190230", "2019.02.30", "Data „2019.02.30” jest niepoprawna."},
        {&TWEXF::ToolButton1Click, &TDANE::NTRASA, 8, "DBEdit8", "100000", "100000", "Wartość pola LKM poza dopuszczalnym zakresem"},
        {&TWEXF::ToolButton5Click, &TDANE::NKOSZTY, 5, "DBEdit7", "10000000", "10000000,00", "Wartość pola WARTOSC poza dopuszczalnym zakresem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        d.port.clear();
        WhenModal modal([&](QDialog* w) {
            // The remarks editor is picked by which one the window has.
            typeInto(editor(w, "DBEdit11") ? editor(w, "DBEdit11") : editor(w, "DBEdit8"), QStringLiteral("nocleg"));
            typeInto(editor(w, c.field), QString::fromLatin1(c.typed));
            clickSave(w);
            // Kilometres are named already as they are typed, and again by the save.
            ASSERT_GE(d.port.log().size(), 1);
            for (const auto& record : d.port.log()) {
                EXPECT_EQ(record.message.kind, MessageKind::Error);
                EXPECT_TRUE(record.message.text.startsWith(QString::fromUtf8(c.says))) << record.message.text.toStdString();
            }
            // Marks where the messages of the second save begin.
            const auto refusals = d.port.log().size();
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(text(w, c.field), QString::fromLatin1(c.shown));
            EXPECT_EQ(text(w, editor(w, "DBEdit11") ? "DBEdit11" : "DBEdit8"), QStringLiteral("nocleg"));
            // Nothing is stored under the number after the refusal.
            EXPECT_EQ(stored(dane->*c.second, c.lp, "LP"), QStringLiteral("<none>"));
            // Corrected, it is stored.
            typeInto(editor(w, "DBEdit3"), QStringLiteral("20190430"));
            // The number cases also replace the out-of-range value with 10.
            if (QByteArray(c.field) != "DBEdit3") typeInto(editor(w, c.field), QStringLiteral("10"));
            clickSave(w);
            // The date typed first meets the kilometres still out of bounds once more; nothing else
            // is said, and the corrected entry is stored (checked below).
            for (qsizetype i = refusals; i < d.port.log().size(); ++i)
                EXPECT_TRUE(d.port.texts()[i].startsWith(QString::fromUtf8(c.says))) << d.port.texts()[i].toStdString();
        });
        (window.get()->*c.command)();
        ASSERT_NE(modal.seen(), nullptr);
        EXPECT_EQ(stored(dane->*c.second, c.lp, "DATA"), QStringLiteral("2019.04.30"));
        EXPECT_EQ(stored(dane->*c.second, c.lp, "MC"), QStringLiteral("04"));
        EXPECT_EQ(stored(dane->*c.second, c.lp, "UWAGI1"), QStringLiteral("nocleg"));
        (dane->*c.second).refresh();
        ASSERT_TRUE((dane->*c.second).locate(QStringLiteral("LP"), qint64(c.lp), false));
        (dane->*c.second).remove();
    }
}

// The edit window stays open beside the main window: moving to another trip in the grid saves
// the one being edited under the same checks, and one they refuse keeps the grid on it.
TEST_F(EntryWindowsTest, MovingInTheGridDoesNotStoreARefusedEntry)
{
    selectMonth(13);
    auto* grid = window->findChild<DataGrid*>(QStringLiteral("DBTRASA"));
    Table& t = dane->TTRASA;
    // Trip 3 becomes the current record before its edit window opens.
    ASSERT_TRUE(t.locate(QStringLiteral("LP"), qint64(3), false));
    window->ToolButton3Click();
    QWidget* w = window->tripEntryWindow();
    ASSERT_TRUE(w && w->isVisible());
    // The impossible date is typed, so the table is editing.
    typeInto(editor(w, "DBEdit3"), QStringLiteral("20261345"));
    ASSERT_TRUE(t.editing());
    const int row = t.viewCurrentRow();
    // Any other row of the grid will do for the move.
    const int other = row == 0 ? 1 : 0;
    grid->setCurrentIndex(grid->model()->index(other, 0));
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_TRUE(d.port.texts()[0].startsWith(QStringLiteral("Data „2026.13.45” jest niepoprawna.")));
    EXPECT_TRUE(t.editing());
    // Both the table and the grid stay on the refused trip.
    EXPECT_EQ(t.viewCurrentRow(), row);
    EXPECT_EQ(grid->currentIndex().row(), row);
    EXPECT_EQ(text(w, "DBEdit3"), QStringLiteral("2026.13.45"));
    // The stored trip still has its April month.
    EXPECT_EQ(stored(dane->NTRASA, 3, "MC"), QStringLiteral("04"));
    // Corrected, the move saves it and goes on.
    typeInto(editor(w, "DBEdit3"), QStringLiteral("20190405"));
    grid->setCurrentIndex(grid->model()->index(other, 0));
    EXPECT_FALSE(t.editing());
    EXPECT_EQ(t.viewCurrentRow(), other);
    EXPECT_EQ(stored(dane->NTRASA, 3, "DATA"), QStringLiteral("2019.04.05"));
    // The corrected move reports nothing more.
    EXPECT_EQ(d.port.log().size(), 1);
    w->close();
}

// The same for a month chosen while the edit window holds a refused entry: the month stays, and
// the entry with it, until the date is corrected.
TEST_F(EntryWindowsTest, ChoosingAMonthDoesNotStoreARefusedEntry)
{
    selectMonth(13);
    Table& t = dane->TTRASA;
    ASSERT_TRUE(t.locate(QStringLiteral("LP"), qint64(3), false));
    window->ToolButton3Click();
    QWidget* w = window->tripEntryWindow();
    ASSERT_TRUE(w && w->isVisible());
    typeInto(editor(w, "DBEdit3"), QStringLiteral("20261345"));
    ASSERT_TRUE(t.editing());
    selectMonth(4);
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_TRUE(d.port.texts()[0].startsWith(QStringLiteral("Data „2026.13.45” jest niepoprawna.")));
    // The selected month stays 13 while the entry is refused.
    EXPECT_EQ(dane->context().state.WybranyMiesiac, QStringLiteral("13"));
    EXPECT_TRUE(t.editing());
    EXPECT_EQ(text(w, "DBEdit3"), QStringLiteral("2026.13.45"));
    EXPECT_EQ(stored(dane->NTRASA, 3, "MC"), QStringLiteral("04"));
    typeInto(editor(w, "DBEdit3"), QStringLiteral("20190405"));
    // After the correction the month change goes through and the trip is saved.
    selectMonth(4);
    EXPECT_EQ(dane->context().state.WybranyMiesiac, QStringLiteral("04"));
    EXPECT_FALSE(t.editing());
    EXPECT_EQ(stored(dane->NTRASA, 3, "DATA"), QStringLiteral("2019.04.05"));
    EXPECT_EQ(d.port.log().size(), 1);
    w->close();
}

TEST_F(EntryWindowsTest, NewEntryClosesTheOpenEditWindowFirst)
{
    // The edit window opens on April's trip 3.
    window->ToolButton3Click();
    TWEXF1* w = window->tripEntryWindow();
    ASSERT_TRUE(w && w->isVisible());
    typeInto(editor(w, "DBEdit11"), QStringLiteral("zmiana"));
    // Yes for the edited trip, No for the new one left as it came.
    d.port.script({Answer::Yes, Answer::No});
    WhenModal modal([&](QDialog* shown) {
        EXPECT_EQ(shown, w);
        EXPECT_EQ(text(shown, "DBEdit1"), QStringLiteral("8"));
    });
    window->ToolButton1Click();
    // The same window object is reused for the new entry.
    ASSERT_EQ(modal.seen(), w);
    EXPECT_EQ(d.port.texts(), (QStringList{"Czy zapisać zmiany ?", "Czy zapisać zmiany ?"}));
    // The edited trip was saved, and the new entry, answered No, was not stored.
    EXPECT_EQ(stored(dane->NTRASA, 3, "UWAGI1"), QStringLiteral("zmiana"));
    EXPECT_EQ(stored(dane->NTRASA, 8, "LP"), QStringLiteral("<none>"));
}

TEST_F(EntryWindowsTest, DictionaryOpenedFromTheBoxRefillsItsList)
{
    window->ToolButton3Click();
    TWEXF1* w = window->tripEntryWindow();
    ASSERT_NE(w, nullptr);
    // The dictionary opens modally; a route is added while it is open.
    WhenModal opened([&](QDialog* dict) {
        EXPECT_EQ(dict, window->routeDictionary());
        dictionary(dane->TOPISTRASA, {{"OPIS", "Rzeszów - Przemyśl"}});
    });
    doubleClick(editor(w, "EOPISTRASA"));
    ASSERT_NE(opened.seen(), nullptr);
    // On return the box is refilled, sorted, with the new route.
    EXPECT_EQ(items(w, "EOPISTRASA"),
              (QStringList{"Kraków - Tarnów", "Rzeszów - Przemyśl", "Tarnów - Rzeszów"}));
    EXPECT_EQ(text(w, "EOPISTRASA"), QStringLiteral("Trasa 3")); // the trip's own route stays shown
    w->close();
}

TEST_F(EntryWindowsTest, ToolbarMenusAndDoubleClicksRunTheCommands)
{
    enum class Effect { Modal, Shown, Question };
    struct Case {
        const char* action;
        bool trips;
        Effect effect;
        Answer closing; // the question the command brings, if any
    };
    const Case cases[] = {
        {"ToolButton1", true, Effect::Modal, Answer::No},
        {"Nowyzapis1", true, Effect::Modal, Answer::No},
        {"ToolButton5", false, Effect::Modal, Answer::No},
        {"Nowyzapis2", false, Effect::Modal, Answer::No},
        {"ToolButton14", true, Effect::Modal, Answer::None},
        {"Kopiujzapis1", true, Effect::Modal, Answer::None},
        {"ToolButton15", false, Effect::Modal, Answer::None},
        {"Kopiujzapis2", false, Effect::Modal, Answer::None},
        {"ToolButton3", true, Effect::Shown, Answer::None},
        {"Edytujzapis1", true, Effect::Shown, Answer::None},
        {"ToolButton6", false, Effect::Shown, Answer::None},
        {"Edytujzapis2", false, Effect::Shown, Answer::None},
        {"ToolButton10", true, Effect::Question, Answer::No},
        {"Anulujzapis1", true, Effect::Question, Answer::No},
        {"ToolButton13", false, Effect::Question, Answer::No},
        {"Anulujzapis2", false, Effect::Question, Answer::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        d.port.clear();
        // An answer is scripted only when the command is expected to ask something.
        if (c.closing != Answer::None) d.port.script({c.closing});
        QAction* a = window->action(QString::fromLatin1(c.action));
        ASSERT_NE(a, nullptr);
        // With no function it only closes a modal window if one comes; the object ends with the
        // iteration.
        WhenModal modal;
        a->trigger();
        QDialog* w = c.trips ? static_cast<QDialog*>(window->tripEntryWindow())
                             : static_cast<QDialog*>(window->costEntryWindow());
        switch (c.effect) {
        case Effect::Modal:
            EXPECT_EQ(modal.seen(), w);
            break;
        case Effect::Shown:
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            EXPECT_FALSE(w->isModal());
            w->close();
            break;
        case Effect::Question:
            EXPECT_EQ(d.port.texts(), QStringList{"Czy Anulować zapis ?"});
            break;
        }
        // Every scripted answer must have been used, so each command asked exactly the expected
        // questions.
        EXPECT_TRUE(d.port.scriptUsedUp());
    }

    struct Grid {
        const char* name;
        bool trips;
    };
    for (const Grid g : {Grid{"DBTRASA", true}, Grid{"DBKOSZTY", false}}) {
        SCOPED_TRACE(g.name);
        auto* grid = window->findChild<DataGrid*>(QString::fromLatin1(g.name));
        ASSERT_NE(grid, nullptr);
        // The double click lands on the centre of the grid's first row.
        const QRect row = grid->visualRect(grid->model()->index(0, 0));
        doubleClick(grid->viewport(), row.center());
        QDialog* w = g.trips ? static_cast<QDialog*>(window->tripEntryWindow())
                             : static_cast<QDialog*>(window->costEntryWindow());
        // Double clicking a row opens its edit window.
        EXPECT_TRUE(w->isVisible());
        w->close();
    }
}

TEST_F(EntryWindowsTest, RenumberingAndRateItemsWorkOnTheirOwnRegister)
{
    window->action(QStringLiteral("Przenumeruj1"))->trigger();
    // February, the last posted month, has no trips: numbering starts again at 1.
    EXPECT_EQ(lps(dane->TTRASA), QStringList{"1"});
    // Renumbering trips leaves the costs alone.
    EXPECT_EQ(lps(dane->TKOSZTY), QStringList{"2"});
    window->action(QStringLiteral("Przenumeruj2"))->trigger();
    EXPECT_EQ(lps(dane->TKOSZTY), QStringList{"5"}); // after February's 4
    EXPECT_EQ(lps(dane->TTRASA), QStringList{"1"});
    // Renumbering keeps the selected month.
    EXPECT_EQ(dane->context().state.WybranyMiesiac, QStringLiteral("04"));

    window->action(QStringLiteral("Aktualizacjastawekwewidencji1"))->trigger();
    EXPECT_EQ(stored(dane->NTRASA, 1, "STAWKA"), QStringLiteral("0,8358"));
    // The renumbered trip 1, formerly trip 3 with 20 km, gets the vehicle's rate: 20 × 0,8358 =
    // 16,716, stored as 16,72.
    EXPECT_EQ(stored(dane->NTRASA, 1, "WARTOSC"), QStringLiteral("16,72"));
    EXPECT_TRUE(d.port.log().isEmpty());
}
