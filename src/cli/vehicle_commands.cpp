// pojazdy, pojazd-dodaj: the vehicles of the year.

#include "cli/command_table.h"
#include "cli/table_output.h"
#include "cli/workspace.h"
#include "core/app/data_module.h"
#include "core/app/locale.h"
#include "core/store/store_error.h"
#include "core/store/table.h"

namespace dromak::cli {

namespace {

// Columns of both commands' output, in printed order, so pojazd-dodaj prints its new vehicle the
// same way pojazdy lists vehicles.
const QStringList kListed{QStringLiteral("GAUTO"), QStringLiteral("PNR"), QStringLiteral("NAZ1"),
                          QStringLiteral("POJ")};

int pojazdy(Invocation& inv)
{
    Workspace ws(inv.args, inv.terminal);
    // Read access takes the shared lock; any failure has already been reported by open.
    if (!ws.open(Dostep::Odczyt)) return kod::Odmowa;
    Table& autos = ws.dane().TAUTO;
    if (!ws.require({&autos})) return kod::Odmowa;
    printHeader(kListed);
    // Reads view rows by position, so the vehicle cursor and its registers stay where they are.
    for (int row = 0; row < autos.viewRowCount(); ++row) printRow(autos, row, kListed);
    return kod::Ok;
}

// Ties a command-line option to the TAUTO field it fills and to the label named in a length error.
struct TextField {
    const char* option;
    const char* field;
    const char* label;
};

// The vehicle window's fields, in its order.
constexpr TextField kTexts[] = {
    {"--naz1", "NAZ1", "Nazwisko i Imię właściciela"}, {"--naz2", "NAZ2", "Nazwisko i Imię właściciela (2)"},
    {"--ul", "UL", "Ulica"},                           {"--kod", "KOD", "Kod"},
    {"--miejsc", "MIEJSC", "Poczta"},                  {"--ozn", "OZN", "Używający pojazd"},
    {"--pnr", "PNR", "Numer rejestracyjny"},           {"--marka", "MARKA", "Marka samochodu"},
};

int pojazdDodaj(Invocation& inv)
{
    const ParsedArguments& a = inv.args;
    Workspace ws(a, inv.terminal);
    // Default access is writing, so the lock is held for the whole check-then-append sequence
    // below.
    if (!ws.open()) return kod::Odmowa;
    Table& autos = ws.dane().TAUTO;
    if (!ws.require({&autos})) return kod::Odmowa;

    // Trimmed here, and it is this trimmed number that is stored and checked for uniqueness, not
    // the raw --pnr value.
    const QString pnr = a.value(QStringLiteral("--pnr")).trimmed();
    if (pnr.isEmpty()) {
        ws.error(QStringLiteral("Numer rejestracyjny nie może być pusty."));
        return kod::Odmowa;
    }
    // All checks run before the append, so a refused value leaves the table unchanged; the length
    // check uses the raw text, so surrounding blanks count against the field size.
    for (const TextField& t : kTexts) {
        const QString option = QString::fromLatin1(t.option);
        if (a.has(option) &&
            !wartosc::tekst(ws, a.value(option), autos.field(QString::fromLatin1(t.field)).size(),
                            QString::fromUtf8(t.label)))
            return kod::Odmowa;
    }
    // A value that does not parse as an integer, or a negative value, is refused.
    const std::optional<qint64> poj = AppLocale::instance().parseInt(a.value(QStringLiteral("--poj")));
    if (!poj || *poj < 0) {
        ws.error(QStringLiteral("Błędna pojemność silnika: %1").arg(a.value(QStringLiteral("--poj"))));
        return kod::Odmowa;
    }
    // Commands find a vehicle by its registration number, so it has to stay unique.
    if (!ws.vehiclesWith(pnr).isEmpty()) {
        ws.error(QStringLiteral("Pojazd o numerze rejestracyjnym %1 już istnieje.").arg(pnr));
        return kod::Odmowa;
    }

    try {
        autos.append();
        for (const TextField& t : kTexts) {
            const QString option = QString::fromLatin1(t.option);
            // Copies the raw option values, --pnr among them; the next step overwrites PNR with
            // the trimmed number.
            if (a.has(option)) autos.field(QString::fromLatin1(t.field)).setAsString(a.value(option));
        }
        autos.field(QStringLiteral("PNR")).setAsString(pnr);
        autos.field(QStringLiteral("POJ")).setInt(*poj);
        autos.post();
        autos.flushBuffers();
    } catch (const StoreError& e) {
        // A StoreError from any step, whether append, field setting, post or flush, leads to
        // cancel and a write error.
        autos.cancel();
        ws.error(QStringLiteral("Błąd zapisu\n") + e.message());
        return kod::Odmowa;
    }
    printHeader(kListed);
    // Prints the current record, which after post is the new vehicle.
    printRecord(autos, kListed);
    return kod::Ok;
}

} // namespace

// Builds the two command entries: the run functions above plus the texts shown by help.
QList<Command> vehicleCommands()
{
    Command list;
    list.name = QStringLiteral("pojazdy");
    list.summary = QStringLiteral("lista pojazdów roku (TSV: GAUTO, PNR, NAZ1, POJ)");
    list.description = QStringLiteral(
        "Wypisuje pojazdy roku na standardowe wyjście jako tabelę rozdzielaną tabulatorami:\n"
        "wiersz nagłówka GAUTO, PNR, NAZ1, POJ i po jednym wierszu na pojazd.");
    list.run = pojazdy;

    Command add;
    add.name = QStringLiteral("pojazd-dodaj");
    add.synopsis = QStringLiteral("--pnr PNR --poj N [--naz1 T --naz2 T --ul T --kod T --miejsc T --ozn T --marka T]");
    add.summary = QStringLiteral("dopisuje pojazd");
    add.description = QStringLiteral(
        "Dopisuje pojazd i wypisuje go jak polecenie pojazdy. Numer rejestracyjny musi być\n"
        "niepowtarzalny: po nim pozostałe polecenia znajdują pojazd.");
    // The two options marked true are the ones the synopsis shows without brackets.
    add.options = {
        {QStringLiteral("--pnr"), QStringLiteral("PNR"), QStringLiteral("numer rejestracyjny (do 15 znaków)"), true},
        {QStringLiteral("--poj"), QStringLiteral("N"), QStringLiteral("pojemność silnika w cm3"), true},
        {QStringLiteral("--naz1"), QStringLiteral("T"), QStringLiteral("nazwisko i imię właściciela")},
        {QStringLiteral("--naz2"), QStringLiteral("T"), QStringLiteral("drugi wiersz nazwiska i imienia")},
        {QStringLiteral("--ul"), QStringLiteral("T"), QStringLiteral("ulica")},
        {QStringLiteral("--kod"), QStringLiteral("T"), QStringLiteral("kod pocztowy")},
        {QStringLiteral("--miejsc"), QStringLiteral("T"), QStringLiteral("poczta")},
        {QStringLiteral("--ozn"), QStringLiteral("T"), QStringLiteral("używający pojazd (Pracownik, Właściciel)")},
        {QStringLiteral("--marka"), QStringLiteral("T"), QStringLiteral("marka samochodu")},
    };
    add.run = pojazdDodaj;
    return {list, add};
}

} // namespace dromak::cli
