// Vehicles, trips and costs added from the command line under the rules of the entry windows.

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

// Builds the two options pojazd-dodaj needs, registration number and engine capacity, passing both
// exactly as given so cases can feed untrimmed, blank or malformed text.
QStringList vehicle(const QString& pnr, const QString& poj)
{
    return {QStringLiteral("--pnr"), pnr, QStringLiteral("--poj"), poj};
}

// Vehicle and date come first, then `more` is appended so a case can add --km, --opis and the
// rest; with nothing extra the trip carries no kilometres.
QStringList trip(const QString& pnr, const QString& date, const QStringList& more = {})
{
    return QStringList{QStringLiteral("--pojazd"), pnr, QStringLiteral("--data"), date} + more;
}

// Only vehicle, date and value vary; the invoice number "FV/1" and description "Paliwo" are fixed,
// which is why the cost test can expect them back in NUMER and OPIS1.
QStringList cost(const QString& pnr, const QString& date, const QString& value)
{
    return {QStringLiteral("--pojazd"), pnr,   QStringLiteral("--data"),    date,
            QStringLiteral("--numer"),  "FV/1", QStringLiteral("--opis"),    QStringLiteral("Paliwo"),
            QStringLiteral("--wartosc"), value};
}

// The one record a command printed under its header, by field name.
QString field(const CliRun& r, const QString& name)
{
    // A failed run prints nothing, giving "<0 lines>", so the assertion message shows the miss
    // instead of indexing past the list.
    const QList<QStringList> lines = tsv(r.out);
    if (lines.size() != 2) return QStringLiteral("<%1 lines>").arg(lines.size());
    // A header without the name gives indexOf -1, and value(-1, default) then returns "<no NAME>"
    // rather than an empty string that could pass a check for an empty field.
    return lines[1].value(lines[0].indexOf(name), QStringLiteral("<no %1>").arg(name));
}

// The add prints the header and the new row; GAUTO numbers vehicles from 1 in order of adding, and
// --marka is accepted but is not one of the listed columns.
TEST(CliVehicles, AddedVehiclesAreListedAsTsv)
{
    CliWorkDir w;
    const CliRun added = w.run(QStringLiteral("pojazd-dodaj"),
                               vehicle(QStringLiteral("WA 12345"), QStringLiteral("1600")) +
                                   QStringList{QStringLiteral("--naz1"), QStringLiteral("Jan\tKowalski"),
                                               QStringLiteral("--marka"), QStringLiteral("Škoda")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    // The TAB inside "Jan\tKowalski" comes out as ":", so the row keeps exactly four columns.
    EXPECT_EQ(added.out, QStringLiteral("GAUTO\tPNR\tNAZ1\tPOJ\n1\tWA 12345\tJan:Kowalski\t1600\n"));
    ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), vehicle(QStringLiteral("KR 1"), QStringLiteral("900"))).exitCode, 0);

    const CliRun list = w.run(QStringLiteral("pojazdy"));
    EXPECT_EQ(list.exitCode, 0);
    // The second vehicle had no --naz1, so its NAZ1 is empty between two TABs.
    EXPECT_EQ(list.out, QStringLiteral("GAUTO\tPNR\tNAZ1\tPOJ\n"
                                       "1\tWA 12345\tJan:Kowalski\t1600\n"
                                       "2\tKR 1\t\t900\n"));
}

// Each case must end with exit code 1, nothing on standard output and its reason on standard
// error: " wa 1 " matches "WA 1" once trimmed and case-folded, a blank number, a comma or negative
// capacity, a seven-character --kod, and a 16-character registration.
TEST(CliVehicles, RefusesWhatWouldMakeAVehicleUnfindableOrCutShort)
{
    CliWorkDir w;
    ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), vehicle(QStringLiteral("WA 1"), QStringLiteral("1600"))).exitCode, 0);
    // Taken after the valid add, so only the refused commands are compared against it.
    const auto before = w.snapshot();
    struct Case {
        QStringList args;
        const char* says;
    };
    const QList<Case> cases{
        {vehicle(QStringLiteral(" wa 1 "), QStringLiteral("900")), "już istnieje"},
        {vehicle(QStringLiteral("  "), QStringLiteral("900")), "nie może być pusty"},
        {vehicle(QStringLiteral("WA 2"), QStringLiteral("1,6")), "Błędna pojemność"},
        {vehicle(QStringLiteral("WA 2"), QStringLiteral("-1")), "Błędna pojemność"},
        {vehicle(QStringLiteral("WA 2"), QStringLiteral("900")) + QStringList{QStringLiteral("--kod"), QStringLiteral("31-1234")},
         "najwyżej 6 znaków"},
        {vehicle(QStringLiteral("WA 1234567890123"), QStringLiteral("900")), "najwyżej 15 znaków"},
    };
    for (const Case& c : cases) {
        const CliRun r = w.run(QStringLiteral("pojazd-dodaj"), c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Compared once after every case, so a partial write by any refused command shows here.
    EXPECT_EQ(w.snapshot(), before);
}

// Two vehicles either side of the 900 cm3 boundary, MALY at 900 and DUZY at 901, getting GAUTO 1
// and 2.
class CliEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), vehicle(QStringLiteral("MALY"), QStringLiteral("900"))).exitCode, 0);
        ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), vehicle(QStringLiteral("DUZY"), QStringLiteral("901"))).exitCode, 0);
    }
    CliWorkDir w;
};

