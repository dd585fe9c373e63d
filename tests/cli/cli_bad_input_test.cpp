// Input the tool cannot work with: a clear message, exit code 1, nothing changed.

#include "cli_runner.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using dromak::testing::CliRun;
using dromak::testing::CliWorkDir;
using dromak::testing::runCli;

namespace {

// command is kept apart from args, so the loop can append --dir and --rok after them.
struct BadCase {
    const char* name;
    QString command;
    QStringList args;
    const char* says;
};

TEST(CliBadInput, IsRefusedWithAMessageAndChangesNothing)
{
    CliWorkDir w;
    // WA 1 is added first, so only the cases that name XX 1 fail on the vehicle and all the others
    // reach their own check.
    ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), {QStringLiteral("--pnr"), QStringLiteral("WA 1"), QStringLiteral("--poj"),
                                                    QStringLiteral("1600")})
                  .exitCode,
              0);
    // A second, empty directory, used as a missing or table-less working directory and as an
    // export target. It must still be empty at the end.
    QTemporaryDir other;
    const QString p = QStringLiteral("--pojazd");
    const QString wa = QStringLiteral("WA 1");
    auto trip = [&](const QStringList& more) {
        // A valid trip for WA 1 on 2019.03.01, plus the extra arguments a case adds.
        return QStringList{p, wa, QStringLiteral("--data"), QStringLiteral("2019.03.01")} + more;
    };
    auto tripOn = [&](const QString& date) { return QStringList{p, wa, QStringLiteral("--data"), date}; };
    auto cost = [&](const QString& numer, const QString& value) {
        // A valid cost for WA 1 except for the document number and the amount, which each case
        // chooses.
        return QStringList{p, wa, QStringLiteral("--data"), QStringLiteral("2019.03.01"), QStringLiteral("--numer"), numer,
                           QStringLiteral("--opis"), QStringLiteral("Paliwo"), QStringLiteral("--wartosc"), value};
    };
    auto exportTo = [&](const QString& file, const QStringList& more = {}) {
        return QStringList{p, wa, QStringLiteral("--plik"), file} + more;
    };
    const QString trasa = QStringLiteral("trasa-dodaj");
    const QString koszt = QStringLiteral("koszt-dodaj");
    const QString eksport = QStringLiteral("eksport");
    // The bound cases use comma decimals. "99999,01" is 0,01 over the 99 999 km limit. "10000000"
    // is one grosz over 9 999 999,99. 2019 is not a leap year, so 2019.02.29 does not exist. 51
    // and 36 characters are one over the limits of 50 and 35.
    const QList<BadCase> cases{
        {"unknown vehicle (trip)", trasa, {p, QStringLiteral("XX 1"), QStringLiteral("--data"), QStringLiteral("2019.03.01")},
         "Nieznany pojazd: XX 1"},
        {"unknown vehicle (cost)", koszt, QStringList{p, QStringLiteral("XX 1")} + cost(QStringLiteral("1"), QStringLiteral("1")).mid(2),
         "Nieznany pojazd: XX 1"},
        {"unknown vehicle (export)", eksport, {p, QStringLiteral("XX 1"), QStringLiteral("--plik"), w.path() + QStringLiteral("e.txt")},
         "Nieznany pojazd: XX 1"},
        {"month 13", eksport, exportTo(w.path() + QStringLiteral("e.txt"), {QStringLiteral("--miesiac"), QStringLiteral("13")}),
         "Błędny miesiąc: 13"},
        {"month 00", eksport, exportTo(w.path() + QStringLiteral("e.txt"), {QStringLiteral("--miesiac"), QStringLiteral("00")}),
         "Błędny miesiąc: 00"},
        {"month in words", eksport, exportTo(w.path() + QStringLiteral("e.txt"), {QStringLiteral("--miesiac"), QStringLiteral("maj")}),
         "Błędny miesiąc: maj"},
        {"day that does not exist", trasa, tripOn(QStringLiteral("2019.02.29")), "Błędna data: 2019.02.29"},
        {"date with dashes", trasa, tripOn(QStringLiteral("2019-03-01")), "Błędna data"},
        {"two-digit year", trasa, tripOn(QStringLiteral("19.03.01")), "Błędna data"},
        {"kilometres not a number", trasa, trip({QStringLiteral("--km"), QStringLiteral("12,3,4")}), "Błędna liczba"},
        {"empty amount", koszt, cost(QStringLiteral("1"), QString()), "Błędna liczba (Wartość)"},
        {"kilometres beyond any trip", trasa, trip({QStringLiteral("--km"), QStringLiteral("1e308")}),
         "Wartość pola LKM poza dopuszczalnym zakresem: od 0 do 99 999 km."},
        {"kilometres one above the bound", trasa, trip({QStringLiteral("--km"), QStringLiteral("99999,01")}),
         "Wartość pola LKM poza dopuszczalnym zakresem"},
        {"negative kilometres", trasa, trip({QStringLiteral("--km"), QStringLiteral("-5")}),
         "Wartość pola LKM poza dopuszczalnym zakresem"},
        {"amount beyond any cost", koszt, cost(QStringLiteral("1"), QStringLiteral("1e15")),
         "Wartość pola WARTOSC poza dopuszczalnym zakresem: od 0 do 9 999 999,99 zł."},
        {"amount a grosz above the bound", koszt, cost(QStringLiteral("1"), QStringLiteral("10000000")),
         "Wartość pola WARTOSC poza dopuszczalnym zakresem"},
        {"negative amount", koszt, cost(QStringLiteral("1"), QStringLiteral("-0,01")),
         "Wartość pola WARTOSC poza dopuszczalnym zakresem"},
        {"route too long", trasa, trip({QStringLiteral("--opis"), QString(51, u'a')}), "najwyżej 50 znaków"},
        {"document number too long", koszt, cost(QString(36, u'1'), QStringLiteral("1")), "najwyżej 35 znaków"},
        {"year not opened", QStringLiteral("pojazdy"), {QStringLiteral("--rok"), QStringLiteral("2017")}, "Brak otwartego roku : 2017"},
        {"year with a path", QStringLiteral("pojazdy"), {QStringLiteral("--rok"), QStringLiteral("../2019")}, "Błędny rok: ../2019"},
        {"working directory missing", QStringLiteral("pojazdy"), {QStringLiteral("--dir"), other.path() + QStringLiteral("/nie")},
         "Katalog roboczy nie istnieje"},
        {"working directory without tables", QStringLiteral("pojazdy"), {QStringLiteral("--dir"), other.path()},
         "nie ma tabeli parametrów WEX.DB"},
        {"output into a missing directory", eksport, exportTo(other.path() + QStringLiteral("/nie/e.txt")), "nie istnieje"},
        {"output onto a directory", eksport, exportTo(other.path()), "to jest katalog"},
    };
    const auto before = w.snapshot();
    for (const BadCase& c : cases) {
        // The working directory and year, unless the case is about them.
        QStringList args = QStringList{c.command} + c.args;
        // contains() compares whole elements, so only cases that pass their own --dir or --rok
        // option skip the default.
        if (!c.args.contains(QStringLiteral("--dir"))) args += {QStringLiteral("--dir"), w.path()};
        if (!c.args.contains(QStringLiteral("--rok"))) args += {QStringLiteral("--rok"), QStringLiteral("2019")};
        const CliRun r = runCli(args);
        // Bad input gives exit code 1, while unusable command lines give 2.
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.name << ": " << r.err.toStdString();
    }
    EXPECT_EQ(w.snapshot(), before);
    EXPECT_TRUE(QDir(other.path()).isEmpty());
}

