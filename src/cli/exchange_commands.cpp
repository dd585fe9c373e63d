// eksport, import: the trip register in the exchange format of the export and import window.

#include "cli/command_table.h"
#include "cli/workspace.h"
#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/locale.h"
#include "core/app/month_state.h"
#include "core/maintenance/export_import.h"
#include "core/store/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace dromak::cli {

namespace {

int eksport(Invocation& inv)
{
    const ParsedArguments& a = inv.args;
    Workspace ws(a, inv.terminal);
    if (!ws.open(Dostep::Odczyt)) return kod::Odmowa;
    TDANE& dane = ws.dane();
    if (!ws.require({&dane.TAUTO, &dane.TTRASA})) return kod::Odmowa;
    QString month = QStringLiteral("13");
    if (a.has(QStringLiteral("--miesiac"))) {
        const std::optional<QString> m = wartosc::miesiac(ws, a.value(QStringLiteral("--miesiac")));
        if (!m) return kod::Odmowa;
        month = *m;
    }
    if (!ws.selectVehicle(a.value(QStringLiteral("--pojazd")))) return kod::Odmowa;
    // What the window exports is what the trip view shows: the vehicle, in the selected month.
    ws.context().state.WybranyMiesiac = month;
    miesiace::zastosujFiltr(dane);
    const QString file = a.value(QStringLiteral("--plik"));
    QString blad;
    if (!impexp::eksportuj(dane.TTRASA, impexp::wiersze(dane.TTRASA, true), file, &blad)) {
        ws.error(QStringLiteral("Nie można zapisać pliku %1: %2").arg(file, wartosc::dlaczegoNieZapisano(file, blad)));
        return kod::Odmowa;
    }
    inv.terminal.line(QStringLiteral("Zapisano wpisów: %1 do pliku %2").arg(dane.TTRASA.recordCount()).arg(file));
    return kod::Ok;
}

// Every line of the file has to belong to the vehicle named: the key of an entry holds its
// vehicle's number, and a line of another vehicle would land where no vehicle shows it.
bool linesOfVehicle(Workspace& ws, const QList<Mapowanie>& rows, const QString& file, qint64 gauto)
{
    qsizetype column = -1;
    for (qsizetype j = 0; j < rows.size(); ++j)
        if (rows[j].pole == u"GAUTO" && !rows[j].polePliku.trimmed().isEmpty()) column = j;
    if (column < 0) return true;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return true;  // the import says why
    const QStringList lines = impexp::linie(in.readAll());
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QStringList values = impexp::wartosci(lines[n]);
        const QString value = values.value(column).trimmed();
        if (value == QString::number(gauto)) continue;
        ws.error(QStringLiteral("Wiersz %1 pliku należy do pojazdu o numerze automatycznym „%2”, a pojazd %3 ma "
                                "numer %4.\nPopraw kolumnę %5 pliku; niczego nie zaimportowano.")
                     .arg(n + 1)
                     .arg(value, ws.dane().TAUTO.field(QStringLiteral("PNR")).asString())
                     .arg(gauto)
                     .arg(rows[column].polePliku));
        return false;
    }
    return true;
}

