/*
 * Makes the given year current, resets the month to January, then reopens every table through the
 * data module.
 */
#include "core/years/year_change.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"

namespace dromak {

void zmienRok(TDANE& dane, const QString& rok)
{
    SessionState& s = dane.context().state;
    s.BiezacyRok = rok;
    s.WybranyMiesiac = QStringLiteral("01");
    dane.DataModuleCreate();
}

} // namespace dromak