TEST_F(CliEntries, TripTakesMonthAndRateFromItsDateAndItsValueFromKilometres)
{
    struct Case {
        QString pnr, date, km;
        QString lp, mc, rate, value;
    };
    // Up to 900 cm3 the lower official rate, above it the higher; value rounded to grosze.
    const QList<Case> cases{
        {QStringLiteral("DUZY"), QStringLiteral("2019.03.04"), QStringLiteral("120,5"), "1", "03", "0,8358", "100,71"},
        {QStringLiteral("duzy"), QStringLiteral("2019.05.31"), QStringLiteral("10.5"), "2", "05", "0,8358", "8,78"},
        {QStringLiteral("DUZY"), QStringLiteral("2019.01.02"), QStringLiteral(" 1 000 "), "3", "01", "0,8358", "835,80"},
        {QStringLiteral("MALY"), QStringLiteral("2019.12.31"), QStringLiteral("3"), "1", "12", "0,5214", "1,56"},
    };
    // LP counts per vehicle: DUZY gets 1, 2, 3 (also when named "duzy") and MALY starts again at
    // 1. Kilometres accept comma or dot decimals and spaces in thousands; 120.5 × 0.8358 =
    // 100.7139 gives 100,71, 10.5 × 0.8358 = 8.7759 gives 8,78, 1000 × 0.8358 gives 835,80 and 3 ×
    // 0.5214 = 1.5642 gives 1,56.
    for (const Case& c : cases) {
        const CliRun r = w.run(QStringLiteral("trasa-dodaj"), trip(c.pnr, c.date, {QStringLiteral("--km"), c.km}));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(field(r, QStringLiteral("LP")), c.lp) << c.date.toStdString();
        EXPECT_EQ(field(r, QStringLiteral("MC")), c.mc);
        EXPECT_EQ(field(r, QStringLiteral("DATA")), c.date);
        EXPECT_EQ(field(r, QStringLiteral("STAWKA")), c.rate);
        EXPECT_EQ(field(r, QStringLiteral("WARTOSC")), c.value);
    }
    // Four trips in all across both vehicles land in the one year table.
    EXPECT_EQ(dromak::testing::recordCount(w.yearTable(QStringLiteral("TRASA"))), 4);
}

TEST_F(CliEntries, RouteFromTheDictionaryBringsPurposeAndKilometresUnlessGiven)
{
    {
        // The route is written straight into the year's OPISTRASA table, and the block ends this
        // session and table before the tool runs.
        StoreSession s;
        Table routes(s, QStringLiteral("OPISTRASA"));
        routes.setFileName(w.yearTable(QStringLiteral("OPISTRASA")));
        routes.open();
        routes.append();
        routes.field(QStringLiteral("OPIS")).setAsString(QStringLiteral("Krakow - Tarnow"));
        routes.field(QStringLiteral("CEL")).setAsString(QStringLiteral("Klient"));
        routes.field(QStringLiteral("LKM")).setDouble(80);
        routes.post();
    }
    // Given in upper case: the dictionary row is found regardless of case, while OPIS1 keeps the
    // text as typed.
    const QString route = QStringLiteral("KRAKOW - TARNOW");
    const CliRun fromDictionary =
        w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("DUZY"), QStringLiteral("2019.03.04"),
                                                 {QStringLiteral("--opis"), route}));
    ASSERT_EQ(fromDictionary.exitCode, 0) << fromDictionary.err.toStdString();
    EXPECT_EQ(field(fromDictionary, QStringLiteral("OPIS1")), route);
    EXPECT_EQ(field(fromDictionary, QStringLiteral("CEL1")), QStringLiteral("Klient"));
    EXPECT_EQ(field(fromDictionary, QStringLiteral("LKM")), QStringLiteral("80"));
    // The dictionary's 80 km at the higher rate: 80 × 0.8358 = 66.864 gives 66,86.
    EXPECT_EQ(field(fromDictionary, QStringLiteral("WARTOSC")), QStringLiteral("66,86"));

    const CliRun overridden = w.run(
        QStringLiteral("trasa-dodaj"),
        trip(QStringLiteral("DUZY"), QStringLiteral("2019.03.05"),
             {QStringLiteral("--opis"), route, QStringLiteral("--cel"), QStringLiteral("Serwis"), QStringLiteral("--km"),
              QStringLiteral("100"), QStringLiteral("--uwagi"), QStringLiteral("objazd")}));
    ASSERT_EQ(overridden.exitCode, 0) << overridden.err.toStdString();
    EXPECT_EQ(field(overridden, QStringLiteral("CEL1")), QStringLiteral("Serwis"));
    EXPECT_EQ(field(overridden, QStringLiteral("LKM")), QStringLiteral("100"));
    // The given 100 km replaces the dictionary's 80: 100 × 0.8358 gives 83,58, and --cel likewise
    // replaces "Klient".
    EXPECT_EQ(field(overridden, QStringLiteral("WARTOSC")), QStringLiteral("83,58"));
    EXPECT_EQ(field(overridden, QStringLiteral("UWAGI1")), QStringLiteral("objazd"));

    const CliRun unknownRoute =
        w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("DUZY"), QStringLiteral("2019.03.06"),
                                                 {QStringLiteral("--opis"), QStringLiteral("Krakow")}));
    // A description not in the dictionary brings no purpose and no kilometres, so the value is
    // 0,00; only the fields are checked, not the exit code.
    EXPECT_EQ(field(unknownRoute, QStringLiteral("CEL1")), QString());
    EXPECT_EQ(field(unknownRoute, QStringLiteral("WARTOSC")), QStringLiteral("0,00"));
}

