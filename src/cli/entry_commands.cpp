// trasa-dodaj, koszt-dodaj: new entries of the registers, under the rules of the entry windows.

#include "cli/command_table.h"
#include "cli/table_output.h"
#include "cli/workspace.h"
#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "core/app/utils.h"
#include "core/registers/entry_bounds.h"
#include "core/registers/register_commands.h"
#include "core/store/store_error.h"
#include "core/store/table.h"

#include <span>

namespace dromak::cli {

namespace {

// Ties a command-line option to the register field it fills and to the label used when its text is
// rejected.
struct TextOption {
    const char* option;
    const char* field;
    const char* label;
};

// Trip options whose text goes into fields of the trip view. Both textsFit and the writing loop
// walk this same list, so adding an option here covers checking and storing.
constexpr TextOption kTripTexts[] = {
    {"--opis", "OPIS1", "Opis trasy wyjazdu"}, {"--opis2", "OPIS2", "Opis trasy wyjazdu (2)"},
    {"--cel", "CEL1", "Cel wyjazdu"},          {"--cel2", "CEL2", "Cel wyjazdu (2)"},
    {"--uwagi", "UWAGI1", "Uwagi"},
};

constexpr TextOption kCostTexts[] = {
    {"--numer", "NUMER", "Numer dokumentu"},
    {"--opis", "OPIS1", "Określenie (rodzaj) poniesionego wydatku"},
    {"--uwagi", "UWAGI1", "Uwagi"},
};

// Columns printed for the added entry, by field name, in this order.
const QStringList kTripShown{QStringLiteral("LP"),   QStringLiteral("MC"),     QStringLiteral("DATA"),
                             QStringLiteral("OPIS1"), QStringLiteral("CEL1"),  QStringLiteral("LKM"),
                             QStringLiteral("STAWKA"), QStringLiteral("WARTOSC"), QStringLiteral("UWAGI1")};
const QStringList kCostShown{QStringLiteral("LP"),    QStringLiteral("MC"),      QStringLiteral("DATA"),
                             QStringLiteral("NUMER"), QStringLiteral("OPIS1"),   QStringLiteral("WARTOSC"),
                             QStringLiteral("UWAGI1")};

// Checks every given text option before anything is written. It passes the text, the target
// field's size and the label to wartosc::tekst, and the first false from it refuses the whole
// entry.
bool textsFit(Workspace& ws, const ParsedArguments& a, Table& view, std::span<const TextOption> texts)
{
    for (const TextOption& t : texts) {
        const QString option = QString::fromLatin1(t.option);
        if (a.has(option) &&
            !wartosc::tekst(ws, a.value(option), view.field(QString::fromLatin1(t.field)).size(),
                            QString::fromUtf8(t.label)))
            return false;
    }
    return true;
}

// The entry typed on the command line, added as the "new entry" command and its window add one:
// the vehicle's next number in the month of the date, refused in a posted month. The date goes
// in first, so its rules (month, rate, value) run before the values that follow.
int addEntry(Invocation& inv, Rejestr r)
{
    const ParsedArguments& a = inv.args;
    Workspace ws(a, inv.terminal);
    // open() without an access argument, unlike the read-only open in eksport.
    if (!ws.open()) return kod::Odmowa;
    TDANE& dane = ws.dane();
    Table& view = rejestr::widok(dane, r);
    const bool trips = r == Rejestr::Trasy;
    // The vehicle table, the register view, the table rejestr::drugi gives for r, and TSUMA must
    // all be available. A trip also needs TSTAWKA.
    if (!ws.require({&dane.TAUTO, &view, &rejestr::drugi(dane, r), &dane.TSUMA})) return kod::Odmowa;
    if (trips && !ws.require({&dane.TSTAWKA})) return kod::Odmowa;

    // --data is required by both commands, so parse has already ensured it exists; wartosc::data
    // decides if it is valid.
    const std::optional<QString> data = wartosc::data(ws, a.value(QStringLiteral("--data")));
    if (!data) return kod::Odmowa;
    const std::span<const TextOption> texts = trips ? std::span<const TextOption>(kTripTexts)
                                                    : std::span<const TextOption>(kCostTexts);
    if (!textsFit(ws, a, view, texts)) return kod::Odmowa;
    std::optional<double> number;
    // The one numeric option depends on the register: kilometres for a trip, an amount for a cost.
    // It may be omitted, and then no numeric field is set.
    const QString numberOption = trips ? QStringLiteral("--km") : QStringLiteral("--wartosc");
    if (a.has(numberOption)) {
        number = wartosc::liczba(ws, a.value(numberOption), trips ? QStringLiteral("Liczba kilometrów")
                                                                  : QStringLiteral("Wartość"));
        if (!number) return kod::Odmowa;
        // A cost is checked as it is stored, to the grosz.
        if (!trips) number = Zaokraglij2(*number);
        // checkEntryBounds returns an empty string when the number is within range for that field,
        // or a message that refuses the entry. Trip kilometres are checked unrounded.
        const QString outside = checkEntryBounds(trips ? QStringLiteral("LKM") : QStringLiteral("WARTOSC"), *number);
        if (!outside.isEmpty()) {
            ws.error(outside);
            return kod::Odmowa;
        }
    }
    // All typed values are validated before the vehicle is looked up, so argument errors come
    // first.
    if (!ws.selectVehicle(a.value(QStringLiteral("--pojazd")))) return kod::Odmowa;

    SessionState& s = ws.context().state;
    // The year comes from characters 0–3 of RRRR.MM.DD. A different year only warns; the entry is
    // still added.
    if (data->left(4) != s.BiezacyRok)
        ws.messages().show(MessageKind::Warning,
                           QStringLiteral("Data %1 nie należy do roku %2.").arg(*data, s.BiezacyRok));
    // Characters 5–6 of RRRR.MM.DD become the selected month, and the filter is applied before the
    // posted-month check and before the new record is numbered.
    s.WybranyMiesiac = data->mid(5, 2);
    miesiace::zastosujFiltr(dane);
    // Refused when the selected month is itself posted, or when it is not later than the last
    // posted month.
    if (miesiace::zaksiegowany(s) || miesiace::wybrany(s) <= s.OstatniZaksiegowany) {
        ws.error(QStringLiteral("Miesiąc %1 jest zaksięgowany – nowego wpisu nie można dodać.").arg(s.WybranyMiesiac));
        return kod::Odmowa;
    }
    if (!rejestr::nowy(dane, r)) {
        // rejestr::nowy may already have reported a reason. The generic message is added only when
        // no error was recorded, so there is always exactly one explanation.
        if (ws.messages().errors() == 0) ws.error(QStringLiteral("Nie można dodać wpisu."));
        return kod::Odmowa;
    }
    // A StoreError from any field setter cancels the unsaved record, so nothing half-filled is
    // kept.
    try {
        view.field(QStringLiteral("DATA")).setAsString(*data);
        for (const TextOption& t : texts) {
            const QString option = QString::fromLatin1(t.option);
            if (a.has(option)) view.field(QString::fromLatin1(t.field)).setAsString(a.value(option));
        }
        if (number) {
            if (trips)
                view.field(QStringLiteral("LKM")).setDouble(*number);
            else
                view.field(QStringLiteral("WARTOSC")).setDouble(*number);
        }
    } catch (const StoreError& e) {
        view.cancel();
        ws.error(e.message());
        return kod::Odmowa;
    }
    // If saving fails, the record is cancelled and the command returns Odmowa without adding a
    // message of its own.
    if (!rejestr::zapisz(dane, r)) {
        view.cancel();
        return kod::Odmowa;
    }
    // Only after a successful save is the entry printed: a header line, then the record's values
    // in the same column order.
    const QStringList& shown = trips ? kTripShown : kCostShown;
    printHeader(shown);
    printRecord(view, shown);
    return kod::Ok;
}

} // namespace

QList<Command> entryCommands()
{
    Command trip;
    trip.name = QStringLiteral("trasa-dodaj");
    trip.synopsis =
        QStringLiteral("--pojazd PNR --data RRRR.MM.DD [--opis T] [--cel T] [--km N] [--uwagi T]");
    trip.summary = QStringLiteral("dopisuje trasę do ewidencji przebiegu");
    trip.description = QStringLiteral(
        "Dopisuje trasę z kolejnym numerem wpisu pojazdu, tak jak okno „Opis trasy”: miesiąc\n"
        "księgowania i stawka za 1 km wynikają z daty, trasa ze słownika wnosi cel i kilometry,\n"
        "wartość = kilometry × stawka (zaokrąglona do groszy). Podany cel i kilometry zastępują\n"
        "te ze słownika. W zaksięgowanym miesiącu wpisu nie można dodać. Liczby z przecinkiem\n"
        "lub kropką dziesiętną. Dodany wpis trafia na standardowe wyjście (TSV).");
    // For a trip only the vehicle and the date are required. Trailing true marks required options;
    // the rest default to optional.
    trip.options = {
        {QStringLiteral("--pojazd"), QStringLiteral("PNR"), QStringLiteral("numer rejestracyjny pojazdu"), true},
        {QStringLiteral("--data"), QStringLiteral("RRRR.MM.DD"), QStringLiteral("data wyjazdu"), true},
        {QStringLiteral("--opis"), QStringLiteral("T"), QStringLiteral("opis trasy (skąd – dokąd)")},
        {QStringLiteral("--opis2"), QStringLiteral("T"), QStringLiteral("drugi wiersz opisu trasy")},
        {QStringLiteral("--cel"), QStringLiteral("T"), QStringLiteral("cel wyjazdu")},
        {QStringLiteral("--cel2"), QStringLiteral("T"), QStringLiteral("drugi wiersz celu wyjazdu")},
        {QStringLiteral("--km"), QStringLiteral("N"), QStringLiteral("liczba przejechanych kilometrów")},
        {QStringLiteral("--uwagi"), QStringLiteral("T"), QStringLiteral("uwagi")},
    };
    // Both commands share addEntry. The register passed in picks the text list, the numeric
    // option, the required tables and the printed columns.
    trip.run = [](Invocation& inv) { return addEntry(inv, Rejestr::Trasy); };

    Command cost;
    cost.name = QStringLiteral("koszt-dodaj");
    cost.synopsis = QStringLiteral("--pojazd PNR --data RRRR.MM.DD --numer T --opis T --wartosc N [--uwagi T]");
    cost.summary = QStringLiteral("dopisuje wydatek do ewidencji kosztów");
    cost.description = QStringLiteral(
        "Dopisuje wydatek z kolejnym numerem wpisu pojazdu, tak jak okno kosztów: miesiąc\n"
        "księgowania wynika z daty dokumentu. W zaksięgowanym miesiącu wpisu nie można dodać.\n"
        "Wartość z przecinkiem lub kropką dziesiętną. Dodany wpis trafia na standardowe wyjście.");
    // For a cost every option except --uwagi is required.
    cost.options = {
        {QStringLiteral("--pojazd"), QStringLiteral("PNR"), QStringLiteral("numer rejestracyjny pojazdu"), true},
        {QStringLiteral("--data"), QStringLiteral("RRRR.MM.DD"), QStringLiteral("data dokumentu"), true},
        {QStringLiteral("--numer"), QStringLiteral("T"), QStringLiteral("numer dokumentu"), true},
        {QStringLiteral("--opis"), QStringLiteral("T"), QStringLiteral("rodzaj wydatku"), true},
        {QStringLiteral("--wartosc"), QStringLiteral("N"), QStringLiteral("kwota wydatku"), true},
        {QStringLiteral("--uwagi"), QStringLiteral("T"), QStringLiteral("uwagi")},
    };
    cost.run = [](Invocation& inv) { return addEntry(inv, Rejestr::Koszty); };
    return {trip, cost};
}

} // namespace dromak::cli
