// eksport, import: the trip register in the exchange format of the export and import window.

#include "cli/command_table.h"
#include "cli/workspace.h"
#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "core/maintenance/export_import.h"
#include "core/maintenance/output_target.h"
#include "core/store/table.h"

#include <QFile>
#include <QFileInfo>

namespace dromak::cli {

namespace {

int eksport(Invocation& inv)
{
    const ParsedArguments& a = inv.args;
    Workspace ws(a, inv.terminal);
    // Opened with Dostep::Odczyt: export only reads tables.
    if (!ws.open(Dostep::Odczyt)) return kod::Odmowa;
    TDANE& dane = ws.dane();
    if (!ws.require({&dane.TAUTO, &dane.TTRASA})) return kod::Odmowa;
    // The default month when --miesiac is absent is the same value import sets before reading the
    // file.
    QString month = QStringLiteral("13");
    if (a.has(QStringLiteral("--miesiac"))) {
        const std::optional<QString> m = wartosc::miesiac(ws, a.value(QStringLiteral("--miesiac")));
        if (!m) return kod::Odmowa;
        month = *m;
    }
    if (!ws.selectVehicle(a.value(QStringLiteral("--pojazd")))) return kod::Odmowa;
    // What the window exports is what the trip view shows: the vehicle, in the selected month.
    ws.context().state.WybranyMiesiac = month;
    // The filter is applied after the vehicle and month are chosen, so TTRASA holds exactly what
    // will be written.
    miesiace::zastosujFiltr(dane);
    const QString file = a.value(QStringLiteral("--plik"));
    // odmowaPlikuWyjsciowego returns an empty string when the target file may be written, or the
    // reason to refuse.
    if (const QString why = odmowaPlikuWyjsciowego(ws.context().state, file); !why.isEmpty()) {
        ws.error(why);
        return kod::Odmowa;
    }
    QString blad;
    // On failure, blad holds the exporter's reason, and wartosc::dlaczegoNieZapisano turns it with
    // the file name into the reported text.
    if (!impexp::eksportuj(dane.TTRASA, impexp::wiersze(dane.TTRASA, true), file, &blad)) {
        ws.error(QStringLiteral("Nie można zapisać pliku %1: %2").arg(file, wartosc::dlaczegoNieZapisano(file, blad)));
        return kod::Odmowa;
    }
    // The reported count is TTRASA's record count under the filter just applied.
    inv.terminal.line(QStringLiteral("Zapisano wpisów: %1 do pliku %2").arg(dane.TTRASA.recordCount()).arg(file));
    return kod::Ok;
}

// Every line of the file has to belong to the vehicle named: the key of an entry holds its
// vehicle's number, and a line of another vehicle would land where no vehicle shows it.
bool linesOfVehicle(Workspace& ws, const QList<Mapowanie>& rows, const QString& file, qint64 gauto)
{
    // Finds the mapping row for GAUTO that has a file column; if several match, the last one wins.
    // Without one there is nothing to check.
    qsizetype column = -1;
    for (qsizetype j = 0; j < rows.size(); ++j)
        if (rows[j].pole == u"GAUTO" && !rows[j].polePliku.trimmed().isEmpty()) column = j;
    if (column < 0) return true;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return true;  // the import says why
    const QList<impexp::Linia> lines = impexp::linie(in.readAll());
    // Starts at 1 to skip the header line.
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QStringList values = impexp::wartosci(lines[n].tekst);
        // A line shorter than the column gives an empty value, which fails the comparison below.
        const QString value = values.value(column).trimmed();
        // Compared as text after trimming. With gauto 7, " 7 " passes but "07" is refused.
        if (value == QString::number(gauto)) continue;
        ws.error(QStringLiteral("Wiersz %1 pliku należy do pojazdu o numerze automatycznym „%2”, a pojazd %3 ma "
                                "numer %4.\nPopraw kolumnę %5 pliku; niczego nie zaimportowano.")
                     .arg(lines[n].numer)
                     .arg(value, ws.dane().TAUTO.field(QStringLiteral("PNR")).asString())
                     .arg(gauto)
                     .arg(rows[column].polePliku));
        return false;
    }
    return true;
}

int import(Invocation& inv)
{
    const ParsedArguments& a = inv.args;
    Workspace ws(a, inv.terminal);
    // Import writes, so the default open() is used.
    if (!ws.open()) return kod::Odmowa;
    TDANE& dane = ws.dane();
    Table& trips = dane.TTRASA;
    if (!ws.require({&dane.TAUTO, &trips, &dane.TSTAWKA})) return kod::Odmowa;
    const QString file = a.value(QStringLiteral("--plik"));
    // The file is checked before the vehicle, so a wrong path fails even with a valid vehicle.
    if (!QFileInfo(file).isFile()) {
        ws.error(QStringLiteral("Brak pliku: ") + file);
        return kod::Odmowa;
    }
    if (!ws.selectVehicle(a.value(QStringLiteral("--pojazd")))) return kod::Odmowa;

    // Every month of the vehicle, as the window's import sees it.
    ws.context().state.WybranyMiesiac = QStringLiteral("13");
    miesiace::zastosujFiltr(dane);
    // Builds the mapping rows for the trip table. czytajNaglowek then links them to the header's
    // columns.
    QList<Mapowanie> rows = impexp::wierszeImportu(trips);
    QString blad;
    const bool allowed = impexp::czytajNaglowek(trips, rows, file, &blad);
    // A read error takes precedence over the allowed flag.
    if (!blad.isEmpty()) {
        ws.error(QStringLiteral("Nie można odczytać pliku %1:\n%2").arg(file, blad));
        return kod::Odmowa;
    }
    // Not allowed means at least one key field has no file column. Each such key field is listed
    // by its table field name.
    if (!allowed) {
        QStringList missing;
        for (const Mapowanie& m : std::as_const(rows))
            if (m.klucz && m.polePliku.trimmed().isEmpty()) missing << m.poleBazy;
        ws.error(QStringLiteral("W nagłówku pliku brak kolumn klucza: %1; niczego nie zaimportowano.")
                     .arg(missing.join(QStringLiteral(", "))));
        return kod::Odmowa;
    }
    // The vehicle check reads the whole file before impexp::importuj runs, so a mismatch leaves
    // the tables untouched.
    if (!linesOfVehicle(ws, rows, file, dane.TAUTO.field(QStringLiteral("GAUTO")).asInt())) return kod::Odmowa;
    // Posted months stay as they are: the import refuses a file that would touch one.
    impexp::OpcjeImportu opcje;
    // The last posted month and the progress object go to the import.
    opcje.zaksiegowanyDo = ws.context().state.OstatniZaksiegowany;
    opcje.progress = &ws.context().progress;
    const impexp::WynikImportu wynik = impexp::importuj(trips, rows, file, ws.messages(), opcje);
    // BladPliku and Odrzucony return Odmowa without printing here; any message comes from what the
    // import reported through ws.messages().
    switch (wynik.stan) {
    case impexp::WynikImportu::Stan::BladPliku:
    case impexp::WynikImportu::Stan::Odrzucony:
        return kod::Odmowa;
    case impexp::WynikImportu::Stan::Przerwany:
        // A stopped import keeps the file under its name, as the window does.
        inv.terminal.line(QStringLiteral("%1 Import przerwany, plik %2 bez zmiany nazwy.")
                              .arg(impexp::podsumowanie(wynik), file));
        return kod::Odmowa;
    case impexp::WynikImportu::Stan::Wykonany:
        break;
    }
    // A file that kept its name was reported with a warning that holds the counts.
    if (wynik.przemianowany)
        inv.terminal.line(QStringLiteral("%1 Plik przemianowano na %2").arg(impexp::podsumowanie(wynik), wynik.nowaNazwa));
    // Even a completed import exits with Odmowa if any error message was recorded during it.
    return ws.messages().errors() == 0 ? kod::Ok : kod::Odmowa;
}

} // namespace

