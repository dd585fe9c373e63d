/*
 * Prints one vehicle's monthly register, either to a PDF without a window or through the main
 * window's preview. Both paths gather the register data, let RegisterListing prepare the year's
 * page numbering from the summary table, lay the pages out, and then store the last page number
 * back with Zapisz. The PDF path validates the month and the output file, opens its own tables for
 * a copy of the session, and writes the file before storing anything. It also separates a failed
 * file write from a failed number store in its result. ErrorWatch sits between Zapisz and the
 * caller's message port so that an error reported only to the user still marks the store as
 * failed.
 */
#include "report/register_printout.h"

#include "core/app/app_context.h"
#include "core/app/clock.h"
#include "core/app/data_module.h"
#include "core/app/ports.h"
#include "core/app/session.h"
#include "core/maintenance/output_target.h"
#include "core/store/store_error.h"
#include "core/store/table.h"
#include "report/register_reports.h"
#include "report/report_painter.h"
#include "report/report_preview.h"

#include <QGuiApplication>

namespace dromak::report {

namespace {

// Passes messages on and notes whether an error was among them: storing the page number tells
// its failure only to the user.
class ErrorWatch final : public MessagePort {
public:
    explicit ErrorWatch(MessagePort& target)
        : m_target(target)
    {
    }
    Answer ask(const Message& message) override
    {
        // Only the Error kind sets the flag; other kinds pass through unmarked, and the flag is
        // never cleared.
        if (message.kind == MessageKind::Error) m_error = true;
        return m_target.ask(message);
    }
    void beep() override { m_target.beep(); }
    [[nodiscard]] bool error() const { return m_error; }

private:
    MessagePort& m_target;
    bool m_error = false;
};

} // namespace

WynikWydruku DrukujRejestrDoPdf(const SessionState& session, MessagePort& port, RodzajRejestru rodzaj,
                                qint64 gauto, const QString& miesiac, const QString& pdf,
                                const QString& program, QDate dzis, std::optional<int> pierwszaStrona)
{
    WynikWydruku w;
    bool ok = false;
    // "1" and "001" parse but fail the two-character check; "13" fails the range, so the
    // all-months value cannot be printed here.
    const int month = miesiac.toInt(&ok);
    if (!ok || miesiac.size() != 2 || month < 1 || month > 12) {
        w.blad = QStringLiteral("Miesiąc wydruku musi być liczbą od 01 do 12.");
        return w;
    }
    if (const QString why = odmowaPlikuWyjsciowego(session, pdf); !why.isEmpty()) {
        w.blad = why;
        return w;
    }
    // The copy carries the month into this printout's own tables and leaves the caller's session
    // unchanged.
    SessionState s = session;
    s.WybranyMiesiac = miesiac;
    TabeleRejestru tabele(s, rodzaj, gauto, miesiac);
    if (!tabele.blad().isEmpty()) {
        w.blad = tabele.blad();
        return w;
    }
    // A missing result means the vehicle number was not found; the report names gauto.
    const std::optional<DaneRejestru> dane =
        ZbierzDaneRejestru(rodzaj, s, tabele.pojazdy(), tabele.rejestr(), tabele.para(), program, dzis);
    if (!dane) {
        w.blad = QStringLiteral("Brak pojazdu o numerze %1.").arg(gauto);
        return w;
    }
    RegisterListing listing(rodzaj);
    listing.Przygotuj(tabele.suma(), gauto, miesiac);
    // A given first page overrides the continued numbering: a first page of 5 sets przesuniecie to
    // 4.
    if (pierwszaStrona) listing.przesuniecie = *pierwszaStrona - 1;
    const Layout layout = UlozRejestr(*dane, listing);
    w.strony = int(layout.pages.size());
    // The page numbers are filled in before the write, so a failed write still reports them
    // alongside the error.
    w.pierwszaStrona = listing.przesuniecie + 1;
    w.ostatniaStrona = listing.najwyzszaStrona;
    QString error;
    if (!writePdf(layout, pdf, &error)) {
        w.blad = QStringLiteral("Nie można zapisać pliku %1\n%2").arg(pdf, error);
        return w;
    }
    w.ok = true;
    Table& suma = tabele.suma();
    bool row = false;
    // Whether the month already has a summary row decides below whether a failed store is
    // reported; a read error here is kept as the numbering error.
    try {
        row = suma.isOpen() && suma.findKey({Value(gauto), Value(miesiac)});
    } catch (const StoreError& e) {
        w.bladNumeracji = e.message();
    }
    ErrorWatch watch(port);
    // The store counts as done only when Zapisz succeeds and no Error message passed through the
    // watch.
    w.zapisano = listing.Zapisz(suma, gauto, miesiac, watch) && !watch.error();
    // A month without a summary row, with no error, stays silent: zapisano is false and
    // bladNumeracji stays empty. Otherwise this message replaces any earlier read error.
    if (!w.zapisano && (row || watch.error() || !w.bladNumeracji.isEmpty()))
        w.bladNumeracji = QStringLiteral("Numer ostatniej strony (%1) nie został zapisany w zestawieniu miesiąca %2: "
                                         "nie można zapisać tabeli %3.")
                              .arg(w.ostatniaStrona)
                              .arg(miesiac, suma.fileName());
    return w;
}

void DrukujRejestr(AppContext& context, RodzajRejestru rodzaj, QWidget* parent, const Numerator& numerator,
                   const Presenter& presenter)
{
    SessionState& s = context.state;
    // The registers are printed one month at a time.
    if (s.WybranyMiesiac == u"13" || !context.hasDANE()) return;
    TDANE& dane = context.DANE();
    Table& rejestr = rodzaj == RodzajRejestru::Ewidencja ? dane.TTRASA : dane.TKOSZTY;
    // Reading the entries moves the cursor, which would post an entry still being edited.
    if (rejestr.editing()) {
        context.messages.show(MessageKind::Information,
                              QStringLiteral("Zapisz lub anuluj zmiany edytowanego wpisu przed wydrukiem."));
        return;
    }
    std::optional<DaneRejestru> dr;
    try {
        // A read error from the tables becomes a message, and nothing is laid out or stored.
        dr = ZbierzDaneRejestru(rodzaj, s, dane.TAUTO, rejestr, dane.TPARA,
                                QGuiApplication::applicationDisplayName(), context.clock.today());
    } catch (const StoreError& e) {
        context.messages.show(MessageKind::Error, QStringLiteral("Błąd odczytu danych :\n") + e.message());
        return;
    }
    if (!dr) {
        context.messages.show(MessageKind::Information, QStringLiteral("Nie wybrano pojazdu."));
        return;
    }
    // GAUTO is read from the vehicle cursor only after ZbierzDaneRejestru has confirmed that a
    // vehicle is selected.
    const qint64 gauto = dane.TAUTO.field(QStringLiteral("GAUTO")).asInt();
    const QString miesiac = s.WybranyMiesiac;
    RegisterListing listing(rodzaj);
    listing.Przygotuj(dane.TSUMA, gauto, miesiac);
    // Without a numerator the prepared numbering is used as it is; a numerator that returns false
    // cancels before anything is laid out or stored.
    if (numerator && !numerator(listing)) return;
    const Layout layout = UlozRejestr(*dr, listing);
    if (presenter)
        presenter(layout, dr->nazwaPliku());
    else
        showReport(layout, context, parent, dr->nazwaPliku());
    // Stored whether or not anything was printed from the preview.
    listing.Zapisz(dane.TSUMA, gauto, miesiac, context.messages);
}

} // namespace dromak::report