TEST_F(CliEntries, CostTakesMonthFromItsDateAndItsOwnNumbering)
{
    // A trip is added first so the cost's LP of 1 shows costs are numbered apart from trips.
    ASSERT_EQ(w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("DUZY"), QStringLiteral("2019.02.01"))).exitCode, 0);
    const CliRun first = w.run(QStringLiteral("koszt-dodaj"), cost(QStringLiteral("DUZY"), QStringLiteral("2019.02.10"),
                                                                   QStringLiteral("123,456")));
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(field(first, QStringLiteral("LP")), QStringLiteral("1"));
    EXPECT_EQ(field(first, QStringLiteral("MC")), QStringLiteral("02"));
    EXPECT_EQ(field(first, QStringLiteral("NUMER")), QStringLiteral("FV/1"));
    EXPECT_EQ(field(first, QStringLiteral("OPIS1")), QStringLiteral("Paliwo"));
    // 123,456 is rounded to grosze as 123,46; the second cost's "5.5" with a dot becomes 5,50.
    EXPECT_EQ(field(first, QStringLiteral("WARTOSC")), QStringLiteral("123,46"));
    const CliRun second = w.run(QStringLiteral("koszt-dodaj"), cost(QStringLiteral("DUZY"), QStringLiteral("2019.11.30"),
                                                                    QStringLiteral("5.5")));
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(field(second, QStringLiteral("LP")), QStringLiteral("2"));
    EXPECT_EQ(field(second, QStringLiteral("MC")), QStringLiteral("11"));
    EXPECT_EQ(field(second, QStringLiteral("WARTOSC")), QStringLiteral("5,50"));
}

TEST(CliPostedMonths, NoEntryGoesIntoAPostedMonth)
{
    CliWorkDir w;
    // As the assertions show, this fixture leaves January and March of the vehicle posted and
    // April open.
    YearWriter(w.path()).vehicle(QStringLiteral("PO 1"), 1600, {1, 2, 3}, {4});
    const auto before = w.snapshot();
    // The last day of a posted month and a day inside another; both trips and costs are refused
    // and nothing is written.
    for (const QString& date : {QStringLiteral("2019.03.31"), QStringLiteral("2019.01.15")}) {
        const CliRun t = w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("PO 1"), date, {QStringLiteral("--km"), "5"}));
        EXPECT_EQ(t.exitCode, 1) << date.toStdString();
        EXPECT_TRUE(t.err.contains(QStringLiteral("jest zaksięgowany"))) << t.err.toStdString();
        EXPECT_TRUE(t.out.isEmpty());
        const CliRun c = w.run(QStringLiteral("koszt-dodaj"), cost(QStringLiteral("PO 1"), date, QStringLiteral("10")));
        EXPECT_EQ(c.exitCode, 1) << date.toStdString();
        EXPECT_TRUE(c.err.contains(QStringLiteral("jest zaksięgowany"))) << c.err.toStdString();
    }
    EXPECT_EQ(w.snapshot(), before);

    // The first day after the posted months is open for both a trip without kilometres and a cost.
    const CliRun open = w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("PO 1"), QStringLiteral("2019.04.01")));
    EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
    EXPECT_EQ(field(open, QStringLiteral("MC")), QStringLiteral("04"));
    const CliRun openCost =
        w.run(QStringLiteral("koszt-dodaj"), cost(QStringLiteral("PO 1"), QStringLiteral("2019.04.01"), QStringLiteral("10")));
    EXPECT_EQ(openCost.exitCode, 0) << openCost.err.toStdString();
}

} // namespace
