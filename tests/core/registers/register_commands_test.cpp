/*
 * Drives the trip and cost register commands (new, save, close, copy, delete, lock and calendar
 * date) through the data module of a prepared year, and checks what they leave in the tables and
 * what they tell the user through the test port. Every test starts from SetUp: a year written
 * straight to files, the data module opened on it, and March selected through zastosujFiltr.
 * TTRASA and TKOSZTY are the filtered views of the windows, and NTRASA is the second cursor, used
 * to see what was really stored. Answers to questions are scripted on d.port before the command
 * that asks them.
 */
#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "core/registers/register_commands.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

const QString kLP = QStringLiteral("LP");

// One vehicle of 1600 cm3 with January and February posted; today is 5 May 2019.
class Registers : public ::testing::Test {
protected:
    // Trips are numbered 1 in January, 7 in February and 3 in March; the March trip is 100 km at
    // 0.5214. The March cost is number 4, worth 150. A new trip therefore takes 8 and a new cost
    // takes 5.
    void SetUp() override
    {
        YearWriter w(d.path());
        gauto = w.vehicle(QStringLiteral("WA 1"), 1600, {1, 2});
        w.trip(gauto, 1, QStringLiteral("01"), QStringLiteral("2019.01.10"));
        w.trip(gauto, 7, QStringLiteral("02"), QStringLiteral("2019.02.10"));
        w.trip(gauto, 3, QStringLiteral("03"), QStringLiteral("2019.03.10"), 100, 0.5214);
        w.cost(gauto, 4, QStringLiteral("03"), QStringLiteral("2019.03.11"), 150);
        dane = &d.dane();
        select(QStringLiteral("03"));
    }
    // A newly chosen month shows in the views only once zastosujFiltr reapplies the filter.
    void select(const QString& month)
    {
        dane->context().state.WybranyMiesiac = month;
        miesiace::zastosujFiltr(*dane);
    }
    QString f(Table& t, const char* field) { return t.field(QString::fromLatin1(field)).asString(); }
    SessionState& state() { return dane->context().state; }

    DataDir d{QDate(2019, 5, 5)};
    qint64 gauto = 0;
    TDANE* dane = nullptr;
};

} // namespace

TEST_F(Registers, TripRulesFollowDateKilometresAndRoute)
{
    Table& t = dane->TTRASA;
    // A route description row. Typing its text into a trip's OPIS1 is expected to fill the purpose
    // and the kilometres.
    dane->TOPISTRASA.append();
    dane->TOPISTRASA.field(QStringLiteral("OPIS")).setAsString(QStringLiteral("Łódź - Płock"));
    dane->TOPISTRASA.field(QStringLiteral("CEL")).setAsString(QStringLiteral("Dostawa"));
    dane->TOPISTRASA.field(QStringLiteral("LKM")).setDouble(12.5);
    dane->TOPISTRASA.post();

    t.edit();
    // The date sets the posting month and the rate in force, and the value is worked out again
    // from the 100 km the entry already has: 100 × 0.8358 = 83.58.
    t.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2019.04.30"));
    EXPECT_EQ(f(t, "MC"), QStringLiteral("04"));
    EXPECT_EQ(t.field(QStringLiteral("STAWKA")).asDouble(), 0.8358);
    EXPECT_EQ(t.field(QStringLiteral("WARTOSC")).asDouble(), 83.58);  // 100 km kept

    // The description matches whatever the letter case and brings CEL1 and LKM 12.5; 12.5 × 0.8358
    // = 10.4475, kept as 10.45.
    t.field(QStringLiteral("OPIS1")).setAsString(QStringLiteral("łódź - PŁOCK"));
    EXPECT_EQ(f(t, "CEL1"), QStringLiteral("Dostawa"));
    EXPECT_EQ(t.field(QStringLiteral("WARTOSC")).asDouble(), 10.45);  // 12.5 x 0.8358

    // Only the whole description matches, so its start alone brings nothing and the kilometres
    // stay.
    t.field(QStringLiteral("OPIS1")).setAsString(QStringLiteral("łódź"));  // no prefix match
    EXPECT_EQ(t.field(QStringLiteral("LKM")).asDouble(), 12.5);
    t.field(QStringLiteral("WARTOSC")).setDouble(99);  // typed value stays ...
    EXPECT_EQ(t.field(QStringLiteral("WARTOSC")).asDouble(), 99);
    t.field(QStringLiteral("LKM")).clear();  // ... until kilometres change
    EXPECT_EQ(t.field(QStringLiteral("WARTOSC")).asDouble(), 0);
    // From 2023 on, the rate table gives 1.15 for this capacity.
    t.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2023.02.01"));
    EXPECT_EQ(t.field(QStringLiteral("STAWKA")).asDouble(), 1.15);
    // Text that is not a date leaves the month as the two characters at the month's place in
    // yyyy.MM.dd, which for 19-03-05 is "-0".
    t.field(QStringLiteral("DATA")).setAsString(QStringLiteral("19-03-05"));  // no date: month as typed
    EXPECT_EQ(f(t, "MC"), QStringLiteral("-0"));
    t.cancel();

    Table& c = dane->TKOSZTY;
    c.edit();
    // A cost's date also moves its month, but the cost's value stays 150.
    c.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2019.06.01"));
    EXPECT_EQ(f(c, "MC"), QStringLiteral("06"));
    EXPECT_EQ(c.field(QStringLiteral("WARTOSC")).asDouble(), 150);
    c.cancel();
}

