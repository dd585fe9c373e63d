/*
 * Defines the trip and vehicle layouts both sides of the store benchmark use, maps field types to
 * the way a reader takes them, and generates trips. TripGenerator's constructor builds the pools
 * of dates, months, routes and remarks once and checks each text against its field's size. trip()
 * then chooses from these pools by lp alone, so the same gauto and lp give the same trip on every
 * call and on both sides.
 */
#include "bench_trips.h"

#include <QDate>

#include <cmath>
#include <stdexcept>

namespace dromak::bench {

// Each entry gives name, type and size; the Text sizes are the limits the generator's texts are
// checked against.
QList<FieldDef> tripFields()
{
    using T = FieldType;
    return {
        {QStringLiteral("GAUTO"), T::Integer, 0, false}, {QStringLiteral("LP"), T::Integer, 0, false},
        {QStringLiteral("AUTO"), T::AutoInc, 0, false},  {QStringLiteral("MC"), T::Text, 2, false},
        {QStringLiteral("DATA"), T::Text, 10, false},    {QStringLiteral("OPIS1"), T::Text, 50, false},
        {QStringLiteral("OPIS2"), T::Text, 50, false},   {QStringLiteral("CEL1"), T::Text, 30, false},
        {QStringLiteral("CEL2"), T::Text, 30, false},    {QStringLiteral("STAWKA"), T::Money, 0, false},
        {QStringLiteral("WARTOSC"), T::Money, 0, false}, {QStringLiteral("UWAGI1"), T::Text, 30, false},
        {QStringLiteral("UWAGI2"), T::Text, 30, false},  {QStringLiteral("L1"), T::Money, 0, false},
        {QStringLiteral("L2"), T::Money, 0, false},      {QStringLiteral("L3"), T::Money, 0, false},
        {QStringLiteral("A1"), T::Text, 50, false},      {QStringLiteral("A2"), T::Text, 10, false},
        {QStringLiteral("A3"), T::Text, 10, false},      {QStringLiteral("B1"), T::Logical, 0, false},
        {QStringLiteral("LKM"), T::Floating, 0, false},
    };
}

// The unnamed primary unique index over GAUTO;LP means no vehicle can hold two trips with the same
// LP; Dinx is a second, unflagged index over GAUTO then DATA.
QList<IndexDef> tripIndexes()
{
    return {{QString(), QStringLiteral("GAUTO;LP"), IxPrimary | IxUnique},
            {QStringLiteral("Dinx"), QStringLiteral("GAUTO;DATA"), 0}};
}

QList<FieldDef> vehicleFields()
{
    return {{QStringLiteral("GAUTO"), FieldType::AutoInc, 0, false},
            {QStringLiteral("NAZ1"), FieldType::Text, 50, false},
            {QStringLiteral("PNR"), FieldType::Text, 15, false},
            {QStringLiteral("POJ"), FieldType::Integer, 0, false}};
}

QList<IndexDef> vehicleIndexes()
{
    return {{QString(), QStringLiteral("GAUTO"), IxPrimary | IxUnique}};
}

// Text reads as text, Money and Floating as doubles, and every other type, Integer, AutoInc and
// Logical included, as an integer.
ReadKind readKind(FieldType type)
{
    switch (type) {
    case FieldType::Text:
        return ReadKind::Text;
    case FieldType::Money:
    case FieldType::Floating:
        return ReadKind::Double;
    default:
        return ReadKind::Int;
    }
}

// A count below 1 becomes 1, since trip() divides by m_count.
TripGenerator::TripGenerator(int count)
    : m_count(count < 1 ? 1 : count)
{
    // All 366 days of 2024, with the date and its zero-padded month at the same index of the two
    // lists.
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1)) {
        m_dates << d.toString(QStringLiteral("yyyy.MM.dd"));
        m_months << QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
    }
    const QString none;
    m_routes = {
        {QStringLiteral("Kraków – Wieliczka – Kraków"), none, QStringLiteral("Spotkanie z klientem"), none,
         34},
        {QStringLiteral("Kraków – Tarnów – Kraków"), QStringLiteral("przez Bochnię i Brzesko"),
         QStringLiteral("Dostawa towaru"), QStringLiteral("zamówienie hurtowni"), 172},
        {QStringLiteral("Kraków, ul. Długa – Nowa Huta, os. Zgody"), none,
         QStringLiteral("Odbiór materiałów"), none, 18.5},
        {QStringLiteral("Kraków – Katowice – Kraków"), QStringLiteral("autostrada A4"),
         QStringLiteral("Szkolenie BHP"), none, 152},
        {QStringLiteral("Kraków – Zakopane – Kraków"), QStringLiteral("przez Nowy Targ"),
         QStringLiteral("Serwis urządzeń u klienta"), none, 210},
        {QStringLiteral("Kraków – Skawina – Myślenice – Kraków"), none,
         QStringLiteral("Zakup części zamiennych"), none, 76},
        {QStringLiteral("Kraków – Oświęcim – Kraków"), none, QStringLiteral("Wizyta w urzędzie skarbowym"),
         none, 128},
        {QStringLiteral("Kraków – Rzeszów – Kraków"), QStringLiteral("przez Tarnów i Dębicę"),
         QStringLiteral("Podpisanie umowy"), QStringLiteral("z firmą Żurawski i S-ka"), 330},
        {QStringLiteral("Kraków – Nowy Sącz – Kraków"), none, QStringLiteral("Przegląd instalacji"), none,
         190},
        {QStringLiteral("Kraków – Olkusz – Kraków"), none, QStringLiteral("Dostawa do sklepu"), none, 82},
        {QStringLiteral("Kraków – Bochnia – Kraków"), none, QStringLiteral("Rozliczenie z kontrahentem"),
         none, 84},
        {QStringLiteral("Kraków – Częstochowa – Kraków"), QStringLiteral("przez Olkusz i Wolbrom"),
         QStringLiteral("Targi branżowe"), QStringLiteral("hala Expo, stoisko 12"), 236},
    };
    m_remarks = {QStringLiteral("Parking 6 zł"), QStringLiteral("Opłata za autostradę"),
                 QStringLiteral("Korek na obwodnicy"), QStringLiteral("Objazd – remont drogi"),
                 QStringLiteral("Pasażer: J. Kowalski")};
    // The engine cuts longer texts, which would make the two sides store different values.
    const QList<FieldDef> fields = tripFields();
    // Throws when the text is longer than the size of the named field; a name missing from the
    // field list is not checked at all.
    auto fits = [&](const QString& text, const char* field) {
        for (const FieldDef& f : fields)
            if (f.name == QLatin1String(field) && text.size() > f.size)
                throw std::logic_error("trip text longer than its field: " + text.toStdString());
    };
    for (const Route& r : std::as_const(m_routes)) {
        fits(r.opis1, "OPIS1");
        fits(r.opis2, "OPIS2");
        fits(r.cel1, "CEL1");
        fits(r.cel2, "CEL2");
    }
    // The remarks are checked against UWAGI1 only; trip() also puts them in UWAGI2, which has the
    // same size of 30.
    for (const QString& r : std::as_const(m_remarks))
        fits(r, "UWAGI1");
}

