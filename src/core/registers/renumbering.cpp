#include "core/registers/renumbering.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/ports.h"
#include "core/app/utils.h"
#include "core/registers/rates.h"
#include "core/store/store_routines.h"
#include "core/store/store_session.h"

#include <QHash>
#include <QSet>

namespace dromak {

namespace {

constexpr int kMaxList = 1000;

const QString kLP = QStringLiteral("LP");
const QString kAUTO = QStringLiteral("AUTO");

QString mm(int month)
{
    return FormatujMaske(QStringLiteral("99"), month);
}

// The entries of the unposted months in the order they are to be numbered, and the number the
// numbering continues from.
struct Plan {
    qint64 base = 0;
    QList<qint64> ids;  // AUTO of each entry, in numbering order
};

Plan listEntries(TDANE& dane, Table& second)
{
    SessionState& s = dane.context().state;
    ProgressPort& progress = dane.context().progress;
    Plan plan;
    if (s.OstatniZaksiegowany > 0) {
        s.WybranyMiesiac = mm(s.OstatniZaksiegowany);
        second.setIndexName(QString());
        second.setFiltered(true);
        second.refresh();
        second.last();
        plan.base = second.isEmpty() ? 0 : second.field(kLP).asInt();
    }
    second.setIndexName(QStringLiteral("Dinx"));
    second.setFiltered(true);
    for (int m = s.OstatniZaksiegowany + 1; m <= 12; ++m) {
        s.WybranyMiesiac = mm(m);
        second.refresh();
        progress.Start(QStringLiteral("Przenumerowanie mc: ") + mm(m), second.recordCount());
        for (second.first(); !second.eof(); second.next()) {
            progress.Postep();
            const qint64 id = second.field(kAUTO).asInt();
            if (plan.ids.size() >= kMaxList) {
                dane.context().messages.show(MessageKind::Error,
                                             QStringLiteral("Przekroczona tablica do przenumerowania.\n"
                                                            "Proszę zaksięgować miesiące poprzednie."));
                plan.ids[kMaxList - 1] = id;
            } else {
                plan.ids.append(id);
            }
        }
    }
    second.setIndexName(QString());
    second.setFiltered(false);
    return plan;
}

} // namespace

void Przenumeruj(TDANE& dane, Rejestr r)
{
    SessionState& s = dane.context().state;
    MessagePort& port = dane.context().messages;
    ProgressPort& progress = dane.context().progress;
    Table& view = rejestr::widok(dane, r);
    Table& second = rejestr::drugi(dane, r);
    if (!view.isOpen() || !second.isOpen()) return;
    second.refresh();
    if (second.isEmpty() || s.OstatniZaksiegowany == 12) return;

    ZapiszRekord(view, port);
    const QString remembered = s.WybranyMiesiac;
    const bool wasFiltered = second.filtered();
    Plan plan;
    try {
        plan = listEntries(dane, second);
    } catch (const StoreError& e) {
        s.WybranyMiesiac = remembered;
        progress.Stop();
        port.show(MessageKind::Error, e.message());
        return;
    }

    // Old numbers of every entry of the vehicle; the unlisted ones keep theirs.
    QHash<qint64, qint64> oldNumber;
    QSet<qint64> listed(plan.ids.begin(), plan.ids.end());
    QSet<qint64> taken;
    for (second.first(); !second.eof(); second.next()) {
        const qint64 id = second.field(kAUTO).asInt();
        const qint64 lp = second.field(kLP).asInt();
        oldNumber.insert(id, lp);
        if (!listed.contains(id)) taken.insert(lp);
    }
    // An entry whose new number another entry keeps cannot have it; it keeps its own number,
    // which in turn nobody else may take.
    QSet<qint64> failed;
    for (bool changed = true; changed;) {
        changed = false;
        QSet<qint64> blocked = taken;
        for (qint64 id : std::as_const(failed)) blocked.insert(oldNumber.value(id));
        for (qsizetype k = 0; k < plan.ids.size(); ++k) {
            const qint64 id = plan.ids[k];
            if (failed.contains(id)) continue;
            if (blocked.contains(plan.base + k + 1)) {
                failed.insert(id);
                changed = true;
            }
        }
    }

    progress.Start(QStringLiteral("Zapis nowej numeracji"), int(plan.ids.size()));
    try {
        Transaction tx(second);
        second.disableControls();
        // First out of the way, then into place: no entry ever meets another's number.
        for (int pass = 0; pass < 2; ++pass) {
            for (qsizetype k = 0; k < plan.ids.size(); ++k) {
                const qint64 id = plan.ids[k];
                if (pass == 1) progress.Postep();
                if (failed.contains(id) || !second.locate(kAUTO, id, false)) continue;
                second.edit();
                second.field(kLP).setInt(pass == 0 ? -(k + 1) - 1000000 : plan.base + k + 1);
                second.post();
            }
        }
        second.enableControls();
        tx.commit();
    } catch (const StoreError&) {
        // Rolled back: every entry keeps its number.
        second.enableControls();
        port.show(MessageKind::Error, QStringLiteral("Błąd zapisu"), {}, 1);
        failed.clear();
    }
    for (qsizetype k = 0; k < plan.ids.size(); ++k)
        if (failed.contains(plan.ids[k])) port.show(MessageKind::Error, QStringLiteral("Błąd zapisu"), {}, 1);

    progress.Stop();
    s.WybranyMiesiac = remembered;
    second.setFiltered(wasFiltered);
    view.refresh();
}

void Aktualizacjastawekwewidencji(TDANE& dane)
{
    Table& trips = dane.TTRASA;
    if (!trips.isOpen()) return;
    MessagePort& port = dane.context().messages;
    const qint64 poj = dane.TAUTO.isOpen() ? dane.TAUTO.field(QStringLiteral("POJ")).asInt() : 0;
    const Field date = trips.field(QStringLiteral("DATA"));
    const Field rate = trips.field(QStringLiteral("STAWKA"));
    // One commit for the whole run; each trip is still saved on its own.
    Transaction tx(trips);
    trips.disableControls();
    try {
        for (trips.first(); !trips.eof(); trips.next()) {
            WymusEdycje(trips);
            const double current = stawkaNaDzien(dane.TSTAWKA, date.asString(), poj);
            if (current != rate.asDouble()) {
                trips.field(QStringLiteral("STAWKA")).setDouble(current);
                ZapiszRekord(trips, port);
            }
        }
        trips.checkBrowseMode();
        trips.enableControls();
        tx.commit();
    } catch (const StoreError& e) {
        trips.cancel();
        trips.enableControls();
        port.show(MessageKind::Error, e.message());
    }
}

} // namespace dromak