// Kilometres typed beyond the bounds are named as such at once, not as a value that cannot be
// stored.
TEST_F(Registers, KilometresOutOfBoundsAreNamedWhenTyped)
{
    Table& t = dane->TTRASA;
    t.edit();
    // Each value is refused by the field itself, with a StoreError naming LKM, before any save.
    for (const char* km : {"1e308", "100000", "-1"}) {
        try {
            t.field(QStringLiteral("LKM")).setAsString(QString::fromLatin1(km));
            ADD_FAILURE() << km << " taken";
        } catch (const StoreError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Wartość pola LKM poza dopuszczalnym zakresem")))
                << km << ": " << e.message().toStdString();
        }
    }
    // The upper bound is accepted and priced at the March trip's own rate: 99 999 × 0.5214 = 52
    // 139.4786, kept as 52 139.48.
    t.field(QStringLiteral("LKM")).setAsString(QStringLiteral("99999"));
    EXPECT_DOUBLE_EQ(t.field(QStringLiteral("WARTOSC")).asDouble(), 52139.48);  // 99 999 x 0,5214
    t.cancel();
}

// An entry left in editing with an impossible date is not written by a move of its cursor either
// (a month or vehicle chosen while its window is open): the move is refused and the entry stays.
TEST_F(Registers, AMoveDoesNotWriteAnEntryTheSaveWouldRefuse)
{
    Table& t = dane->TTRASA;
    t.edit();
    // An impossible date still sets MC from its text, here 13.
    t.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2026.13.45"));
    EXPECT_EQ(f(t, "MC"), QStringLiteral("13"));
    try {
        // Choosing another month moves the cursor, which would post the entry; the save's date
        // check throws instead.
        select(QStringLiteral("04"));
        ADD_FAILURE() << "the entry was written by the move";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Data „2026.13.45” jest niepoprawna."))) << e.message().toStdString();
    }
    EXPECT_TRUE(t.editing());
    EXPECT_EQ(f(t, "DATA"), QStringLiteral("2026.13.45"));
    // The second cursor still shows trip 3 with its stored date, so nothing was written.
    dane->NTRASA.refresh();
    ASSERT_TRUE(dane->NTRASA.locate(kLP, qint64(3), false));
    EXPECT_EQ(f(dane->NTRASA, "DATA"), QStringLiteral("2019.03.10"));
    // Corrected, the same move writes it.
    t.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2019.03.31"));
    select(QStringLiteral("04"));
    EXPECT_FALSE(t.editing());
    dane->NTRASA.refresh();
    ASSERT_TRUE(dane->NTRASA.locate(kLP, qint64(3), false));
    EXPECT_EQ(f(dane->NTRASA, "DATA"), QStringLiteral("2019.03.31"));
}

