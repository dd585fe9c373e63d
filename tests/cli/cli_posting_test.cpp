// Posting and unposting from the command line, under the rules of the "Zadania" menu.

#include "cli_runner.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "support/register_fixtures.h"

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::CliRun;
using dromak::testing::CliWorkDir;
using dromak::testing::tsv;
using dromak::testing::YearWriter;

namespace {

QStringList post(const QString& pnr, const QString& month, bool close = false)
{
    QStringList args{QStringLiteral("--pojazd"), pnr, QStringLiteral("--miesiac"), month};
    if (close) args << QStringLiteral("--zamknij");
    return args;
}

QStringList reopen(const QString& pnr, const QString& month)
{
    return {QStringLiteral("--pojazd"), pnr, QStringLiteral("--miesiac"), month};
}

// A field of a summary row the command printed, by registration number and month.
QString printed(const CliRun& r, const QString& pnr, const QString& mc, const QString& name)
{
    // Parses standard output as tab-separated rows; the first row is the header, so the field's
    // column is found by name there, and a data row is matched on its first two fields. Each
    // failure returns its own placeholder text, so a failing expectation shows whether the output,
    // the row or the column was missing.
    const QList<QStringList> lines = tsv(r.out);
    if (lines.isEmpty()) return QStringLiteral("<no output>");
    // When the name is not in the header, indexOf gives -1, and the value(-1, …) call below then
    // falls back to the "<no name>" text instead of reading out of range.
    const qsizetype column = lines[0].indexOf(name);
    for (const QStringList& l : lines)
        if (l.value(0) == pnr && l.value(1) == mc) return l.value(column, QStringLiteral("<no %1>").arg(name));
    return QStringLiteral("<no row %1 %2>").arg(pnr, mc);
}

// The posted mark of a month as stored.
QString storedMark(const CliWorkDir& w, qint64 gauto, int month)
{
    // Opens the year's SUMA table in a fresh session and seeks the row keyed by vehicle and month.
    // "<no row>" is kept apart from an empty mark, so tests can tell an open month that has a row
    // from one that was never written.
    StoreSession s;
    Table suma(s, QStringLiteral("SUMA"));
    suma.setFileName(w.yearTable(QStringLiteral("SUMA")));
    suma.open();
    // The month key is zero-padded to two digits, so 3 becomes "03", the same form the tests pass
    // as month strings.
    if (!suma.findKey({Value{gauto}, Value{QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'))}}))
        return QStringLiteral("<no row>");
    return suma.field(QStringLiteral("OZN")).asString();
}

// Every summary row as stored, field by field. A write taken back leaves these as they were,
// though SQLite may still count the transaction in the file's header.
QStringList summaryRows(const CliWorkDir& w)
{
    // Walks the table from first to eof and joins every field of a row with '|'. Comparing these
    // lists checks the contents without depending on the file's bytes.
    StoreSession s;
    Table suma(s, QStringLiteral("SUMA"));
    suma.setFileName(w.yearTable(QStringLiteral("SUMA")));
    suma.open();
    QStringList rows;
    for (suma.first(); !suma.eof(); suma.next()) {
        QStringList fields;
        for (int i = 0; i < suma.fieldCount(); ++i) fields << suma.field(i).asString();
        rows << fields.join(u'|');
    }
    return rows;
}

class CliPosting : public ::testing::Test {
protected:
    // One vehicle, WA 1, with a trip and a cost in each of January and February. gauto keeps the
    // key vehicle() returned, and storedMark looks rows up by it.
    void SetUp() override
    {
        YearWriter y(w.path());
        gauto = y.vehicle(QStringLiteral("WA 1"));
        y.trip(gauto, 1, QStringLiteral("01"), QStringLiteral("2019.01.10"), 100, 4);     // 400,00
        y.trip(gauto, 2, QStringLiteral("02"), QStringLiteral("2019.02.10"), 50, 4);      // 200,00
        y.cost(gauto, 1, QStringLiteral("01"), QStringLiteral("2019.01.11"), 300);
        y.cost(gauto, 2, QStringLiteral("02"), QStringLiteral("2019.02.11"), 500);
    }
    CliWorkDir w;
    qint64 gauto = 0;
    // The registration number exactly as the command prints it in its output rows.
    const QString pnr = QStringLiteral("WA 1");
};

TEST_F(CliPosting, CurrentPostingFillsTheYearAndMarksNothing)
{
    // The vehicle is given in lower case and the month as "5" without padding. The rows are still
    // found under "WA 1", so the command accepts both forms.
    const CliRun r = w.run(QStringLiteral("ksieguj"), post(QStringLiteral("wa 1"), QStringLiteral("5")));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A header row plus twelve month rows: posting fills the whole year, not only the month given.
    EXPECT_EQ(tsv(r.out).size(), 13);
    EXPECT_EQ(printed(r, pnr, QStringLiteral("01"), QStringLiteral("UP")), QStringLiteral("300,00"));
    EXPECT_EQ(printed(r, pnr, QStringLiteral("02"), QStringLiteral("UPN")), QStringLiteral("600,00"));
    EXPECT_EQ(printed(r, pnr, QStringLiteral("02"), QStringLiteral("UP")), QStringLiteral("300,00"));
    EXPECT_EQ(printed(r, pnr, QStringLiteral("12"), QStringLiteral("KEN")), QStringLiteral("800,00"));
    EXPECT_EQ(printed(r, pnr, QStringLiteral("12"), QStringLiteral("MCTEXT")), QStringLiteral("Grudzień"));
    // Without --zamknij every month row exists but carries an empty mark. The result is QString(),
    // not "<no row>".
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(storedMark(w, gauto, m), QString()) << m;
    // Every entry has a valid month, so no error report is written to standard error.
    EXPECT_FALSE(r.err.contains(QStringLiteral("Raport"))) << r.err.toStdString();
}

TEST_F(CliPosting, MonthsAreClosedInOrderAndReopenedFromTheLast)
{
    // The refused commands below must leave the work directory exactly as this snapshot found it.
    const auto untouched = w.snapshot();
    struct Refused {
        const char* command;
        QString month;
        const char* says;
    };
    // With nothing closed yet, February cannot be closed before January, and there is nothing to
    // reopen.
    const QList<Refused> beforeAny{
        {"ksieguj", QStringLiteral("02"), "pierwszym niezaksięgowanym miesiącem jest 01"},
        {"odksieguj", QStringLiteral("01"), "nie ma zaksięgowanych miesięcy"},
    };
    for (const Refused& c : beforeAny) {
        const QString command = QString::fromLatin1(c.command);
        // Posting cases get the close flag. Unposting cases get the plain vehicle and month
        // arguments.
        const CliRun r = w.run(command, command == u"ksieguj" ? post(pnr, c.month, true) : reopen(pnr, c.month));
        // A refusal by the posting rules exits with 1 and prints nothing on standard output.
        // Argument errors use 2 instead, as the last test in the namespace shows.
        EXPECT_EQ(r.exitCode, 1) << c.command;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.command;
    }
    EXPECT_EQ(w.snapshot(), untouched);

    // Closing January and then February in order succeeds. Each run's printout already shows the
    // "*" mark for the month it closed.
    for (const QString& month : {QStringLiteral("01"), QStringLiteral("02")}) {
        const CliRun closed = w.run(QStringLiteral("ksieguj"), post(pnr, month, true));
        ASSERT_EQ(closed.exitCode, 0) << closed.err.toStdString();
        EXPECT_EQ(printed(closed, pnr, month, QStringLiteral("OZN")), QStringLiteral("*"));
    }
    EXPECT_EQ(storedMark(w, gauto, 2), QStringLiteral("*"));
    EXPECT_EQ(storedMark(w, gauto, 3), QString());

    const auto closedTwo = w.snapshot();
    // With two months closed, these are all refused: closing 02 again, skipping ahead to 04,
    // reopening 01 when it is not the last closed month, and reopening 03, which is still open.
    const QList<Refused> afterTwo{
        {"ksieguj", QStringLiteral("02"), "Miesiąc 02 pojazdu WA 1 jest już zaksięgowany"},
        {"ksieguj", QStringLiteral("04"), "pierwszym niezaksięgowanym miesiącem jest 03"},
        {"odksieguj", QStringLiteral("01"), "tylko ostatni zaksięgowany miesiąc pojazdu WA 1, czyli 02"},
        {"odksieguj", QStringLiteral("03"), "Miesiąc 03 pojazdu WA 1 nie jest zaksięgowany"},
    };
    for (const Refused& c : afterTwo) {
        const QString command = QString::fromLatin1(c.command);
        const CliRun r = w.run(command, command == u"ksieguj" ? post(pnr, c.month, true) : reopen(pnr, c.month));
        EXPECT_EQ(r.exitCode, 1) << c.command << " " << c.month.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    EXPECT_EQ(w.snapshot(), closedTwo);

    // Only the last closed month can be reopened. Doing so clears February's mark and leaves
    // January's in place.
    const CliRun reopened = w.run(QStringLiteral("odksieguj"), reopen(pnr, QStringLiteral("02")));
    EXPECT_EQ(reopened.exitCode, 0) << reopened.err.toStdString();
    EXPECT_TRUE(reopened.err.contains(QStringLiteral("Odksięgowano miesiąc 02 pojazdu WA 1.")));
    EXPECT_EQ(storedMark(w, gauto, 2), QString());
    EXPECT_EQ(storedMark(w, gauto, 1), QStringLiteral("*"));
    // February is open again: the next monthly posting is February's.
    EXPECT_EQ(w.run(QStringLiteral("ksieguj"), post(pnr, QStringLiteral("02"), true)).exitCode, 0);
}

TEST_F(CliPosting, EveryVehicleClosesTheMonthOrNoneDoes)
{
    YearWriter y(w.path());
    // KR 2 gets a trip in February, the month that --wszystkie tries to close below.
    const qint64 second = y.vehicle(QStringLiteral("KR 2"), 900, {1});
    y.trip(second, 1, QStringLiteral("02"), QStringLiteral("2019.02.03"), 10, 1);
    const QStringList all{QStringLiteral("--wszystkie"), QStringLiteral("--miesiac"), QStringLiteral("02"),
                          QStringLiteral("--zamknij")};

    const auto before = w.snapshot();
    // WA 1 still has January open, so closing February for every vehicle is refused as a whole.
    // The message names only WA 1, and nothing is written, KR 2's rows included.
    const CliRun refused = w.run(QStringLiteral("ksieguj"), all);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Miesiąca 02 pojazdu WA 1 nie można zaksięgować")))
        << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(QStringLiteral("KR 2"))) << refused.err.toStdString();
    EXPECT_EQ(w.snapshot(), before);

    // Once WA 1's January is closed, the same command succeeds: one header row plus twelve rows
    // for each of the two vehicles gives 1 + 24 lines.
    ASSERT_EQ(w.run(QStringLiteral("ksieguj"), post(pnr, QStringLiteral("01"), true)).exitCode, 0);
    const CliRun closed = w.run(QStringLiteral("ksieguj"), all);
    ASSERT_EQ(closed.exitCode, 0) << closed.err.toStdString();
    EXPECT_EQ(tsv(closed.out).size(), 1 + 24);
    EXPECT_EQ(printed(closed, pnr, QStringLiteral("02"), QStringLiteral("OZN")), QStringLiteral("*"));
    EXPECT_EQ(printed(closed, QStringLiteral("KR 2"), QStringLiteral("02"), QStringLiteral("PW")), QStringLiteral("10,00"));
    EXPECT_EQ(storedMark(w, gauto, 2), QStringLiteral("*"));
    EXPECT_EQ(storedMark(w, second, 2), QStringLiteral("*"));
    EXPECT_EQ(storedMark(w, second, 3), QString());
    EXPECT_TRUE(closed.err.contains(QStringLiteral("Zaksięgowano miesiąc 02 – pojazdów: 2.")));
}

TEST_F(CliPosting, EntriesWithAMonthOutsideTheYearAreReportedOnStandardError)
{
    YearWriter y(w.path());
    // Entries with months "00", "13" and "xx" fall outside 01 to 12. They are reported by entry
    // number and left out of the totals.
    y.trip(gauto, 7, QStringLiteral("00"), QStringLiteral("2019.03.01"), 1000, 4);
    y.trip(gauto, 8, QStringLiteral("13"), QStringLiteral("2019.03.02"), 1000, 4);
    y.cost(gauto, 3, QStringLiteral("xx"), QStringLiteral("2019.03.03"), 999);

    const CliRun r = w.run(QStringLiteral("ksieguj"), post(pnr, QStringLiteral("01"), true));
    EXPECT_EQ(r.exitCode, 1);
    const QStringList report = r.err.split(u'\n');
    const QStringList expected{
        QStringLiteral("Wydruk : Raport błędów Księgowania"),
        QStringLiteral("Błąd miesiąca ksiegowania dla TRASY. Numer wpisu :7"),
        QStringLiteral("Błąd miesiąca ksiegowania dla TRASY. Numer wpisu :8"),
        QStringLiteral("Błąd miesiąca ksiegowania dla KOSZTÓW. Numer wpisu :3"),
    };
    // Each expected line must appear at or after the one before it. A miss makes indexOf return -1
    // and fails EXPECT_GE. std::max keeps at from falling back to -1, so the later lines are still
    // searched from the last good position.
    qsizetype at = 0;
    for (const QString& line : expected) {
        const qsizetype found = report.indexOf(line, at);
        EXPECT_GE(found, at) << line.toStdString() << " in\n" << r.err.toStdString();
        at = std::max(at, found);
    }
    EXPECT_FALSE(r.err.contains(QStringLiteral("&G")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("pominięto")));
    // The run still completes: the month is closed and the wrong entries are left out.
    EXPECT_EQ(printed(r, pnr, QStringLiteral("12"), QStringLiteral("PWN")), QStringLiteral("600,00"));
    EXPECT_EQ(printed(r, pnr, QStringLiteral("12"), QStringLiteral("KEN")), QStringLiteral("800,00"));
    EXPECT_EQ(storedMark(w, gauto, 1), QStringLiteral("*"));
}

TEST(CliPostingArguments, VehicleChoiceIsOneOfTwo)
{
    // --pojazd and --wszystkie are exclusive and one of them is required; breaking either rule is
    // a usage error with exit 2. --help exits 0 and prints the usage line on standard output.
    CliWorkDir w;
    YearWriter(w.path()).vehicle(QStringLiteral("WA 1"));
    const CliRun both = w.run(QStringLiteral("ksieguj"), {QStringLiteral("--pojazd"), QStringLiteral("WA 1"),
                                                         QStringLiteral("--wszystkie"), QStringLiteral("--miesiac"),
                                                         QStringLiteral("01")});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_TRUE(both.err.contains(QStringLiteral("nie obie opcje naraz"))) << both.err.toStdString();
    const CliRun none = w.run(QStringLiteral("ksieguj"), {QStringLiteral("--miesiac"), QStringLiteral("01")});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains(QStringLiteral("brak opcji --pojazd PNR albo --wszystkie")));
    const CliRun help = w.run(QStringLiteral("ksieguj"), {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("dromak-cli ksieguj --pojazd PNR|--wszystkie --miesiac MM [--zamknij]")));
}

} // namespace

// Posting every vehicle is one write: killed between two vehicles, the run leaves none of them
// posted, and the same command run again posts them all.
TEST(CliPostingAllVehicles, AKilledRunLeavesNoVehicleHalfPostedAndTheRerunPostsAll)
{
    CliWorkDir w;
    YearWriter y(w.path());
    QList<qint64> vehicles;
    // Four vehicles, WA 1 to WA 4, each with one January trip, so --wszystkie has four vehicles to
    // post.
    for (int i = 1; i <= 4; ++i) {
        const qint64 g = y.vehicle(QStringLiteral("WA %1").arg(i));
        y.trip(g, 1, QStringLiteral("01"), QStringLiteral("2019.01.10"), 10 * i, 1);
        vehicles << g;
    }
    const QStringList all{QStringLiteral("--wszystkie"), QStringLiteral("--miesiac"), QStringLiteral("01"),
                          QStringLiteral("--zamknij")};
    const auto before = w.snapshot();
    // Kills the run at two named points, one after the other, on the same directory. After each
    // kill no vehicle has any summary row at all, so a run stopped partway stores nothing.
    for (const char* point : {"ksieguj-pojazd:1", "ksieguj-pojazd:3"}) {
        SCOPED_TRACE(point);
        ASSERT_TRUE(w.runKilledAt(QString::fromLatin1(point), QStringLiteral("ksieguj"), all));
        for (qint64 g : vehicles) EXPECT_EQ(storedMark(w, g, 1), QStringLiteral("<no row>")) << g;
    }
    // Run to the end, the same command posts all four vehicles. February rows exist with an empty
    // mark, because posting fills the year and closes only January.
    const CliRun rerun = w.run(QStringLiteral("ksieguj"), all);
    ASSERT_EQ(rerun.exitCode, 0) << rerun.err.toStdString();
    EXPECT_TRUE(rerun.err.contains(QStringLiteral("Zaksięgowano miesiąc 01 – pojazdów: 4."))) << rerun.err.toStdString();
    for (qint64 g : vehicles) {
        EXPECT_EQ(storedMark(w, g, 1), QStringLiteral("*")) << g;
        EXPECT_EQ(storedMark(w, g, 2), QString()) << g;
    }
    // The directory does change once the rerun completes, so the equal snapshots in other tests do
    // not come from a command that never writes.
    EXPECT_NE(w.snapshot(), before);
}

// A summary file that refuses writes (a trigger in it: root is not stopped by file modes) fails
// the posting with one message and a non-zero exit, and every vehicle stays as it was.
TEST_F(CliPosting, ASummaryThatCannotBeWrittenFailsTheRunAndPostsNothing)
{
    YearWriter y(w.path());
    const qint64 second = y.vehicle(QStringLiteral("KR 2"));
    y.trip(second, 1, QStringLiteral("01"), QStringLiteral("2019.01.03"), 10, 1);
    // In the first case every summary row is refused. In the second, only rows whose GAUTO is the
    // second vehicle's are refused, so rows for WA 1 would be accepted, and they too must be
    // undone when the run fails.
    struct Case {
        const char* what;
        const char* when;
        QStringList args;
    } cases[] = {
        {"one vehicle, every row refused", "1", post(pnr, QStringLiteral("01"), true)},
        {"every vehicle, the second one's refused", "NEW.GAUTO = %1",
         {QStringLiteral("--wszystkie"), QStringLiteral("--miesiac"), QStringLiteral("01"), QStringLiteral("--zamknij")}},
    };
    const QString suma = w.yearTable(QStringLiteral("SUMA"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString when = QString::fromLatin1(c.when);
        // The %1 in the condition becomes the second vehicle's key; a key of 2, for example, gives
        // "NEW.GAUTO = 2".
        if (when.contains(u"%1")) when = when.arg(second);
        // Triggers are added on both INSERT and UPDATE, so the refusal holds whether a month row
        // is new or already stored.
        dromak::testing::runSql(suma, QStringLiteral("CREATE TRIGGER odmowa_u BEFORE UPDATE ON SUMA WHEN %1 "
                                                     "BEGIN SELECT RAISE(ABORT, 'zapis zabroniony'); END;"
                                                     "CREATE TRIGGER odmowa_i BEFORE INSERT ON SUMA WHEN %1 "
                                                     "BEGIN SELECT RAISE(ABORT, 'zapis zabroniony'); END;")
                                          .arg(when));
        const QStringList before = summaryRows(w);
        const CliRun r = w.run(QStringLiteral("ksieguj"), c.args);
        EXPECT_EQ(r.exitCode, 1);
        // The failed write is reported once for the whole run, not once per row or per vehicle.
        EXPECT_EQ(r.err.count(QStringLiteral("Błąd zapisu")), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Miesiąc 01 nie został zaksięgowany"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("Zaksięgowano"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_EQ(summaryRows(w), before);
        EXPECT_EQ(storedMark(w, gauto, 1), QStringLiteral("<no row>"));
        // Both triggers are dropped, so the next case starts from a table holding only its own
        // triggers.
        dromak::testing::runSql(suma, QStringLiteral("DROP TRIGGER odmowa_u; DROP TRIGGER odmowa_i;"));
    }
}

// An amount beyond the exact sums (the program lets none in now, an old file may hold one) stops
// the posting with a message naming the vehicle and the month, instead of storing garbage.
TEST_F(CliPosting, AnAmountBeyondTheExactSumsIsRefusedByName)
{
    YearWriter(w.path()).cost(gauto, 3, QStringLiteral("03"), QStringLiteral("2019.03.01"), 100);
    // Writes 1e15 straight into the cost row with SQL, past any checks the program makes when
    // entries are added.
    dromak::testing::runSql(w.yearTable(QStringLiteral("KOSZTY")), QStringLiteral("UPDATE KOSZTY SET WARTOSC = 1e15 WHERE LP = 3;"));
    const auto before = w.snapshot();
    // The amount is in March while the command names January. Posting still fills the year, so it
    // meets the March sum and refuses, exiting 1 with no output and no change.
    const CliRun r = w.run(QStringLiteral("ksieguj"), post(pnr, QStringLiteral("01")));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Suma kosztów pojazdu WA 1 w miesiącu 03 przekracza zakres kwot programu.")))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(w.snapshot(), before);
}
