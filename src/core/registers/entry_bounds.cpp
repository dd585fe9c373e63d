/*
 * Checks a register entry before it is stored: the date must be a real day, the posting month must
 * be two digits from 01 to 12, and LKM, STAWKA and WARTOSC must fall within kBounds. entryProblem
 * runs these checks in that order and returns the first message. checkEntryBounds and
 * hasEntryBounds look fields up in the same table.
 */
#include "core/registers/entry_bounds.h"

#include "core/store/table.h"

#include <QDate>

#include <cmath>

namespace dromak {

namespace {

struct Bound {
    const char* field;
    double max;
    const char* maxText;  // as the user reads it
};

constexpr Bound kBounds[] = {
    {"LKM", kMaxTripKilometres, "99 999 km"},
    {"WARTOSC", kMaxEntryAmount, "9 999 999,99 zł"},
    {"STAWKA", kMaxEntryAmount, "9 999 999,99 zł"},
};

const Bound* boundOf(const QString& field)
{
    for (const Bound& b : kBounds)
        if (field.compare(QLatin1String(b.field), Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

} // namespace

QString checkEntryBounds(const QString& field, double value)
{
    const Bound* b = boundOf(field);
    // NaN, infinity, negatives and values over the maximum all fail; a WARTOSC of 10,000,000 gives
    // the message ending "od 0 do 9 999 999,99 zł".
    if (!b || (std::isfinite(value) && value >= 0 && value <= b->max)) return {};
    return QStringLiteral("Wartość pola %1 poza dopuszczalnym zakresem: od 0 do %2.")
        .arg(field.toUpper(), QString::fromUtf8(b->maxText));
}

bool hasEntryBounds(const QString& field)
{
    return boundOf(field) != nullptr;
}

bool isCalendarDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() != 10 || t[4] != u'.' || t[7] != u'.') return false;
    bool okY = false, okM = false, okD = false;
    const int y = t.left(4).toInt(&okY), m = t.mid(5, 2).toInt(&okM), d = t.mid(8, 2).toInt(&okD);
    // Year 0 is refused, and QDate::isValid rejects days such as 2023.02.29.
    return okY && okM && okD && y >= 1 && QDate::isValid(y, m, d);
}

QString entryProblem(Table& entry, bool trip)
{
    const QString data = entry.field(QStringLiteral("DATA")).asString().trimmed();
    if (data.isEmpty()) return QStringLiteral("Brak daty wpisu. Wpisz datę w postaci rrrr.mm.dd.");
    if (!isCalendarDate(data))
        return QStringLiteral("Data „%1” jest niepoprawna. Wpisz istniejący dzień w postaci rrrr.mm.dd.").arg(data);
    const QString mc = entry.field(QStringLiteral("MC")).asString().trimmed();
    bool ok = false;
    const int m = mc.toInt(&ok);
    // MC must be exactly two characters, so "1" and "13" are both refused.
    if (mc.size() != 2 || !ok || m < 1 || m > 12)
        return QStringLiteral("Miesiąc księgowania „%1” jest niepoprawny. Wybierz miesiąc od 01 do 12.").arg(mc);
    static const QStringList trips{QStringLiteral("LKM"), QStringLiteral("STAWKA"), QStringLiteral("WARTOSC")};
    static const QStringList costs{QStringLiteral("WARTOSC")};
    // Trip entries check LKM, STAWKA and WARTOSC; cost entries check only WARTOSC.
    for (const QString& f : trip ? trips : costs) {
        const QString refused = checkEntryBounds(f, entry.field(f).asDouble());
        if (!refused.isEmpty()) return refused;
    }
    return {};
}

} // namespace dromak