TEST_F(Registers, NewEntryContinuesTheVehiclesNumbers)
{
    // Both registers follow the same path, and each continues the vehicle's highest number in that
    // register.
    for (const Rejestr r : {Rejestr::Trasy, Rejestr::Koszty}) {
        Table& view = rejestr::widok(*dane, r);
        ASSERT_TRUE(rejestr::nowy(*dane, r));
        EXPECT_EQ(view.state(), Table::State::Insert);
        EXPECT_EQ(view.field(kLP).asInt(), r == Rejestr::Trasy ? 8 : 5);
        // The date is the day DataDir was given as today.
        EXPECT_EQ(f(view, "DATA"), QStringLiteral("2019.05.05"));
        EXPECT_EQ(f(view, "MC"), QStringLiteral("03"));  // the selected month, not May
        if (r == Rejestr::Trasy) {
            EXPECT_EQ(view.field(QStringLiteral("STAWKA")).asDouble(), 0.8358);
        }
        // Saved under the March filter, the entry joins the one already shown, making two.
        EXPECT_TRUE(rejestr::zapisz(*dane, r));
        EXPECT_EQ(view.recordCount(), 2);
    }
    // None of the steps logged a message or a question.
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST_F(Registers, NewEntryRefused)
{
    struct Case {
        const char* month;
        bool noVehicle;
        int messages;
    };
    // In the posted February, and under 13, which shows every month, the command refuses silently.
    // With the vehicle table in insert there is no vehicle number, and one error of two lines is
    // shown.
    for (const Case c : {Case{"02", false, 0}, Case{"13", false, 0}, Case{"03", true, 1}}) {
        // Messages are cleared so each case counts only its own.
        d.port.clear();
        if (c.noVehicle) {
            dane->TAUTO.insert();  // a vehicle being added has no number yet
        }
        select(QString::fromLatin1(c.month));
        EXPECT_FALSE(rejestr::nowy(*dane, Rejestr::Trasy)) << c.month;
        EXPECT_NE(dane->TTRASA.state(), Table::State::Insert);
        ASSERT_EQ(d.port.log().size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
            EXPECT_EQ(d.port.log()[0].message.text.count(u'\n'), 1);
        }
    }
}

TEST_F(Registers, DuplicateNumberKeepsTheEntryInEditing)
{
    ASSERT_TRUE(rejestr::nowy(*dane, Rejestr::Trasy));
    Table& t = dane->TTRASA;
    t.field(kLP).setInt(7);  // February's entry holds it
    t.field(QStringLiteral("OPIS1")).setAsString(QStringLiteral("Moja trasa"));
    // The number clashes with another month's entry. The save shows one message and one beep, and
    // the entry stays in insert with its typed text.
    EXPECT_FALSE(rejestr::zapisz(*dane, Rejestr::Trasy));
    EXPECT_EQ(t.state(), Table::State::Insert);
    EXPECT_EQ(f(t, "OPIS1"), QStringLiteral("Moja trasa"));
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.text, QStringLiteral("Wpis o danym numerze już istnieje, wprowadź inny numer wpisu."));
    EXPECT_EQ(d.port.beeps(), 1);

    // Closing: Yes tries again and keeps the window open while the number clashes; No drops it.
    d.port.script({Answer::Yes, Answer::No});
    EXPECT_FALSE(rejestr::zamknij(*dane, Rejestr::Trasy));
    EXPECT_TRUE(rejestr::zamknij(*dane, Rejestr::Trasy));
    EXPECT_EQ(t.state(), Table::State::Browse);
    // Still three trips, as in SetUp: the clashing entry was never stored.
    dane->NTRASA.refresh();
    EXPECT_EQ(dane->NTRASA.recordCount(), 3);
}