TEST(CliBadInput, InitRefusesAYearNameItCannotUseAndAPlaceTakenByAFile)
{
    QTemporaryDir d;
    const CliRun year = runCli({QStringLiteral("init"), d.path() + QStringLiteral("/w"), QStringLiteral("--rok"), QStringLiteral("rok")});
    EXPECT_EQ(year.exitCode, 1);
    EXPECT_TRUE(year.err.contains(QStringLiteral("Błędny rok: rok")));
    QFile file(d.path() + QStringLiteral("/plik"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const CliRun taken = runCli({QStringLiteral("init"), file.fileName()});
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_TRUE(taken.err.startsWith(QStringLiteral("BŁĄD: "))) << taken.err.toStdString();
    EXPECT_EQ(QDir(d.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("plik")});
}

// init and pojazd-dodaj run without --rok. The vehicle then shows up when the current calendar
// year is listed, so that is the year the tool chose.
TEST(CliYear, WithoutRokTheToolWorksInTheYearTheProgramWouldOpen)
{
    QTemporaryDir d;
    const QString dir = d.path() + QStringLiteral("/w");
    const QString year = QString::number(QDate::currentDate().year());
    ASSERT_EQ(runCli({QStringLiteral("init"), dir}).exitCode, 0);
    const CliRun added = runCli({QStringLiteral("pojazd-dodaj"), QStringLiteral("--dir"), dir, QStringLiteral("--pnr"),
                                 QStringLiteral("WA 1"), QStringLiteral("--poj"), QStringLiteral("1600")});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    const CliRun listed =
        runCli({QStringLiteral("pojazdy"), QStringLiteral("--dir"), dir, QStringLiteral("--rok"), year});
    // The first vehicle gets GAUTO 1, and its empty NAZ1 leaves two tabs in a row.
    EXPECT_EQ(listed.out, QStringLiteral("GAUTO\tPNR\tNAZ1\tPOJ\n1\tWA 1\t\t1600\n"));
}

} // namespace
