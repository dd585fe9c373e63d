/*
 * Finds the per-kilometre rate in force on a date by walking the rate table backwards. Also checks
 * that a rate row's start date is a real day that no other row already has.
 */
#include "core/registers/rates.h"

#include "core/registers/entry_bounds.h"
#include "core/store/table.h"

namespace dromak {

double stawkaNaDzien(Table& stawki, const QString& data, qint64 pojemnosc)
{
    if (!stawki.isOpen()) return 0.0;
    // Capacities of 900 and below, 0 included, take STAWKA1.
    const QString column = pojemnosc <= 900 ? QStringLiteral("STAWKA1") : QStringLiteral("STAWKA2");
    stawki.last();
    if (stawki.isEmpty()) return 0.0;
    const Field date = stawki.field(QStringLiteral("DATA"));
    // Dates compare as text, which orders yyyy.mm.dd correctly. Example: with rows 2020.01.01 and
    // 2022.07.01 and the date 2021.05.10, the last row is later, so prior moves to the first row,
    // whose rate is used.
    while (!stawki.bof()) {
        if (data < date.asString())
            stawki.prior();
        else
            break;
    }
    return stawki.field(column).asDouble();
}

QString bladDatyStawki(const Table& stawki, const QString& data)
{
    const QString d = data.trimmed();
    if (d.isEmpty()) return QStringLiteral("Wpisz datę, od której obowiązują stawki (rrrr.mm.dd).");
    if (!isCalendarDate(d))
        return QStringLiteral("Data „%1” jest niepoprawna. Wpisz istniejący dzień w postaci rrrr.mm.dd.").arg(d);
    const int field = stawki.fieldIndex(QStringLiteral("DATA"));
    if (field < 0 || !stawki.isOpen()) return {};
    const int current = stawki.viewCurrentRow();
    for (int row = 0; row < stawki.viewRowCount(); ++row) {
        // The current row is skipped, so a row being edited does not clash with itself.
        if (row != current && stawki.textOf(field, stawki.viewValue(row, field)).trimmed() == d)
            return QStringLiteral("Stawki od dnia %1 już są w tabeli. Popraw datę albo zmień tamte stawki.").arg(d);
    }
    return {};
}

} // namespace dromak
