/*
 * Checks UstalRok, which sets BiezacyRok and ListaLat in the session state from today's date, the
 * OBRDATA field of the company table, the year directories under the data directory and the
 * program's arguments, and posts warnings through the port. The table-driven test builds a DataDir
 * with a fixed day for each case, makes the year directories, writes OBRDATA into FIRMA.DB,
 * adjusts the state and calls UstalRok once. Two further tests cover a company table that was
 * never opened and a data directory that does not exist.
 */
#include "core/app/app_context.h"
#include "core/app/utils.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "core/store/year.h"
#include "support/data_dir.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;

namespace {

struct YearCase {
    const char* name;
    QDate today;
    // Read as month and day: with "07.01" and today 15 March 2019 the period began on 1 July 2018,
    // so the year moves back to 2018, while 1 July itself and later keep 2019; only the two-digit
    // form counts, so "7.1" and "ab.cd" change nothing and "01.01" is the calendar year.
    QString obrdata;
    QStringList years;       // directories in the data directory
    // "rok" and a year override the choice only as the first two arguments, and they apply at a
    // re-initialisation too.
    QStringList arguments;
    // false stands for a re-initialisation, where the period start no longer moves the year.
    bool firstRun;
    QString startYear;       // BiezacyRok before (empty: the year of today)
    QString expectedYear;
    QStringList expectedMessages;
};

} // namespace

TEST(UstalRok, CurrentYearAndWarnings)
{
    // When today's year has no directory, the last name in text order is taken with a warning,
    // e.g. "2019_kopia" after "2019"; after 15 December a reminder comes unless the next year's
    // directory exists or there is no year directory at all.
    const YearCase cases[] = {
        {"period start moves the year back", {2019, 3, 15}, "07.01", {"2018", "2019"}, {}, true, {}, "2018", {}},
        {"equal day does not move", {2019, 7, 1}, "07.01", {"2018", "2019"}, {}, true, {}, "2019", {}},
        {"after the start no shift", {2019, 8, 1}, "07.01", {"2018", "2019"}, {}, true, {}, "2019", {}},
        {"no shift at a re-initialisation", {2019, 3, 15}, "07.01", {"2018", "2019"}, {}, false, "2019", "2019", {}},
        {"period 7.1 is no date", {2019, 3, 15}, "7.1", {"2018", "2019"}, {}, true, {}, "2019", {}},
        {"period ab.cd is no date", {2019, 3, 15}, "ab.cd", {"2018", "2019"}, {}, true, {}, "2019", {}},
        {"period 01.01 is the calendar year", {2019, 3, 15}, "01.01", {"2018", "2019"}, {}, true, {}, "2019", {}},
        {"missing year falls back to the last",
         {2019, 3, 15},
         "",
         {"2017", "2018"},
         {},
         true,
         {},
         "2018",
         {"Brak otwartego roku : 2019\nRok zostanie zmieniony na : 2018"}},
        {"last in text order", {2020, 3, 15}, "", {"2019", "2019_kopia"}, {}, true, {}, "2019_kopia",
         {"Brak otwartego roku : 2020\nRok zostanie zmieniony na : 2019_kopia"}},
        {"rok from the command line", {2019, 3, 15}, "", {"2017", "2019"}, {"rok", "2017"}, true, {}, "2017", {}},
        {"rok applies again at re-initialisation", {2019, 3, 15}, "", {"2017", "2019"}, {"rok", "2017"}, false,
         "2019", "2017", {}},
        {"rok only as the first argument", {2019, 3, 15}, "", {"2017", "2019"}, {"dr=/x/", "rok", "2017"}, true, {},
         "2019", {}},
        {"reminder in late December", {2019, 12, 16}, "", {"2019"}, {}, true, {}, "2019",
         {"Proszę otworzyć nowy rok 2020\nw celu poprawnego działania programu w nowym roku."}},
        {"no reminder when the next year exists", {2019, 12, 16}, "", {"2019", "2020"}, {}, true, {}, "2019", {}},
        {"no reminder on 15 December", {2019, 12, 15}, "", {"2019"}, {}, true, {}, "2019", {}},
        {"no year directory at all", {2019, 12, 20}, "", {}, {}, true, {}, "2019", {}},
        {"other directories are not years", {2019, 3, 15}, "", {"2019", "ARCHIWUM", "x2018"}, {}, true, {}, "2019", {}},
    };
    for (const YearCase& c : cases) {
        SCOPED_TRACE(c.name);
        DataDir d(c.today);
        // Trailing slash: year directories are appended to this path by plain concatenation.
        const QString data = d.path() + QStringLiteral("dane/");
        for (const QString& y : c.years) ASSERT_TRUE(QDir().mkpath(data + y));

        StoreSession store;
        Table firma(store, QStringLiteral("TFIRMA"));
        firma.setFileName(d.file(QStringLiteral("FIRMA.DB")));
        firma.open();
        // The period is written into the table's current record before UstalRok reads it.
        firma.edit();
        firma.field(QStringLiteral("OBRDATA")).setAsString(c.obrdata);
        firma.post();

        AppContext& ctx = d.context(c.arguments);
        SessionState& s = ctx.state;
        s.KatalogDanych = data;
        s.PierwszeUruchomienie = c.firstRun;
        if (!c.startYear.isEmpty()) s.BiezacyRok = c.startYear;
        UstalRok(firma, s, d.port);

        EXPECT_EQ(s.BiezacyRok, c.expectedYear);
        EXPECT_EQ(d.port.texts(), c.expectedMessages);
        // Whatever is posted must be a warning, never any other kind.
        for (const auto& r : d.port.log()) EXPECT_EQ(r.message.kind, MessageKind::Warning);
        QStringList years;
        for (const QString& y : c.years)
            if (y.startsWith(u'1') || y.startsWith(u'2')) years << y;
        EXPECT_EQ(s.ListaLat, years);
    }
}

TEST(UstalRok, WithoutCompanyTableNoPeriodAndProgramDirectory)
{
    DataDir d(QDate(2019, 3, 15));
    StoreSession store;
    Table closed(store, QStringLiteral("TFIRMA"));
    AppContext& ctx = d.context();
    UstalRok(closed, ctx.state, d.port);
    // A TFIRMA table that was never opened gives no period, leaves the data directory at the
    // program directory and keeps the year of today.
    EXPECT_EQ(ctx.state.KatalogDanych, ctx.state.programDir);
    EXPECT_EQ(ctx.state.BiezacyRok, QStringLiteral("2019"));
}

TEST(UstalRok, MissingDataDirectoryGivesNoYearsAndNoMessage)
{
    DataDir d(QDate(2019, 12, 20));
    StoreSession store;
    Table closed(store, QStringLiteral("TFIRMA"));
    AppContext& ctx = d.context();
    ctx.state.KatalogDanych = d.path() + QStringLiteral("nie-ma/");
    // A data directory that does not exist gives no years and, even on 20 December, no reminder.
    UstalRok(closed, ctx.state, d.port);
    EXPECT_TRUE(ctx.state.ListaLat.isEmpty());
    EXPECT_TRUE(d.port.log().isEmpty());
}
