// nowy-rok, archiwizuj, odtworz, napraw-indeksy: the work on whole directories of tables.

#include "cli/command_table.h"
#include "cli/workspace.h"
#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/maintenance/archive.h"
#include "core/maintenance/index_repair.h"
#include "core/years/new_year.h"

#include <QDirIterator>
#include <QFileInfo>

namespace dromak::cli {

namespace {

// An empty directory stays empty and a non-empty one gets exactly one trailing slash, so "dane"
// becomes "dane/" and "dane/" stays as it is; callers then join year names straight onto it.
QString withSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    return dir;
}

// The tables the year opening will create, for its progress bar.
int tablesBelow(const QString& dir)
{
    int n = 0;
    // Hidden and system files are listed too, and the walk goes into every subdirectory, so nested
    // tables are counted as well.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The test is on the last two characters in any case, so "AUTO.DB" and "auto.db" both
        // count; any name ending in those letters counts, with or without a dot.
        const QString path = it.next();
        // Tables a cut run left half-built beside their place are not copied.
        if (path.right(2).toUpper() == u"DB" && !path.contains(QStringLiteral("/.dromak-"))) ++n;
    }
    // The count only sizes the progress bar; it does not decide which tables the opening creates.
    return n;
}

// Opens the workspace exclusively, takes the source year from --z or the session's current year,
// and takes the target from --na or source plus one. For example, --z 2023 without --na opens
// 2024. The work itself is done by OtwarcieRoku, which reports through the log lambda.
int nowyRok(Invocation& inv)
{
    const ParsedArguments& a = inv.args;
    Workspace ws(a, inv.terminal);
    if (!ws.open(Dostep::Wylaczny)) return kod::Odmowa;
    SessionState& s = ws.context().state;
    const QString from = a.value(QStringLiteral("--z"), s.BiezacyRok);
    bool numeric = false;
    const int fromNumber = from.toInt(&numeric);
    // The default target exists only when the source parses as a number; otherwise it is empty and
    // has to pass the year check below like any other value.
    const QString to = a.value(QStringLiteral("--na"), numeric ? QString::number(fromNumber + 1) : QString());
    // Both years are checked before any file is touched, and the first bad one ends the command.
    for (const QString& year : {from, to})
        if (!wartosc::rok(year)) {
            ws.error(QStringLiteral("Błędny rok: %1").arg(year));
            return kod::Odmowa;
        }
    const QString dir = withSlash(s.KatalogDanych);
    // The window would make an empty year out of a missing one, which no one can work in.
    if (!QFileInfo(dir + from).isDir()) {
        ws.error(QStringLiteral("Brak katalogu : ") + dir + from);
        return kod::Odmowa;
    }

    int failedTables = 0;
    ProgressPort& progress = ws.context().progress;
    // Every line of the opening is echoed. The bar advances and failures are counted by matching
    // fixed message prefixes, so a change to those texts inside the opening silently breaks the
    // progress and the exit code.
    auto log = [&](const QString& line) {
        inv.terminal.line(line);
        if (line.startsWith(QStringLiteral("Tworzenie bazy :"))) progress.Postep();
        if (line.startsWith(QStringLiteral("Bląd bazy :"))) ++failedTables;
    };
    // Snapshot so that only the errors raised by this opening decide the exit code, not earlier
    // ones from opening the workspace.
    const int errorsBefore = ws.messages().errors();
    progress.Start(QStringLiteral("Otwarcie baz na nowy rok"), tablesBelow(dir + from));
    OtwarcieRoku opening(ws.dane().SESJA, ws.messages(), log);
    // Target year comes before source year in this call.
    const bool done = opening.otworz(dir, to, from, s.ListaLat);
    // The bar is stopped whatever the outcome, before either message is written.
    progress.Stop();
    if (!done) {
        inv.terminal.line(QStringLiteral("Otwarcie roku %1 nie zostało wykonane.").arg(to));
        return kod::Odmowa;
    }
    // A completed opening still exits with Odmowa when any table logged an error line or any new
    // error message was raised.
    return failedTables == 0 && ws.messages().errors() == errorsBefore ? kod::Ok : kod::Odmowa;
}

// Shared (non-exclusive) access is enough here. The target is --do, or ARCHIWUM appended directly
// to KatalogDanych.
int archiwizuj(Invocation& inv)
{
    Workspace ws(inv.args, inv.terminal);
    if (!ws.open()) return kod::Odmowa;
    const QString dir =
        inv.args.value(QStringLiteral("--do"), ws.context().state.KatalogDanych + QStringLiteral("ARCHIWUM"));
    const WynikArchiwum w = Archiwizuj(ws.dane(), dir);
    if (!w.wykonano) return kod::Odmowa;
    // Skipped files mean the archive was written but is incomplete, so the exit code signals it
    // even though no message is printed here.
    if (!w.pominiete.isEmpty()) return kod::Odmowa;
    inv.terminal.line(QStringLiteral("Archiwum zapisane w katalogu ") + dir);
    return kod::Ok;
}

// Needs exclusive access because it replaces table files. The archive directory must exist before
// Odtwarzaj is called, so a wrong path is reported plainly instead of as a failed restore.
int odtworz(Invocation& inv)
{
    Workspace ws(inv.args, inv.terminal);
    if (!ws.open(Dostep::Wylaczny)) return kod::Odmowa;
    const QString dir =
        inv.args.value(QStringLiteral("--z"), ws.context().state.KatalogDanych + QStringLiteral("ARCHIWUM"));
    if (!QFileInfo(dir).isDir()) {
        ws.error(QStringLiteral("Brak katalogu archiwum: ") + dir);
        return kod::Odmowa;
    }
    const WynikArchiwum w = Odtwarzaj(ws.dane(), dir);
    if (!w.wykonano) {
        // The "not done" line appears only when the user declined the prompt; other failures have
        // already reported their own cause.
        if (ws.messages().declined()) inv.terminal.line(QStringLiteral("Odtwarzanie nie zostało wykonane."));
        return kod::Odmowa;
    }
    if (!w.pominiete.isEmpty()) return kod::Odmowa;
    inv.terminal.line(QStringLiteral("Odtworzono zbiory z katalogu ") + dir);
    return kod::Ok;
}

