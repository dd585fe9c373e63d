/*
 * Checks Przenumeruj and Aktualizacjastawekwewidencji. Przenumeruj renumbers one register so that
 * the entries after the last posted month run on in date order. Aktualizacjastawekwewidencji
 * prices trips again at the rates in force. Each test writes a year with YearWriter, opens the
 * data module with April selected, and reads the result through the second cursor, keyed by each
 * entry's description, which carries its original number. Progress runs recorded by d.progress and
 * messages logged by d.port show how a run went, and a failed run must leave every number and the
 * second cursor as they were.
 */
#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "core/registers/renumbering.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"

#include <QMap>

#include <algorithm>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

// Numbers of a register by entry description (the trip's route or the cost's kind).
QMap<QString, qint64> numbers(Table& second)
{
    // The cursor is refreshed first so rows written by the command are read. A description met
    // twice keeps the later number, so every entry needs its own description.
    QMap<QString, qint64> out;
    second.refresh();
    for (second.first(); !second.eof(); second.next())
        out.insert(second.field(QStringLiteral("OPIS1")).asString(), second.field(QStringLiteral("LP")).asInt());
    return out;
}

// A trip or cost as YearWriter writes it: number, posting month and dotted date.
struct Entry {
    int lp;
    const char* mc;
    const char* data;
};

class Renumbering : public ::testing::Test {
protected:
    // Writes a 1600 cm3 vehicle with the given months posted, then its trips and costs, and opens
    // the data module owned by d with April selected.
    TDANE& start(const QList<int>& posted, const QList<Entry>& trips, const QList<Entry>& costs = {})
    {
        YearWriter w(d.path());
        const qint64 g = w.vehicle(QStringLiteral("WA 1"), 1600, posted);
        for (const Entry& e : trips) w.trip(g, e.lp, QString::fromLatin1(e.mc), QString::fromLatin1(e.data));
        for (const Entry& e : costs) w.cost(g, e.lp, QString::fromLatin1(e.mc), QString::fromLatin1(e.data));
        TDANE& dane = d.dane();
        dane.context().state.WybranyMiesiac = QStringLiteral("04");
        miesiace::zastosujFiltr(dane);
        return dane;
    }
    DataDir d;
};

// The description YearWriter gives the trip numbered lp, used to find that trip after renumbering.
QString trasa(int lp)
{
    return QStringLiteral("Trasa %1").arg(lp);
}

} // namespace