QList<Command> exchangeCommands()
{
    Command out;
    out.name = QStringLiteral("eksport");
    out.synopsis = QStringLiteral("--pojazd PNR [--miesiac MM] --plik F");
    out.summary = QStringLiteral("zapisuje ewidencję przebiegu pojazdu do pliku wymiany");
    out.description = QStringLiteral(
        "Zapisuje trasy pojazdu (wszystkie albo jednego miesiąca księgowania) ze wszystkimi polami\n"
        "jako tekst rozdzielany tabulatorami w kodowaniu Windows-1250 z CR LF, z wierszem nagłówka,\n"
        "tak jak okno „Export danych”. Istniejący plik zostaje zastąpiony.");
    out.options = {
        {QStringLiteral("--pojazd"), QStringLiteral("PNR"), QStringLiteral("numer rejestracyjny pojazdu"), true},
        {QStringLiteral("--miesiac"), QStringLiteral("MM"), QStringLiteral("tylko ten miesiąc księgowania (01–12)")},
        {QStringLiteral("--plik"), QStringLiteral("F"), QStringLiteral("plik do zapisania"), true},
    };
    // Both exchange commands keep the default workingDirectory, so they also accept --dir, --rok
    // and --tak, and take no positionals.
    out.run = eksport;

    Command in;
    in.name = QStringLiteral("import");
    in.synopsis = QStringLiteral("--pojazd PNR --plik F");
    in.summary = QStringLiteral("wczytuje trasy pojazdu z pliku wymiany");
    in.description = QStringLiteral(
        "Wczytuje plik w formacie eksportu, tak jak okno „Import danych”: kolumny przypisuje polom\n"
        "po nazwach z nagłówka, każdy wiersz odnajduje po kluczu (GAUTO, LP) i poprawia albo\n"
        "dopisuje; reguły wpisu (miesiąc i stawka z daty, wartość, trasa ze słownika) działają jak\n"
        "przy wpisywaniu. Wiersze muszą należeć do wskazanego pojazdu. Po imporcie plik dostaje\n"
        "nazwę z literą „z” na początku. Wiersz, którego tabela nie przyjmie, przerywa import;\n"
        "wiersze przed nim zostają zaimportowane. Plik, którego wiersz dotyczy zaksięgowanego miesiąca,\n"
        "ma kwotę lub kilometry poza zakresem albo datę spoza kalendarza, nie zostaje zaimportowany wcale.");
    // The key check in linesOfVehicle compares against the vehicle chosen by --pojazd.
    in.options = {
        {QStringLiteral("--pojazd"), QStringLiteral("PNR"), QStringLiteral("numer rejestracyjny pojazdu"), true},
        {QStringLiteral("--plik"), QStringLiteral("F"), QStringLiteral("plik do wczytania"), true},
    };
    in.run = import;
    return {out, in};
}

} // namespace dromak::cli
