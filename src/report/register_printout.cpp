#include "report/register_printout.h"

#include "core/app/session.h"
#include "report/register_reports.h"
#include "report/report_painter.h"

namespace dromak::report {

WynikWydruku DrukujRejestrDoPdf(const SessionState& session, MessagePort& port, RodzajRejestru rodzaj, qint64 gauto,
                               const QString& miesiac, const QString& pdf, const QString& program, QDate dzis,
                               std::optional<int> pierwszaStrona)
{
    WynikWydruku w;
    bool ok = false;
    const int month = miesiac.toInt(&ok);
    if (!ok || miesiac.size() != 2 || month < 1 || month > 12) {
        w.blad = QStringLiteral("Miesiąc wydruku musi być liczbą od 01 do 12.");
        return w;
    }
    SessionState s = session;
    s.WybranyMiesiac = miesiac;
    TabeleRejestru tabele(s, rodzaj, gauto, miesiac);
    if (!tabele.blad().isEmpty()) {
        w.blad = tabele.blad();
        return w;
    }
    const std::optional<DaneRejestru> dane =
        ZbierzDaneRejestru(rodzaj, s, tabele.pojazdy(), tabele.rejestr(), tabele.para(), program, dzis);
    if (!dane) {
        w.blad = QStringLiteral("Brak pojazdu o numerze %1.").arg(gauto);
        return w;
    }
    RegisterListing listing(rodzaj);
    listing.Przygotuj(tabele.suma(), gauto, miesiac);
    if (pierwszaStrona) listing.przesuniecie = *pierwszaStrona - 1;
    const Layout layout = UlozRejestr(*dane, listing);
    w.strony = int(layout.pages.size());
    w.pierwszaStrona = listing.przesuniecie + 1;
    w.ostatniaStrona = listing.najwyzszaStrona;
    QString error;
    if (!writePdf(layout, pdf, &error)) {
        w.blad = QStringLiteral("Nie można zapisać pliku %1\n%2").arg(pdf, error);
        return w;
    }
    w.zapisano = listing.Zapisz(tabele.suma(), gauto, miesiac, port);
    w.ok = true;
    return w;
}

} // namespace dromak::report
