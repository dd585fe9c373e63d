#include "core/registers/register_commands.h"

#include "core/app/app_context.h"
#include "core/app/clock.h"
#include "core/app/data_module.h"
#include "core/app/locale.h"
#include "core/app/month_state.h"
#include "core/app/ports.h"
#include "core/app/utils.h"
#include "core/registers/date_picker.h"
#include "core/registers/entry_bounds.h"
#include "core/store/store_routines.h"

namespace dromak::rejestr {

namespace {

const QString kLP = QStringLiteral("LP");

SessionState& stan(TDANE& dane)
{
    return dane.context().state;
}

} // namespace

qint64 numerPojazdu(TDANE& dane)
{
    const qint64 gauto = dane.TAUTO.isOpen() ? dane.TAUTO.field(QStringLiteral("GAUTO")).asInt() : 0;
    if (gauto == 0)
        dane.context().messages.show(MessageKind::Error,
                                     QStringLiteral("Błędny numer automatyczny pojazdu.\n"
                                                    "Sprawdź, czy dane pojazdu zostały wczytane."));
    return gauto;
}

namespace {

// The vehicle's highest entry number over all months, 0 without entries.
qint64 najwyzszyNumer(Table& second)
{
    second.refresh();
    second.last();
    return second.isEmpty() ? 0 : second.field(kLP).asInt();
}

void bladTabeli(TDANE& dane, const StoreError& e)
{
    if (dynamic_cast<const PostAbandoned*>(&e)) return;
    dane.context().messages.show(MessageKind::Error, e.message());
}

} // namespace

Table& widok(TDANE& dane, Rejestr r)
{
    return r == Rejestr::Trasy ? dane.TTRASA : dane.TKOSZTY;
}

Table& drugi(TDANE& dane, Rejestr r)
{
    return r == Rejestr::Trasy ? dane.NTRASA : dane.NKOSZTY;
}

bool nowy(TDANE& dane, Rejestr r)
{
    SessionState& s = stan(dane);
    const qint64 gauto = numerPojazdu(dane);
    if (gauto == 0) return false;
    const int m = miesiace::wybrany(s);
    if (m <= s.OstatniZaksiegowany || m == 13) return false;
    Table& view = widok(dane, r);
    Table& second = drugi(dane, r);
    if (!view.isOpen() || !second.isOpen()) return false;
    // An entry still pending goes under the checks of its window; one they refuse stays as typed.
    if (!zapisz(dane, r)) return false;
    try {
        const qint64 lp = najwyzszyNumer(second) + 1;
        view.insert();
        view.field(kLP).setInt(lp);
        view.field(QStringLiteral("DATA")).setAsString(s.Dzisiaj);
        view.field(QStringLiteral("MC")).setAsString(s.WybranyMiesiac);
    } catch (const StoreError& e) {
        view.cancel();
        bladTabeli(dane, e);
        return false;
    }
    return true;
}

bool edycja(TDANE& dane, Rejestr r)
{
    Table& view = widok(dane, r);
    return view.isOpen() && view.recordCount() > 0;
}

bool kopiuj(TDANE& dane, Rejestr r)
{
    SessionState& s = stan(dane);
    const qint64 gauto = numerPojazdu(dane);
    if (gauto == 0) return false;
    Table& view = widok(dane, r);
    Table& second = drugi(dane, r);
    if (!view.isOpen() || !second.isOpen() || view.recordCount() == 0) return false;
    // The copy is written at once: which months are posted is looked at in the same step.
    const miesiace::KrokZapisu krok(dane);
    if (!krok.ok()) return false;

    // A copy goes into the selected month when it is open, otherwise into the first month
    // after the posted ones; "Wszystkie" is no month an entry can be posted to.
    const int m = miesiace::wybrany(s);
    QString mc;
    if (m <= 12 && m > s.OstatniZaksiegowany)
        mc = s.WybranyMiesiac;
    else if (s.OstatniZaksiegowany < 12)
        mc = FormatujMaske(QStringLiteral("99"), s.OstatniZaksiegowany + 1);
    if (mc.isEmpty()) {
        dane.context().messages.show(MessageKind::Warning,
                                     QStringLiteral("Wszystkie miesiące roku są zaksięgowane.\n"
                                                    "Wpisu nie można skopiować."));
        return false;
    }

    if (!zapisz(dane, r)) return false;
    qint64 lp = 0;
    try {
        if (view.recordCount() == 0) return false;
        lp = najwyzszyNumer(second) + 1;
        second.insert();
        second.field(QStringLiteral("GAUTO")).setInt(gauto);
        second.field(kLP).setInt(lp);
        second.field(QStringLiteral("MC")).setAsString(mc);
        QStringList copied;
        if (r == Rejestr::Trasy) {
            copied = {QStringLiteral("DATA"),   QStringLiteral("OPIS1"),  QStringLiteral("OPIS2"),
                      QStringLiteral("CEL1"),   QStringLiteral("CEL2"),   QStringLiteral("STAWKA"),
                      QStringLiteral("WARTOSC"), QStringLiteral("UWAGI1"), QStringLiteral("UWAGI2"),
                      QStringLiteral("L1"),     QStringLiteral("L2"),     QStringLiteral("L3"),
                      QStringLiteral("A1"),     QStringLiteral("A2"),     QStringLiteral("A3"),
                      QStringLiteral("B1"),     QStringLiteral("LKM")};
        } else {
            second.field(QStringLiteral("DATA")).setAsString(s.Dzisiaj);
            copied = {QStringLiteral("NUMER"),  QStringLiteral("OPIS1"),  QStringLiteral("OPIS2"),
                      QStringLiteral("WARTOSC"), QStringLiteral("UWAGI1"), QStringLiteral("UWAGI2"),
                      QStringLiteral("L1"),     QStringLiteral("B1")};
        }
        for (const QString& f : std::as_const(copied))
            second.field(f).setAsString(view.field(f).asString());
        ZapiszRekord(second, dane.context().messages);
        view.refresh();
    } catch (const StoreError& e) {
        second.cancel();
        bladTabeli(dane, e);
        return false;
    }
    // Found by its number whatever order the view is in.
    return view.locate(kLP, lp, false);
}

void kasuj(TDANE& dane, Rejestr r)
{
    SessionState& s = stan(dane);
    const int m = miesiace::wybrany(s);
    if (m <= 12 && s.KolorMiesiaca[size_t(m)] != MonthColour::BtnShadow) return;
    const Answer a = dane.context().messages.ask(
        Message{MessageKind::Warning, QStringLiteral("Czy Anulować zapis ?"), {}, Answer::Yes | Answer::No, 0});
    if (a != Answer::Yes) return;
    const miesiace::KrokZapisu krok(dane);
    if (!krok.ok()) return;
    // Another program may have closed the entry's month since the question was asked.
    if (dane.context().workdirLock && zablokowany(dane, r)) {
        dane.context().messages.show(MessageKind::Error,
                                     QStringLiteral("Miesiąc %1 jest zaksięgowany – wpisu nie można usunąć.")
                                         .arg(widok(dane, r).field(QStringLiteral("MC")).asString()));
        return;
    }
    try {
        widok(dane, r).remove();
    } catch (const StoreError&) {
        // Nothing to delete, or the file refused: the entry stays as it was.
    }
}

bool zapisz(TDANE& dane, Rejestr r)
{
    Table& view = widok(dane, r);
    if (!view.editing()) return true;
    // The text still in the editors goes into the fields first, so the check sees what is shown.
    Q_EMIT view.updateRecordRequested();
    if (!view.editing()) return true;
    const QString refused = entryProblem(view, r == Rejestr::Trasy);
    if (!refused.isEmpty()) {
        // Nothing is lost: the entry stays in editing with everything typed, to be corrected.
        dane.context().messages.show(MessageKind::Error, refused);
        return false;
    }
    // Another program may have closed the entry's month while its window was open: the look at
    // the summary on disk and the write are one step, which no posting can get between.
    const miesiace::KrokZapisu krok(dane);
    if (!krok.ok()) return false;
    if (dane.context().workdirLock && zablokowany(dane, r)) {
        dane.context().messages.show(MessageKind::Error,
                                     QStringLiteral("Miesiąc %1 jest zaksięgowany – wpisu nie można zapisać.")
                                         .arg(view.field(QStringLiteral("MC")).asString()));
        return false;
    }
    try {
        view.post();
        view.flushBuffers();
    } catch (const StoreError& e) {
        bladTabeli(dane, e);
        return false;
    }
    return true;
}

bool zamknij(TDANE& dane, Rejestr r)
{
    Table& view = widok(dane, r);
    if (!view.editing()) return true;
    const Answer a = dane.context().messages.ask(
        Message{MessageKind::Warning, QStringLiteral("Czy zapisać zmiany ?"), {}, Answer::Yes | Answer::No, 0});
    if (a == Answer::Yes) return zapisz(dane, r);
    view.cancel();
    return true;
}

bool zablokowany(TDANE& dane, Rejestr r)
{
    Table& view = widok(dane, r);
    if (!view.isOpen()) return false;
    const QString mc = view.field(QStringLiteral("MC")).asString();
    bool ok = false;
    const int m = mc.toInt(&ok);
    return mc.size() == 2 && ok && stan(dane).posted(m);
}

QDate dataDoKalendarza(TDANE& dane, const QString& typedDate, const QString& monthBox)
{
    const QString text = typedDate.left(4) + u'-' + monthBox + u'-' + typedDate.mid(8, 2);
    return AppLocale::instance().parseDate(text).value_or(dane.context().clock.today());
}

void ustawDate(TDANE& dane, Rejestr r, QDate picked)
{
    Table& view = widok(dane, r);
    try {
        WymusEdycje(view);
        view.field(QStringLiteral("DATA")).setAsString(kalendarz::doWpisu(picked));
    } catch (const StoreError& e) {
        bladTabeli(dane, e);
    }
}

} // namespace dromak::rejestr