// Exclusive access is requested before index files are removed and rebuilt.
int naprawIndeksy(Invocation& inv)
{
    Workspace ws(inv.args, inv.terminal);
    if (!ws.open(Dostep::Wylaczny, true)) return kod::Odmowa;
    bool failed = false;
    auto log = [&](const QString& line) { inv.terminal.line(line); };
    // Lines from the replacement phase are echoed like the rest. One ending in " nienaprawiono."
    // marks the run as failed, but the remaining tables are still processed.
    auto replace = [&](const QString& line) {
        inv.terminal.line(line);
        if (line.endsWith(QStringLiteral(" nienaprawiono."))) failed = true;
    };
    // False means the repair as a whole did not run, as opposed to single tables failing.
    if (!NaprawaIndeksow(ws.dane(), log, replace)) {
        inv.terminal.line(QStringLiteral("Naprawa indeksów nie została wykonana."));
        return kod::Odmowa;
    }
    return failed ? kod::Odmowa : kod::Ok;
}

} // namespace

// Builds the four maintenance commands; each help text describes what its run function does, and
// the returned order is the order of the list.
QList<Command> maintenanceCommands()
{
    Command year;
    year.name = QStringLiteral("nowy-rok");
    year.synopsis = QStringLiteral("[--z RRRR] [--na RRRR] [--tak]");
    year.summary = QStringLiteral("otwiera bazy na nowy rok");
    year.description = QStringLiteral(
        "Tworzy katalog nowego roku na podstawie istniejącego, tak jak okno „Otwarcie baz na nowy\n"
        "rok”: pojazdy, stawki i słowniki przechodzą ze wszystkimi zapisami, ewidencje i sumy\n"
        "miesięczne zaczynają się puste. Gdy katalog nowego roku już istnieje, program pyta, czy\n"
        "kontynuować (--tak odpowiada „Tak”; tworzone są wtedy tylko tabele brakujące i te, które\n"
        "przerwane wcześniej otwarcie zostawiło niepełne).");
    year.options = {
        {QStringLiteral("--z"), QStringLiteral("RRRR"), QStringLiteral("rok źródłowy (domyślnie bieżący rok)")},
        {QStringLiteral("--na"), QStringLiteral("RRRR"), QStringLiteral("rok do otwarcia (domyślnie następny)")},
    };
    // The --tak shown in the synopsis is not declared among this command's options.
    year.run = nowyRok;

    Command archive;
    archive.name = QStringLiteral("archiwizuj");
    archive.synopsis = QStringLiteral("[--do KATALOG]");
    archive.summary = QStringLiteral("kopiuje wszystkie tabele wszystkich lat do archiwum");
    archive.description = QStringLiteral(
        "Kopiuje pliki tabel katalogu danych, katalogu BAZA i katalogów wszystkich lat do katalogu\n"
        "archiwum (domyślnie ARCHIWUM w katalogu danych) i zapisuje datę archiwowania w danych firmy.\n"
        "Plik uszkodzony, obcy albo będący dowiązaniem nie jest kopiowany: jego rok zachowuje w\n"
        "archiwum poprzednią kopię w całości, a program wymienia pominięte pliki.");
    archive.options = {
        {QStringLiteral("--do"), QStringLiteral("KATALOG"), QStringLiteral("katalog archiwum")},
    };
    archive.run = archiwizuj;

    Command restore;
    restore.name = QStringLiteral("odtworz");
    restore.synopsis = QStringLiteral("[--z KATALOG] [--tak]");
    restore.summary = QStringLiteral("przywraca tabele z archiwum");
    restore.description = QStringLiteral(
        "Zastępuje pliki tabel kopiami z archiwum (domyślnie ARCHIWUM w katalogu danych) dla lat,\n"
        "które mają katalog w katalogu danych. Przed odtworzeniem program pyta o zgodę: --tak\n"
        "odpowiada „Tak”; bez niej pytanie pada na terminalu, a gdy standardowe wejście nie jest\n"
        "terminalem, odtwarzanie nie zostaje wykonane. Gdy tabela firmy w archiwum wskazuje inny\n"
        "katalog danych, program pyta, czy ją odtworzyć (--tak odpowiada i na to pytanie „Tak”).\n"
        "Pliki każdego roku są zastępowane razem; rok, w którego kopii jest plik uszkodzony, obcy\n"
        "albo dowiązanie, zostaje bez zmian.");
    restore.options = {
        {QStringLiteral("--z"), QStringLiteral("KATALOG"), QStringLiteral("katalog archiwum")},
    };
    restore.run = odtworz;

    Command repair;
    repair.name = QStringLiteral("napraw-indeksy");
    repair.synopsis = QStringLiteral("[--tak]");
    repair.summary = QStringLiteral("odtwarza indeksy tabel z plików opisu struktury");
    repair.description = QStringLiteral(
        "Dla każdej rejestrowanej tabeli usuwa pliki towarzyszące, otwiera tabelę i zakłada jej\n"
        "indeksy na nowo według pliku .STR, tak jak okno „Naprawa Indeksów”. Program najpierw\n"
        "pyta o zgodę (--tak odpowiada „Tak”).");
    repair.run = naprawIndeksy;
    return {year, archive, restore, repair};
}

} // namespace dromak::cli
