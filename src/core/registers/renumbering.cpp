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

const QString kLP = QStringLiteral("LP");
const QString kAUTO = QStringLiteral("AUTO");

QString mm(int month)
{
    return FormatujMaske(QStringLiteral("99"), month);
}

// The second cursor is shared with numbering, copying and posting, which expect it on the
// primary index over every month. Whatever way the renumbering ends, it gets back the order
// and filter it had, the record in editing is dropped, the selected month comes back and the
// progress window closes.
class CursorRestore {
public:
    CursorRestore(Table& second, SessionState& state, ProgressPort& progress)
        : m_second(second)
        , m_state(state)
        , m_progress(progress)
        , m_index(second.indexName())
        , m_filtered(second.filtered())
        , m_month(state.WybranyMiesiac)
    {
    }
    CursorRestore(const CursorRestore&) = delete;
    CursorRestore& operator=(const CursorRestore&) = delete;
    ~CursorRestore()
    {
        m_state.WybranyMiesiac = m_month;
        try {
            if (m_second.editing()) m_second.cancel();
            if (m_second.indexName() != m_index) m_second.setIndexName(m_index);
            m_second.setFiltered(m_filtered);
            // The month filter follows WybranyMiesiac: the set is evaluated again for it.
            m_second.refresh();
        } catch (const StoreError&) {
            // The file failed already; the next command that reads the cursor reports it.
        }
        m_progress.Stop();
    }

private:
    Table& m_second;
    SessionState& m_state;
    ProgressPort& m_progress;
    const QString m_index;
    const bool m_filtered;
    const QString m_month;
};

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
            plan.ids.append(second.field(kAUTO).asInt());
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
    QSet<qint64> failed;
    Plan plan;
    bool writing = false;
    {
        const CursorRestore restore(second, s, progress);
        try {
            plan = listEntries(dane, second);

            // Old numbers of every entry of the vehicle; the unlisted ones keep theirs.
            QHash<qint64, qint64> oldNumber;
            const QSet<qint64> listed(plan.ids.begin(), plan.ids.end());
            QSet<qint64> taken;
            for (second.first(); !second.eof(); second.next()) {
                const qint64 id = second.field(kAUTO).asInt();
                const qint64 lp = second.field(kLP).asInt();
                oldNumber.insert(id, lp);
                if (!listed.contains(id)) taken.insert(lp);
            }
            // An entry whose new number another entry keeps cannot have it; it keeps its own
            // number, which in turn nobody else may take.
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
            writing = true;
            Transaction tx(second);
            const ControlsOff quiet(second);
            // First out of the way (below every number a user gives), then into place: no
            // entry ever meets another's number.
            const qint64 aside = -qint64(plan.ids.size()) - 1000000;
            for (int pass = 0; pass < 2; ++pass) {
                for (qsizetype k = 0; k < plan.ids.size(); ++k) {
                    const qint64 id = plan.ids[k];
                    if (pass == 1) progress.Postep();
                    if (failed.contains(id) || !second.locate(kAUTO, id, false)) continue;
                    second.edit();
                    second.field(kLP).setInt(pass == 0 ? aside + k : plan.base + k + 1);
                    second.post();
                }
            }
            tx.commit();
        } catch (const StoreError& e) {
            // Rolled back: every entry keeps its number.
            failed.clear();
            plan.ids.clear();
            if (writing)
                port.show(MessageKind::Error, QStringLiteral("Błąd zapisu"), {}, 1);
            else
                port.show(MessageKind::Error, e.message());
        }
    }
    for (qsizetype k = 0; k < plan.ids.size(); ++k)
        if (failed.contains(plan.ids[k])) port.show(MessageKind::Error, QStringLiteral("Błąd zapisu"), {}, 1);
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
    const ControlsOff quiet(trips);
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
        tx.commit();
    } catch (const StoreError& e) {
        trips.cancel();
        port.show(MessageKind::Error, e.message());
    }
}

} // namespace dromak