Trip TripGenerator::trip(qint64 gauto, int lp) const
{
    Trip t;
    t.gauto = gauto;
    t.lp = lp;
    // Spreads lp 1..count evenly over the days: with count 5000, lp 1 gives day 0 and lp 5000
    // gives 4999 * 366 / 5000 = 365, the last day. The qint64 product keeps large lp from
    // overflowing, and the modulo keeps an lp beyond count inside the list.
    const qsizetype day = qsizetype((qint64(lp) - 1) * m_dates.size() / m_count) % m_dates.size();
    t.data = m_dates[day];
    t.mc = m_months[day];
    // Routes repeat with a period prime to the remarks', as a real register mixes them.
    const Route& r = m_routes[qsizetype(lp) * 7 % m_routes.size()];
    t.opis1 = r.opis1;
    t.opis2 = r.opis2;
    t.cel1 = r.cel1;
    t.cel2 = r.cel2;
    // UWAGI1 is set on every 7th trip and UWAGI2 on every 31st, so lp 217 gets both.
    if (lp % 7 == 0) t.uwagi1 = m_remarks[qsizetype(lp / 7) % m_remarks.size()];
    if (lp % 31 == 0) t.uwagi2 = m_remarks[qsizetype(lp / 31) % m_remarks.size()];
    t.stawka = 1.15;
    t.lkm = r.km + (lp % 5) * 0.5;
    // The value is rounded to two decimals: lp 5 picks route 35 % 12 = 11 (236 km), lkm 236 + 0 =
    // 236, and 236 * 1.15 gives 271.40.
    t.wartosc = std::round(t.lkm * t.stawka * 100.0) / 100.0;
    return t;
}

} // namespace dromak::bench
