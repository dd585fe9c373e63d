/*
 * Drives the register windows and the date picker with simulated keys and then checks what reached
 * the tables and the message port. Each fixture test starts from a data directory written with one
 * vehicle, which is then the current vehicle record. The port logs every message a window raises
 * and can be given answers in advance, so a test can both answer questions and count them. After
 * an edit, a test re-reads stored values with refresh or a fresh module rather than trusting the
 * edit buffer.
 */
#include "core/app/data_module.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"
#include "ui/registers/date_picker_window.h"
#include "ui/registers/dictionary_windows.h"
#include "ui/registers/rates_window.h"
#include "ui/registers/vehicles_window.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/db_edits.h"
#include "ui/widgets/record_navigator.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

// Types into an editor as a user would, then moves on.
void typeInto(QLineEdit* e, const QString& text)
{
    // Focus comes first so the clicks reach this editor; selectAll makes the typed text replace
    // the old value instead of being appended, and Return ends the edit so the window checks the
    // value.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

// Keys as the user types them into a window: each goes where the focus is at that moment (a grid
// opens its cell editor on the first key and the rest go there).
void typeKeys(QWidget* window, const QString& keys)
{
    // The focus widget is looked up for every character because the first key can move the focus
    // into a grid's cell editor.
    for (const QChar c : keys)
        QTest::keyClick(window->focusWidget(), c.toLatin1());
}

// Sends one key to whatever has the focus and then lets queued events run.
void key(QWidget* window, Qt::Key k)
{
    QTest::keyClick(window->focusWidget(), k);
    // Enter hands a grid cell's text over from the event loop.
    QApplication::processEvents();
}

// Each test gets a data directory of its own, so rows added by one test are not seen by another.
class RegisterWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plate "WA 1" and capacity 1600 are the values the tests below expect to survive
        // refused or discarded edits.
        YearWriter(d.path()).vehicle(QStringLiteral("WA 1"), 1600);
        dane = &d.dane();
        dane->TAUTO.first();
    }
    DataDir d;
    TDANE* dane = nullptr;
};

} // namespace

// Answer No discards the typed plate and keeps "WA 1"; Yes stores "KR 77". Either way exactly one
// warning is shown and editing ends.
TEST_F(RegisterWindows, VehicleWindowAsksBeforeClosingWithChanges)
{
    struct Case {
        Answer answer;
        const char* expected;
    };
    for (const Case c : {Case{Answer::No, "WA 1"}, Case{Answer::Yes, "KR 77"}}) {
        TWEXF4 w(dane->context());
        w.show();
        typeInto(w.findChild<QLineEdit*>(QStringLiteral("DBEdit7")), QStringLiteral("KR 77"));
        ASSERT_TRUE(dane->TAUTO.editing());
        // The log is cleared so that only the closing question is counted; the scripted answer is
        // the reply the port gives to it.
        d.port.clear();
        d.port.script({c.answer});
        w.close();
        ASSERT_EQ(d.port.log().size(), 1);
        EXPECT_EQ(d.port.log()[0].message.text, QStringLiteral("Czy zapisać zmiany ?"));
        EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Warning);
        EXPECT_FALSE(dane->TAUTO.editing());
        // refresh makes the check read the stored plate rather than the edit buffer.
        dane->TAUTO.refresh();
        EXPECT_EQ(dane->TAUTO.field(QStringLiteral("PNR")).asString(), QString::fromLatin1(c.expected));
    }
}

// Letters typed into the capacity editor give an error that names POJ, leave both the field and
// the editor at 1600, and a later save stores nothing new.
TEST_F(RegisterWindows, CapacityThatIsNoNumberIsRefused)
{
    TWEXF4 w(dane->context());
    w.show();
    auto* poj = w.findChild<QLineEdit*>(QStringLiteral("DBEdit8"));
    typeInto(poj, QStringLiteral("abc"));
    // Other messages may come first, so only the last one is checked.
    ASSERT_GE(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log().last().message.kind, MessageKind::Error);
    EXPECT_TRUE(d.port.log().last().message.text.contains(QStringLiteral("POJ")));
    EXPECT_EQ(dane->TAUTO.field(QStringLiteral("POJ")).asInt(), 1600);
    EXPECT_EQ(poj->text(), QStringLiteral("1600"));
    w.ZAPISZClick();
    dane->TAUTO.refresh();
    EXPECT_EQ(dane->TAUTO.field(QStringLiteral("POJ")).asInt(), 1600);
}