// What an entry window types is stored only as a day of the calendar, a posting month 01 to 12
// and numbers within their bounds; a refused entry stays in editing with all it holds.
TEST_F(Registers, SaveRefusesImpossibleDatesMonthsAndAmounts)
{
    struct Case {
        Rejestr r;
        const char* field;
        const char* text;
        const char* says;
    };
    // Each case types one bad value into a fresh new entry. A trip's LKM and STAWKA throw as they
    // are typed; the other values fail only at the save. The month must be two digits from 01 to
    // 12, so "4" is refused, and "-0,01" is read with a decimal comma and then fails the bounds.
    const Case cases[] = {
        {Rejestr::Trasy, "DATA", "2026.13.45", "Data „2026.13.45” jest niepoprawna."},
        {Rejestr::Koszty, "DATA", "2019.02.29", "Data „2019.02.29” jest niepoprawna."},
        {Rejestr::Trasy, "DATA", "", "Brak daty wpisu."},
        {Rejestr::Trasy, "MC", "13", "Miesiąc księgowania „13” jest niepoprawny."},
        {Rejestr::Koszty, "MC", "00", "Miesiąc księgowania „00” jest niepoprawny."},
        {Rejestr::Koszty, "MC", "4", "Miesiąc księgowania „4” jest niepoprawny."},
        {Rejestr::Trasy, "LKM", "100000", "Wartość pola LKM poza dopuszczalnym zakresem"},
        {Rejestr::Trasy, "LKM", "-1", "Wartość pola LKM poza dopuszczalnym zakresem"},
        {Rejestr::Trasy, "STAWKA", "10000000", "Wartość pola STAWKA poza dopuszczalnym zakresem"},
        {Rejestr::Koszty, "WARTOSC", "10000000", "Wartość pola WARTOSC poza dopuszczalnym zakresem"},
        {Rejestr::Koszty, "WARTOSC", "-0,01", "Wartość pola WARTOSC poza dopuszczalnym zakresem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        d.port.clear();
        Table& view = rejestr::widok(*dane, c.r);
        ASSERT_TRUE(rejestr::nowy(*dane, c.r));
        // The number is kept to show afterwards that the second cursor has no row with it.
        const qint64 lp = view.field(kLP).asInt();
        // A remark typed first must survive every refusal.
        view.field(QStringLiteral("UWAGI1")).setAsString(QStringLiteral("nocleg"));
        try {
            // The field may refuse the text itself; either way the save below must refuse.
            view.field(QString::fromLatin1(c.field)).setAsString(QString::fromUtf8(c.text));
        } catch (const StoreError& e) {
            // A trip's kilometres and rate are named as soon as they are typed; the save refuses
            // them all the same.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.says))) << e.message().toStdString();
        }
        EXPECT_FALSE(rejestr::zapisz(*dane, c.r));
        ASSERT_EQ(d.port.log().size(), 1);
        EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
        EXPECT_TRUE(d.port.log()[0].message.text.startsWith(QString::fromUtf8(c.says)))
            << d.port.log()[0].message.text.toStdString();
        EXPECT_EQ(view.state(), Table::State::Insert);
        EXPECT_EQ(f(view, "UWAGI1"), QStringLiteral("nocleg"));
        Table& second = rejestr::drugi(*dane, c.r);
        // drugi gives the register's second cursor, refreshed to read what is stored.
        second.refresh();
        EXPECT_FALSE(second.locate(kLP, lp, false));
        // Closing and answering Yes keeps it too; the next new entry does not store it either.
        d.port.script({Answer::Yes});
        // Yes makes the close try the save, which fails, so the window stays open. nowy also
        // refuses while the bad entry is pending.
        EXPECT_FALSE(rejestr::zamknij(*dane, c.r));
        EXPECT_FALSE(rejestr::nowy(*dane, c.r));
        EXPECT_EQ(view.state(), Table::State::Insert);
        // Cancelling drops the entry so the next case starts from the browse state.
        view.cancel();
    }
    // The bounds themselves are fine, and the corrected date goes in.
    ASSERT_TRUE(rejestr::nowy(*dane, Rejestr::Trasy));
    Table& t = dane->TTRASA;
    t.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2026.13.45"));
    EXPECT_FALSE(rejestr::zapisz(*dane, Rejestr::Trasy));
    // The refused date can be corrected in the same entry, and the month follows the corrected
    // date to 12.
    t.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2019.12.31"));
    t.field(QStringLiteral("LKM")).setAsString(QStringLiteral("99999"));
    const qint64 lp = t.field(kLP).asInt();
    EXPECT_TRUE(rejestr::zapisz(*dane, Rejestr::Trasy));
    dane->NTRASA.refresh();
    ASSERT_TRUE(dane->NTRASA.locate(kLP, lp, false));
    EXPECT_EQ(f(dane->NTRASA, "MC"), QStringLiteral("12"));
    EXPECT_EQ(f(dane->NTRASA, "DATA"), QStringLiteral("2019.12.31"));
}

TEST_F(Registers, CopyOfATripKeepsItsDateRateAndValue)
{
    Table& t = dane->TTRASA;
    // The copy of the current trip, number 3 in March, takes the next number and keeps the date,
    // rate, kilometres and value: 100 × 0.5214 = 52.14.
    ASSERT_TRUE(rejestr::kopiuj(*dane, Rejestr::Trasy));
    EXPECT_EQ(t.field(kLP).asInt(), 8);
    EXPECT_EQ(f(t, "MC"), QStringLiteral("03"));
    EXPECT_EQ(f(t, "DATA"), QStringLiteral("2019.03.10"));
    EXPECT_EQ(t.field(QStringLiteral("STAWKA")).asDouble(), 0.5214);
    EXPECT_EQ(t.field(QStringLiteral("WARTOSC")).asDouble(), 52.14);
    EXPECT_EQ(t.field(QStringLiteral("LKM")).asDouble(), 100);

    // From a posted month, and under "Wszystkie", the copy goes to the first unposted month.
    for (const char* month : {"02", "13"}) {
        // In the posted February and under 13 the copy lands in March, the first unposted month.
        // kopiuj returns true only where the view shows the copy, which is under 13.
        select(QString::fromLatin1(month));
        t.first();
        const bool shown = rejestr::kopiuj(*dane, Rejestr::Trasy);
        EXPECT_EQ(shown, QString::fromLatin1(month) == u"13") << month;
        dane->NTRASA.refresh();
        dane->NTRASA.last();
        EXPECT_EQ(dane->NTRASA.field(QStringLiteral("MC")).asString(), QStringLiteral("03")) << month;
    }
}

TEST_F(Registers, CopyOfACostTakesToday)
{
    Table& c = dane->TKOSZTY;
    // A copied cost takes today's date but keeps its value and description, and goes into the
    // selected March.
    ASSERT_TRUE(rejestr::kopiuj(*dane, Rejestr::Koszty));
    EXPECT_EQ(c.field(kLP).asInt(), 5);
    EXPECT_EQ(f(c, "DATA"), QStringLiteral("2019.05.05"));
    EXPECT_EQ(f(c, "MC"), QStringLiteral("03"));
    EXPECT_EQ(c.field(QStringLiteral("WARTOSC")).asDouble(), 150);
    EXPECT_EQ(f(c, "OPIS1"), QStringLiteral("Wydatek 4"));
}

TEST_F(Registers, CopyRefusedWhenEveryMonthIsPosted)
{
    // Posting every month is set straight in the session state: the last posted month and the
    // colour of each month.
    state().OstatniZaksiegowany = 12;
    for (int m = 1; m <= 12; ++m) state().KolorMiesiaca[size_t(m)] = MonthColour::MoneyGreen;
    select(QStringLiteral("13"));
    // With no open month left, the copy is refused with one warning and nothing is written.
    EXPECT_FALSE(rejestr::kopiuj(*dane, Rejestr::Trasy));
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Warning);
    dane->NTRASA.refresh();
    EXPECT_EQ(dane->NTRASA.recordCount(), 3);
}

