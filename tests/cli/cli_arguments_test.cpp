// The tool's help and how it answers command lines it cannot run.

#include "cli_runner.h"

#include <gtest/gtest.h>

using dromak::testing::CliRun;
using dromak::testing::CliWorkDir;
using dromak::testing::runCli;

namespace {

// Both help tests go through this list of eleven commands, so a command is checked only if it is
// listed here.
const QStringList kCommands{
    QStringLiteral("init"),     QStringLiteral("pojazdy"),    QStringLiteral("pojazd-dodaj"),
    QStringLiteral("trasa-dodaj"), QStringLiteral("koszt-dodaj"), QStringLiteral("eksport"),
    QStringLiteral("import"),   QStringLiteral("nowy-rok"),   QStringLiteral("archiwizuj"),
    QStringLiteral("odtworz"),  QStringLiteral("napraw-indeksy")};

TEST(CliHelp, ToolHelpListsEveryCommandOnStandardOutput)
{
    const CliRun r = runCli({QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty());
    // Matching "\n  " + command + a space finds each command at the start of its own indented
    // line. The trailing space stops "pojazd" from matching inside "pojazd-dodaj", for example.
    for (const QString& c : kCommands) EXPECT_TRUE(r.out.contains(QStringLiteral("\n  ") + c + u' ')) << c.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("--dir KATALOG")));
}

TEST(CliHelp, EveryCommandHasItsHelp)
{
    for (const QString& c : kCommands) {
        // Both the long and the short flag, each placed after the command, must give exit code 0
        // and a usage line naming that command.
        for (const QString& flag : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            const CliRun r = runCli({c, flag});
            EXPECT_EQ(r.exitCode, 0) << c.toStdString();
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("Użycie: dromak-cli ") + c)) << r.out.toStdString();
        }
    }
    // The help of a command names its own options and, for those on a working directory, the
    // shared ones.
    const CliRun trip = runCli({QStringLiteral("trasa-dodaj"), QStringLiteral("--help")});
    EXPECT_TRUE(trip.out.contains(QStringLiteral("--km N")));
    EXPECT_TRUE(trip.out.contains(QStringLiteral("--rok RRRR")));
    const CliRun init = runCli({QStringLiteral("init"), QStringLiteral("--help")});
    // init takes its directory as a positional argument, so its help must not offer --dir.
    EXPECT_FALSE(init.out.contains(QStringLiteral("--dir")));
}

// name labels a failure, args is the whole command line, and says is a fragment expected on
// standard error.
struct WrongCase {
    const char* name;
    QStringList args;
    const char* says;
};

// Every argument error must give exit code 2, leave standard output empty and leave the working
// directory unchanged. The snapshot before and after the loop proves the last point.
TEST(CliArguments, CommandLinesThatCannotRunExitWithTwoAndTouchNothing)
{
    CliWorkDir w;
    const QString dir = w.path();
    const QString p = QStringLiteral("--pojazd");
    const QString d = QStringLiteral("--dir");
    const QList<WrongCase> cases{
        {"no command", {}, "Polecenia:"},
        {"only shared options", {d, dir}, "brak polecenia"},
        {"unknown command", {QStringLiteral("ksiegowanie")}, "nieznane polecenie ksiegowanie"},
        {"unknown shared option", {QStringLiteral("--katalog"), dir, QStringLiteral("pojazdy")}, "nieznana opcja --katalog"},
        {"unknown option", {QStringLiteral("pojazdy"), d, dir, QStringLiteral("--wszystko")}, "nieznana opcja --wszystko"},
        {"missing required option", {QStringLiteral("trasa-dodaj"), d, dir, p, QStringLiteral("WA 1")}, "brak opcji --data"},
        {"option without its value", {QStringLiteral("eksport"), d, dir, p}, "opcja --pojazd wymaga wartości"},
        {"shared option without its value", {d}, "opcja --dir wymaga wartości"},
        {"option given twice", {QStringLiteral("pojazdy"), d, dir, d, dir}, "podana więcej niż raz"},
        {"option of another command", {QStringLiteral("koszt-dodaj"), d, dir, QStringLiteral("--km"), QStringLiteral("5")},
         "nieznana opcja --km"},
        {"value given to a switch", {QStringLiteral("odtworz"), d, dir, QStringLiteral("--tak=nie")}, "nie przyjmuje wartości"},
        {"extra argument", {QStringLiteral("pojazdy"), d, dir, QStringLiteral("WA")}, "nadmiarowy argument WA"},
        {"init without a directory", {QStringLiteral("init")}, "za mało argumentów"},
        {"init with the shared --dir", {QStringLiteral("init"), dir, d, dir}, "nieznana opcja --dir"},
    };
    const auto before = w.snapshot();
    for (const WrongCase& c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.name;
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.name << ": " << r.err.toStdString();
    }
    EXPECT_EQ(w.snapshot(), before);
}

TEST(CliArguments, SharedOptionsMayStandBeforeTheCommandAndValuesAfterAnEqualsSign)
{
    CliWorkDir w;
    // --dir with its value as a separate argument before the command, and --rok with an equals
    // sign. The listing is only the header line, because this directory has no vehicles.
    const CliRun before = runCli({QStringLiteral("--dir"), w.path(), QStringLiteral("--rok=2019"), QStringLiteral("pojazdy")});
    EXPECT_EQ(before.exitCode, 0) << before.err.toStdString();
    EXPECT_EQ(before.out, QStringLiteral("GAUTO\tPNR\tNAZ1\tPOJ\n"));
    // --dir with an equals sign, placed after the command.
    const CliRun after = runCli({QStringLiteral("pojazdy"), QStringLiteral("--dir=") + w.path()});
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
}

} // namespace