TEST_F(RegisterWindows, RatesAndDictionariesAreSavedOnClosing)
{
    {
        TWEXF5 w(dane->context());
        w.show();
        dane->TSTAWKA.append();
        dane->TSTAWKA.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2025.01.01"));
        dane->TSTAWKA.field(QStringLiteral("STAWKA2")).setDouble(1.2);
        w.close();
        EXPECT_FALSE(dane->TSTAWKA.editing());
        EXPECT_TRUE(d.port.log().isEmpty());
    }
    // Counts the calls the dictionary window makes to onClosed; exactly one is expected after its
    // close.
    int refills = 0;
    {
        TWEXF6 w(dane->context());
        w.onClosed = [&] { ++refills; };
        w.show();
        dane->TOPISTRASA.append();
        dane->TOPISTRASA.field(QStringLiteral("OPIS")).setAsString(QStringLiteral("Kraków - Tarnów"));
        dane->TOPISTRASA.field(QStringLiteral("LKM")).setDouble(84);
        w.close();
    }
    EXPECT_EQ(refills, 1);
    // Read back by the program's own cursors after a restart of the module.
    TDANE& again = d.dane();
    // The row appended above is one of the three counted after the module is opened again.
    EXPECT_EQ(again.TSTAWKA.recordCount(), 3);
    // The lowercase search text finds the row stored as "Kraków - Tarnów", so a true third
    // argument lets the case differ.
    EXPECT_TRUE(again.TOPISTRASA.locate(QStringLiteral("OPIS"), QStringLiteral("kraków - tarnów"), true));
    EXPECT_EQ(again.TOPISTRASA.field(QStringLiteral("LKM")).asDouble(), 84.0);
}

TEST_F(RegisterWindows, RatesGridTakesOnlyARealDateAndOneRowADay)
{
    TWEXF5 w(dane->context());
    w.show();
    Table& t = dane->TSTAWKA;
    // The row count before this test adds anything, used as the base for every count check below.
    const int official = t.recordCount();
    auto* grid = w.findChild<DataGrid*>(QStringLiteral("XDBGrid1"));
    grid->setFocus();
    auto rateOn = [&](const char* date, const char* field) {
        Table& s = dane->TSTAWKA;
        return s.locate(QStringLiteral("DATA"), QString::fromLatin1(date), false)
                   ? s.field(QString::fromLatin1(field)).asString()
                   : QStringLiteral("<none>");
    };

    // A new row typed straight away: date, Tab, both rates, Enter.
    key(&w, Qt::Key_Insert);
    ASSERT_EQ(t.state(), Table::State::Insert);
    // Eight digits with no separators are stored as the date "2026.12.10", and the comma rates
    // read back as "0,95" and "1,25".
    typeKeys(&w, QStringLiteral("20261210"));
    key(&w, Qt::Key_Tab);
    typeKeys(&w, QStringLiteral("0,95"));
    key(&w, Qt::Key_Tab);
    typeKeys(&w, QStringLiteral("1,25"));
    key(&w, Qt::Key_Return);
    w.ZAPISZClick();
    // On failure, the joined message texts are printed to show what went wrong.
    EXPECT_TRUE(d.port.log().isEmpty()) << d.port.texts().join(u'|').toStdString();
    EXPECT_EQ(t.recordCount(), official + 1);
    EXPECT_EQ(rateOn("2026.12.10", "STAWKA1"), QStringLiteral("0,95"));
    EXPECT_EQ(rateOn("2026.12.10", "STAWKA2"), QStringLiteral("1,25"));

    struct Case {
        const char* typed;
        const char* says;
    };
    // The first entry is a rate typed where the date goes, the second has month 13 and day 45, and
    // the third repeats the date inserted above.
    const Case refused[] = {
        {"0,95", "Data „095..” jest niepoprawna."},          // a rate typed into the date
        {"20261345", "Data „2026.13.45” jest niepoprawna."},  // no such day
        {"20261210", "Stawki od dnia 2026.12.10 już są w tabeli."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        d.port.clear();
        grid->setFocus();
        key(&w, Qt::Key_Insert);
        typeKeys(&w, QString::fromLatin1(c.typed));
        auto* editor = qobject_cast<QLineEdit*>(w.focusWidget());
        ASSERT_NE(editor, nullptr);
        // The editor's text is kept as shown, so the check after the refusal compares with exactly
        // that.
        const QString typed = editor->text();
        // Tab tries to leave the date column, and that is where the date is checked.
        key(&w, Qt::Key_Tab);
        ASSERT_EQ(d.port.log().size(), 1);
        EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
        EXPECT_TRUE(d.port.texts()[0].startsWith(QString::fromUtf8(c.says))) << d.port.texts()[0].toStdString();
        // The editor stays on the date with what was typed, to be corrected.
        EXPECT_EQ(w.focusWidget(), editor);
        EXPECT_EQ(editor->text(), typed);
        EXPECT_EQ(grid->currentIndex().column(), 0);
        EXPECT_EQ(t.state(), Table::State::Insert);
        // After two Escapes the refused row is dropped and the table leaves editing, ready for the
        // next case.
        key(&w, Qt::Key_Escape);
        key(&w, Qt::Key_Escape);
        EXPECT_FALSE(t.editing());
    }
    // None of the refused rows was added.
    EXPECT_EQ(t.recordCount(), official + 1);
    EXPECT_EQ(rateOn("2026.12.10", "STAWKA1"), QStringLiteral("0,95"));

    // A row that reaches the window's save or its closing with a date taken: the message names
    // the date, the row stays as typed and the window open.
    for (const bool closing : {false, true}) {
        d.port.clear();
        // The row is inserted on the table directly, so it skips the grid's check and meets the
        // one done on save or close.
        t.insert();
        t.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2026.12.10"));
        t.field(QStringLiteral("STAWKA1")).setAsString(QStringLiteral("2"));
        if (closing)
            w.close();
        else
            w.ZAPISZClick();
        ASSERT_EQ(d.port.log().size(), 1);
        EXPECT_TRUE(d.port.texts()[0].startsWith(QStringLiteral("Stawki od dnia 2026.12.10 już są w tabeli.")));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(t.state(), Table::State::Insert);
        EXPECT_EQ(t.field(QStringLiteral("STAWKA1")).asString(), QStringLiteral("2"));
        // Corrected, it goes in.
        t.field(QStringLiteral("DATA")).setAsString(closing ? QStringLiteral("2026.12.12") : QStringLiteral("2026.12.11"));
        if (closing)
            w.close();
        else
            w.ZAPISZClick();
        EXPECT_FALSE(t.editing());
        // The corrected save adds no message, so the log still holds only the refusal.
        EXPECT_EQ(d.port.log().size(), 1);
    }
    // The successful close in the last pass is what hides the window.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(t.recordCount(), official + 3);
}

// The grids of the dictionaries take no more than their fields hold, as the entry windows do.
TEST_F(RegisterWindows, DictionaryGridsLimitTypingToTheFieldsSize)
{
    // Which window to open, which grid column to type into, and the most characters that column
    // takes.
    struct Case {
        int window;
        int column;
        int size;
    };
    for (const Case c : {Case{6, 0, 50}, Case{6, 1, 30}, Case{7, 0, 30}, Case{8, 0, 50}}) {
        // Shows window and column together in a failure, e.g. window 6 column 1 is traced as 61.
        SCOPED_TRACE(c.window * 10 + c.column);
        std::unique_ptr<DictionaryWindow> w;
        if (c.window == 6) w = std::make_unique<TWEXF6>(dane->context());
        if (c.window == 7) w = std::make_unique<TWEXF7>(dane->context());
        if (c.window == 8) w = std::make_unique<TWEXF8>(dane->context());
        w->show();
        auto* grid = w->findChild<DataGrid*>(QStringLiteral("DBGrid1"));
        grid->setFocus();
        key(w.get(), Qt::Key_Insert);
        // Moves to the wanted column of the row the Insert key just added.
        grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), c.column));
        // Ten characters too many are typed; e.g. 60 typed into a 50-character column leave 50 in
        // the editor.
        typeKeys(w.get(), QString(c.size + 10, u'x'));
        auto* editor = qobject_cast<QLineEdit*>(w->focusWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QString(c.size, u'x'));
        key(w.get(), Qt::Key_Return);
        // After Return the model holds the cut-down text, not the text that was typed.
        EXPECT_EQ(grid->model()->index(grid->currentIndex().row(), c.column).data().toString(), QString(c.size, u'x'));
        // Escape leaves the row without saving it before the window is destroyed.
        key(w.get(), Qt::Key_Escape);
    }
}