TEST_F(Renumbering, ContinuesAfterTheLastPostedMonthInDateOrder)
{
    // February ends on 57, so March is numbered from 58 by date. Entries 101 and 102 share 5 March
    // and keep their order as 58 and 59, and 100, on 20 March, takes 60. April's 5 then takes 61
    // and December's 60 takes 62, while January and February stay as they were.
    TDANE& dane = start({1, 2}, {{1, "01", "2019.01.02"}, {3, "01", "2019.01.05"}, {50, "02", "2019.02.01"},
                                 {57, "02", "2019.02.20"}, {100, "03", "2019.03.20"}, {101, "03", "2019.03.05"},
                                 {102, "03", "2019.03.05"}, {5, "04", "2019.04.01"}, {60, "12", "2019.12.31"}},
                        {{9, "03", "2019.03.01"}});
    Przenumeruj(dane, Rejestr::Trasy);
    const auto n = numbers(dane.NTRASA);
    const QList<std::pair<int, qint64>> expected{{1, 1},    {3, 3},    {50, 50},  {57, 57}, {101, 58},
                                                 {102, 59}, {100, 60}, {5, 61},   {60, 62}};
    for (const auto& [old, now] : expected) EXPECT_EQ(n.value(trasa(old)), now) << old;
    EXPECT_EQ(numbers(dane.NKOSZTY).value(QStringLiteral("Wydatek 9")), 9);  // costs untouched

    const SessionState& s = dane.context().state;
    EXPECT_EQ(s.WybranyMiesiac, QStringLiteral("04"));
    // April's view shows its one entry under its new number.
    EXPECT_EQ(dane.TTRASA.recordCount(), 1);
    EXPECT_EQ(dane.TTRASA.field(QStringLiteral("LP")).asInt(), 61);
    // Ten runs, one per month from March to December, then the write of the new numbers, whose
    // maximum of 5 matches the five entries whose number changes.
    const auto& runs = d.progress.runs();
    ASSERT_EQ(runs.size(), 11);
    EXPECT_EQ(runs[0].title, QStringLiteral("Przenumerowanie mc: 03"));
    EXPECT_EQ(runs[0].maximum, 3);
    EXPECT_EQ(runs[0].steps, 3);
    EXPECT_EQ(runs.last().title, QStringLiteral("Zapis nowej numeracji"));
    EXPECT_EQ(runs.last().maximum, 5);
    EXPECT_TRUE(runs.last().stopped);
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST_F(Renumbering, NothingPostedStartsAtOneAndCostsAlone)
{
    // With nothing posted, costs start at 1 in date order: 31 January, then 1 May. The trip keeps
    // 4 because only the cost register was renumbered.
    TDANE& dane = start({}, {{4, "02", "2019.02.01"}}, {{30, "05", "2019.05.01"}, {31, "01", "2019.01.31"}});
    Przenumeruj(dane, Rejestr::Koszty);
    const auto c = numbers(dane.NKOSZTY);
    EXPECT_EQ(c.value(QStringLiteral("Wydatek 31")), 1);
    EXPECT_EQ(c.value(QStringLiteral("Wydatek 30")), 2);
    EXPECT_EQ(numbers(dane.NTRASA).value(trasa(4)), 4);
}

TEST_F(Renumbering, EmptyLastPostedMonthRestartsAtOne)
{
    // February is posted but empty: numbering starts again at 1, which January's entries hold.
    TDANE& dane = start({1, 2}, {{1, "01", "2019.01.02"}, {2, "01", "2019.01.03"}, {10, "03", "2019.03.01"},
                                 {11, "03", "2019.03.02"}, {12, "03", "2019.03.03"}});
    Przenumeruj(dane, Rejestr::Trasy);
    const auto n = numbers(dane.NTRASA);
    EXPECT_EQ(n.value(trasa(1)), 1);
    EXPECT_EQ(n.value(trasa(2)), 2);
    EXPECT_EQ(n.value(trasa(10)), 10);  // its new number 1 is January's: it keeps its own
    EXPECT_EQ(n.value(trasa(11)), 11);
    EXPECT_EQ(n.value(trasa(12)), 3);
    // Each clash is logged. Here 10 would become 1 and 11 would become 2, both January's numbers,
    // so there are two messages.
    ASSERT_EQ(d.port.log().size(), 2);
    EXPECT_EQ(d.port.log()[0].message.text, QStringLiteral("Błąd zapisu"));
}

TEST_F(Renumbering, NothingToDo)
{
    // With every month posted there is nothing to renumber, and an empty cost register does
    // nothing either, so neither starts a progress run.
    TDANE& dane = start({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {{5, "03", "2019.03.01"}});
    Przenumeruj(dane, Rejestr::Trasy);
    EXPECT_EQ(numbers(dane.NTRASA).value(trasa(5)), 5);
    Przenumeruj(dane, Rejestr::Koszty);  // no costs at all
    EXPECT_TRUE(d.progress.runs().isEmpty());
}

TEST_F(Renumbering, EveryEntryIsNumberedHoweverMany)
{
    // January posted up to number 7; then 2,746 entries spread over February to December, written
    // in no particular order of months or dates, several on each day.
    YearWriter w(d.path());
    const qint64 g = w.vehicle(QStringLiteral("WA 1"), 1600, {1});
    w.trip(g, 7, QStringLiteral("01"), QStringLiteral("2019.01.31"));
    struct Written {
        int month, day, lp;
    };
    QList<Written> written;
    constexpr int n = 2746;
    {
        StoreSession s;
        Table t(s, QStringLiteral("TRASA"));
        t.setFileName(d.yearTable(QStringLiteral("TRASA")));
        t.open();
        // One transaction covers all the appends and is committed at the end.
        Transaction tx(t);
        for (int i = 0; i < n; ++i) {
            // i % 11 walks the months from 12 down to 2, and (i / 11) % 28 walks the days from 28
            // down to 1, so i = 0 is 28 December and i = 11 is 27 December. Numbers start at 5000,
            // so none equals a new number.
            const Written e{12 - i % 11, 28 - (i / 11) % 28, 5000 + i};
            t.append();
            t.field(QStringLiteral("GAUTO")).setInt(g);
            t.field(QStringLiteral("LP")).setInt(e.lp);
            t.field(QStringLiteral("MC")).setAsString(QStringLiteral("%1").arg(e.month, 2, 10, QLatin1Char('0')));
            t.field(QStringLiteral("DATA")).setAsString(
                QStringLiteral("2019.%1.%2").arg(e.month, 2, 10, QLatin1Char('0')).arg(e.day, 2, 10, QLatin1Char('0')));
            t.field(QStringLiteral("OPIS1")).setAsString(trasa(e.lp));
            t.post();
            written.append(e);
        }
        tx.commit();
    }
    TDANE& dane = d.dane();
    dane.context().state.WybranyMiesiac = QStringLiteral("04");
    miesiace::zastosujFiltr(dane);
    Przenumeruj(dane, Rejestr::Trasy);

    // Month by month, by date, entries of one day in the order they were written.
    std::stable_sort(written.begin(), written.end(), [](const Written& a, const Written& b) {
        return std::pair(a.month, a.day) < std::pair(b.month, b.day);
    });
    const auto now = numbers(dane.NTRASA);
    // Every written trip plus January's.
    ASSERT_EQ(now.size(), n + 1);
    EXPECT_EQ(now.value(trasa(7)), 7);
    for (qsizetype k = 0; k < written.size(); ++k) {
        ASSERT_EQ(now.value(trasa(written[k].lp)), 8 + k) << written[k].lp;
    }
    EXPECT_TRUE(d.port.log().isEmpty()) << d.port.texts().join(u'\n').toStdString();
    const auto& runs = d.progress.runs();
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.last().title, QStringLiteral("Zapis nowej numeracji"));
    // All 2 746 numbers change, so the final write counts each of them.
    EXPECT_EQ(runs.last().maximum, n);
    EXPECT_EQ(runs.last().steps, n);
    EXPECT_TRUE(runs.last().stopped);
}

// A store failure in the middle of a renumbering leaves every number as it was and the second
// cursor as numbering needs it: the next new entry takes the vehicle's highest number + 1.
TEST_F(Renumbering, AFailedRunLeavesNumbersAndTheSecondCursorAsTheyWere)
{
    struct Case {
        const char* what;
        // Each case damages the TRASA file with SQL before the module opens: it drops the date
        // index and its catalog row, or adds a trigger that aborts any update setting LP to 4.
        // With January ending on 2, March's 30 takes 3 and 40 would take 4.
        const char* sql;
        const char* message;
    } cases[] = {
        {"the date index gone from the file",
         "DROP INDEX IF EXISTS \"TRASA$Dinx\"; DELETE FROM dromak_indexes WHERE name = 'Dinx';",
         "Tabela NTRASA nie ma indeksu Dinx."},
        {"a write refused half-way",
         "CREATE TRIGGER odmowa BEFORE UPDATE OF LP ON TRASA WHEN NEW.LP = 4 "
         "BEGIN SELECT RAISE(ABORT, 'zapis odrzucony'); END;",
         "Błąd zapisu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory for each case, so the first case's damage does not reach the second.
        DataDir dir;
        YearWriter w(dir.path());
        const qint64 g = w.vehicle(QStringLiteral("WA 1"), 1600, {1});
        // The highest number is in March; April, the selected month, holds lower ones.
        for (const Entry& e : QList<Entry>{{1, "01", "2019.01.02"}, {2, "01", "2019.01.03"}, {40, "03", "2019.03.20"},
                                           {30, "03", "2019.03.05"}, {9, "04", "2019.04.02"}, {8, "04", "2019.04.01"}})
            w.trip(g, e.lp, QString::fromLatin1(e.mc), QString::fromLatin1(e.data));
        dromak::testing::runSql(dir.yearTable(QStringLiteral("TRASA")), QString::fromUtf8(c.sql));
        TDANE& dane = dir.dane();
        SessionState& s = dane.context().state;
        s.WybranyMiesiac = QStringLiteral("04");
        miesiace::zastosujFiltr(dane);
        const auto before = numbers(dane.NTRASA);
        dir.port.clear();

        Przenumeruj(dane, Rejestr::Trasy);
        ASSERT_EQ(dir.port.log().size(), 1) << dir.port.texts().join(u'\n').toStdString();
        EXPECT_EQ(dir.port.texts().constFirst(), QString::fromUtf8(c.message));
        EXPECT_EQ(s.WybranyMiesiac, QStringLiteral("04"));
        EXPECT_TRUE(dir.progress.runs().isEmpty() || dir.progress.runs().last().stopped);
        Table& second = dane.NTRASA;
        // The second cursor is back with no index, no filter and in browse, which numbering a new
        // entry needs.
        EXPECT_EQ(second.indexName(), QString());
        EXPECT_FALSE(second.filtered());
        EXPECT_EQ(second.state(), Table::State::Browse);
        EXPECT_EQ(numbers(second), before);

        dir.port.clear();
        ASSERT_TRUE(rejestr::nowy(dane, Rejestr::Trasy)) << dir.port.texts().join(u'\n').toStdString();
        // The highest number, 40 in March, plus one.
        EXPECT_EQ(dane.TTRASA.field(QStringLiteral("LP")).asInt(), 41);
        dane.TTRASA.cancel();
    }
}

TEST_F(Renumbering, RecalculationByTheCurrentRate)
{
    // January is posted, and one trip filed in March is dated 2023 to pick up the 2023 rate.
    TDANE& dane = start({1}, {{1, "01", "2019.01.10"}, {2, "03", "2019.03.10"}, {3, "03", "2023.02.01"}});
    // Under 13 every trip is priced again, January's included.
    dane.context().state.WybranyMiesiac = QStringLiteral("13");
    miesiace::zastosujFiltr(dane);
    Aktualizacjastawekwewidencji(dane);
    // The command leaves the view at its end.
    EXPECT_TRUE(dane.TTRASA.eof());
    // The same distance priced at 0.8358 and at 1.15, rounded to two places.
    const QList<std::pair<double, double>> expected{{0.8358, 8.36}, {0.8358, 8.36}, {1.15, 11.5}};
    int i = 0;
    for (dane.TTRASA.first(); !dane.TTRASA.eof(); dane.TTRASA.next(), ++i) {
        EXPECT_EQ(dane.TTRASA.field(QStringLiteral("STAWKA")).asDouble(), expected[i].first) << i;
        EXPECT_EQ(dane.TTRASA.field(QStringLiteral("WARTOSC")).asDouble(), expected[i].second) << i;
    }
    EXPECT_TRUE(d.port.log().isEmpty());

    // With no rates at all every trip of the selected month is worth nothing.
    while (!dane.TSTAWKA.isEmpty()) dane.TSTAWKA.remove();
    // Only March is selected this time, so only March's trips are priced again.
    dane.context().state.WybranyMiesiac = QStringLiteral("03");
    miesiace::zastosujFiltr(dane);
    Aktualizacjastawekwewidencji(dane);
    for (dane.TTRASA.first(); !dane.TTRASA.eof(); dane.TTRASA.next())
        EXPECT_EQ(dane.TTRASA.field(QStringLiteral("WARTOSC")).asDouble(), 0.0);
    dane.NTRASA.refresh();
    dane.NTRASA.first();
    EXPECT_EQ(dane.NTRASA.field(QStringLiteral("WARTOSC")).asDouble(), 8.36);  // January kept its own
}
