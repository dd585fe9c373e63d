/*
 * Derives the main window's month rules from SessionState by reading WybranyMiesiac as a number
 * and comparing it with OstatniZaksiegowany. Posting, unposting and the posted indicator follow
 * from that comparison. KrokZapisu wraps one write step and, once the step holds the lock,
 * re-reads the month statuses from disk. zastosujFiltr applies the single-month or all-months
 * choice to the route and cost tables.
 */
#include "core/app/month_state.h"

#include "core/app/data_module.h"
#include "core/app/app_context.h"
#include "core/app/session.h"
#include "core/app/utils.h"

namespace dromak::miesiace {

QString slowo(int month)
{
    static const char* const words[] = {"styczeń", "luty",     "marzec",   "kwiecień", "maj",
                                        "czerwiec", "lipiec",   "sierpień", "wrzesień", "październik",
                                        "listopad", "grudzień", "wszystkie"};
    // 13 picks "wszystkie"; anything outside 1..13 gives empty text.
    return month >= 1 && month <= 13 ? QString::fromUtf8(words[month - 1]) : QString();
}

int wybrany(const SessionState& s)
{
    bool ok = false;
    const int m = s.WybranyMiesiac.toInt(&ok);
    // Text that is not a number or lies outside 1..13, such as "" or "00", counts as 13, all
    // months.
    return ok && m >= 1 && m <= 13 ? m : 13;
}

QString tytul(const SessionState& s)
{
    return QStringLiteral("EWIDENCJA PRZEBIEGU POJAZDU miesiąc : ") + slowo(wybrany(s)) + u' ' + s.BiezacyRok;
}

bool ksiegowanieMiesieczne(const SessionState& s)
{
    // With month 3 last posted, only month 4 offers monthly posting.
    return wybrany(s) == s.OstatniZaksiegowany + 1;
}

bool odksiegowanie(const SessionState& s)
{
    return wybrany(s) == s.OstatniZaksiegowany;
}

bool zaksiegowany(const SessionState& s)
{
    // The all-months choice, 13, counts as posted only if OstatniZaksiegowany reaches 13.
    return wybrany(s) <= s.OstatniZaksiegowany;
}

QStringList doWpisu(const SessionState& s)
{
    QStringList months;
    // Gives two-digit texts from the first unposted month to December: with 10 posted, "11" and
    // "12"; with 12 posted, an empty list.
    for (int m = s.OstatniZaksiegowany + 1; m <= 12; ++m) months << FormatujMaske(QStringLiteral("99"), m);
    return months;
}

void odczytajZDysku(TDANE& dane)
{
    // The summary table is refreshed only if it is open; ObliczMiesiace recomputes the statuses
    // either way.
    if (dane.TSUMA.isOpen()) dane.TSUMA.refresh();
    dane.ObliczMiesiace();
}

KrokZapisu::KrokZapisu(TDANE& dane)
    : m_zapis(dane.context().workdirLock, dane.context().messages)
{
    // Statuses are re-read only if the step began and a lock exists; without a lock no other
    // program can have changed the files.
    if (m_zapis.ok() && dane.context().workdirLock) odczytajZDysku(dane);
}

void zastosujFiltr(TDANE& dane)
{
    // This is a text comparison: every two-digit month "01".."12" sorts before "13", so any of
    // them selects single-month filtering.
    const bool single = dane.context().state.WybranyMiesiac < u"13";
    for (Table* t : {&dane.TTRASA, &dane.TKOSZTY}) {
        // A closed table only records the flag. An open one gets refresh only when the flag stays
        // the same, so changing from one single month to another still re-reads it.
        if (!t->isOpen()) {
            t->setFiltered(single);
            continue;
        }
        if (t->filtered() != single)
            t->setFiltered(single);
        else
            t->refresh();
    }
}

} // namespace dromak::miesiace