// The command line keeps its word that posted months do not change: a line that would change or
// add an entry of a posted month (by its month, its date or the entry it replaces) stops the
// import before anything is written.
bool nothingInPostedMonths(Workspace& ws, const QList<Mapowanie>& rows, const QString& file)
{
    const int posted = ws.context().state.OstatniZaksiegowany;
    if (posted == 0) return true;
    auto column = [&](const QString& field) {
        for (qsizetype j = 0; j < rows.size(); ++j)
            if (rows[j].pole == field && !rows[j].polePliku.trimmed().isEmpty()) return j;
        return qsizetype(-1);
    };
    const qsizetype lpColumn = column(QStringLiteral("LP"));
    const qsizetype dataColumn = column(QStringLiteral("DATA"));
    const qsizetype mcColumn = column(QStringLiteral("MC"));
    const AppLocale& loc = AppLocale::instance();
    auto month = [&](const QString& text) { return int(loc.parseInt(text).value_or(0)); };

    QHash<qint64, int> monthOfEntry;
    Table& entries = ws.dane().NTRASA;
    entries.refresh();
    for (entries.first(); !entries.eof(); entries.next())
        monthOfEntry.insert(entries.field(QStringLiteral("LP")).asInt(), month(entries.field(QStringLiteral("MC")).asString()));

    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return true;  // the import says why
    const QStringList lines = impexp::linie(in.readAll());
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QStringList values = impexp::wartosci(lines[n]);
        QList<int> months;
        if (mcColumn >= 0) months << month(values.value(mcColumn));
        if (dataColumn >= 0) months << month(values.value(dataColumn).trimmed().mid(5, 2));
        if (lpColumn >= 0) months << monthOfEntry.value(loc.parseInt(values.value(lpColumn)).value_or(0), 0);
        for (int m : std::as_const(months)) {
            if (m < 1 || m > posted) continue;
            ws.error(QStringLiteral("Wiersz %1 pliku dotyczy miesiąca %2, który jest zaksięgowany; niczego nie "
                                    "zaimportowano.\nOdksięguj miesiąc albo usuń ten wiersz z pliku.")
                         .arg(n + 1)
                         .arg(m, 2, 10, QLatin1Char('0')));
            return false;
        }
    }
    return true;
}

int import(Invocation& inv)
{
    const ParsedArguments& a = inv.args;
    Workspace ws(a, inv.terminal);
    if (!ws.open()) return kod::Odmowa;
    TDANE& dane = ws.dane();
    Table& trips = dane.TTRASA;
    if (!ws.require({&dane.TAUTO, &trips, &dane.TSTAWKA})) return kod::Odmowa;
    const QString file = a.value(QStringLiteral("--plik"));
    if (!QFileInfo(file).isFile()) {
        ws.error(QStringLiteral("Brak pliku: ") + file);
        return kod::Odmowa;
    }
    if (!ws.selectVehicle(a.value(QStringLiteral("--pojazd")))) return kod::Odmowa;

    // Every month of the vehicle, as the window's import sees it.
    ws.context().state.WybranyMiesiac = QStringLiteral("13");
    miesiace::zastosujFiltr(dane);
    QList<Mapowanie> rows = impexp::wierszeImportu(trips);
    QString blad;
    const bool allowed = impexp::czytajNaglowek(trips, rows, file, &blad);
    if (!blad.isEmpty()) {
        ws.error(QStringLiteral("Nie można odczytać pliku %1:\n%2").arg(file, blad));
        return kod::Odmowa;
    }
    if (!allowed) {
        QStringList missing;
        for (const Mapowanie& m : std::as_const(rows))
            if (m.klucz && m.polePliku.trimmed().isEmpty()) missing << m.poleBazy;
        ws.error(QStringLiteral("W nagłówku pliku brak kolumn klucza: %1; niczego nie zaimportowano.")
                     .arg(missing.join(QStringLiteral(", "))));
        return kod::Odmowa;
    }
    if (!linesOfVehicle(ws, rows, file, dane.TAUTO.field(QStringLiteral("GAUTO")).asInt())) return kod::Odmowa;
    if (!nothingInPostedMonths(ws, rows, file)) return kod::Odmowa;

    const int imported = impexp::importuj(trips, rows, file, ws.messages(), &ws.context().progress);
    if (imported < 0) return kod::Odmowa;
    // A stopped import keeps the file under its name, as the window does.
    if (QFileInfo::exists(file)) {
        inv.terminal.line(QStringLiteral("Zaimportowano wierszy: %1; import przerwany, plik %2 bez zmiany nazwy.")
                              .arg(imported)
                              .arg(file));
        return kod::Odmowa;
    }
    const QFileInfo info(file);
    inv.terminal.line(QStringLiteral("Zaimportowano wierszy: %1; plik przemianowano na %2")
                          .arg(imported)
                          .arg(info.path() + QStringLiteral("/z") + info.fileName()));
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
        "wiersze przed nim zostają zaimportowane.");
    in.options = {
        {QStringLiteral("--pojazd"), QStringLiteral("PNR"), QStringLiteral("numer rejestracyjny pojazdu"), true},
        {QStringLiteral("--plik"), QStringLiteral("F"), QStringLiteral("plik do wczytania"), true},
    };
    in.run = import;
    return {out, in};
}

} // namespace dromak::cli