TEST_F(Registers, DeleteAsksUnlessTheMonthIsPosted)
{
    // Answers in order: No to the first delete, Yes to the second, and Yes to the question asked
    // on the then empty view.
    d.port.script({Answer::No, Answer::Yes, Answer::Yes});
    rejestr::kasuj(*dane, Rejestr::Trasy);
    EXPECT_EQ(dane->TTRASA.recordCount(), 1);
    rejestr::kasuj(*dane, Rejestr::Trasy);
    EXPECT_EQ(dane->TTRASA.recordCount(), 0);
    // The question is the first message logged.
    EXPECT_EQ(d.port.log()[0].message.text, QStringLiteral("Czy Anulować zapis ?"));
    rejestr::kasuj(*dane, Rejestr::Trasy);  // empty: nothing happens after the question
    select(QStringLiteral("02"));
    // In a posted month the delete neither asks nor removes anything.
    rejestr::kasuj(*dane, Rejestr::Trasy);  // posted: no question
    EXPECT_EQ(dane->TTRASA.recordCount(), 1);
    select(QStringLiteral("13"));
    dane->TTRASA.first();
    d.port.script({Answer::Yes});
    rejestr::kasuj(*dane, Rejestr::Trasy);  // under "Wszystkie" also a posted month's entry
    EXPECT_EQ(dane->TTRASA.recordCount(), 1);
    // Four questions in all: three in March and one under 13; the posted month asked none.
    EXPECT_EQ(d.port.log().size(), 4);
    // Every scripted answer was used.
    EXPECT_TRUE(d.port.scriptUsedUp());
}

TEST_F(Registers, LockAndCalendarStart)
{
    select(QStringLiteral("13"));
    dane->TTRASA.first();
    EXPECT_TRUE(rejestr::zablokowany(*dane, Rejestr::Trasy));  // January
    ASSERT_TRUE(dane->TTRASA.locate(kLP, qint64(3), false));
    EXPECT_FALSE(rejestr::zablokowany(*dane, Rejestr::Trasy));  // March
    // The calendar starts on the entry's day moved into the given posting month, here 31 March.
    // For the posted February it starts on today, 5 May.
    EXPECT_EQ(rejestr::dataDoKalendarza(*dane, QStringLiteral("2019.01.31"), QStringLiteral("03")), QDate(2019, 3, 31));
    EXPECT_EQ(rejestr::dataDoKalendarza(*dane, QStringLiteral("2019.01.31"), QStringLiteral("02")), QDate(2019, 5, 5));
    dane->TTRASA.first();
    rejestr::ustawDate(*dane, Rejestr::Trasy, QDate(2019, 6, 2));  // the calendar writes into a locked entry too
    EXPECT_EQ(f(dane->TTRASA, "MC"), QStringLiteral("06"));
    // Moved to June by the calendar, the entry saves.
    EXPECT_TRUE(rejestr::zapisz(*dane, Rejestr::Trasy));
}