TEST(DatePickerWindow, PicksDatePlusDays)
{
    dromak::testing::ScriptedMessagePort port;
    TDATAF picker(port);
    picker.WybranaData = QDate(2019, 2, 25);
    picker.show();
    auto* days = picker.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* result = picker.findChild<QLineEdit*>(QStringLiteral("EDATA"));
    // The result shows the picked date in year-month-day form before any days are entered.
    EXPECT_EQ(result->text(), QStringLiteral("2019-02-25"));
    days->setText(QStringLiteral("5"));
    // 2019 is not a leap year, so 25 February plus 5 days gives 26, 27, 28, 1 March, 2 March.
    EXPECT_EQ(result->text(), QStringLiteral("2019-03-02"));
    days->setText(QStringLiteral("x"));
    // A day count that is no number leaves the picked date unchanged.
    EXPECT_EQ(result->text(), QStringLiteral("2019-02-25"));
    days->setText(QStringLiteral("5"));
    picker.close();
    // Closing takes the date shown in the result into WybranaData.
    EXPECT_EQ(picker.WybranaData, QDate(2019, 3, 2));
    EXPECT_TRUE(port.log().isEmpty());

    // A text that is no date keeps the picked date and says why.
    picker.show();
    days->clear();
    // 30 February does not exist, so closing keeps the earlier date and logs one error.
    result->setText(QStringLiteral("2019-02-30"));
    picker.close();
    EXPECT_FALSE(picker.lastPickValid());
    EXPECT_EQ(picker.WybranaData, QDate(2019, 3, 2));
    ASSERT_EQ(port.log().size(), 1);
    EXPECT_EQ(port.log()[0].message.kind, MessageKind::Error);
}
