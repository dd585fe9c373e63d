#pragma once

// The data both sides of the store benchmark write and read: the trip and vehicle layouts,
// trips as a user would enter them, and a checksum that proves every value was read.

#include "core/store/value.h"

#include <QList>
#include <QString>

#include <bit>
#include <cstdint>

namespace dromak::bench {

QList<FieldDef> tripFields();
QList<IndexDef> tripIndexes();
QList<FieldDef> vehicleFields();
QList<IndexDef> vehicleIndexes();

// How a reader takes a field's value: integers, floating numbers (money included) or text.
enum class ReadKind { Int, Double, Text };
ReadKind readKind(FieldType type);

// One trip; the reserves (L1..L3, A1..A3, B1) stay empty, as in real data. Texts are shared
// copies from a small pool, so making a trip costs both sides the same few reference counts.
struct Trip {
    qint64 gauto = 0;
    qint64 lp = 0;
    QString mc, data, opis1, opis2, cel1, cel2, uwagi1, uwagi2;
    double stawka = 0, wartosc = 0, lkm = 0;
};

// Trips of one vehicle spread over a year, numbered 1..count, dates never going back.
class TripGenerator {
public:
    explicit TripGenerator(int count);
    [[nodiscard]] Trip trip(qint64 gauto, int lp) const;

private:
    struct Route {
        QString opis1, opis2, cel1, cel2;
        double km;
    };
    int m_count;
    QList<QString> m_dates;  // 2024.01.01 .. 2024.12.31
    QList<QString> m_months; // "01".."12" for each date
    QList<Route> m_routes;
    QList<QString> m_remarks;
};

// FNV-1a over the values read; text counts with its length and its first and last characters,
// which is enough to tell the two readers apart if they ever disagree.
class Checksum {
public:
    void addInt(qint64 v) { mix(static_cast<std::uint64_t>(v)); }
    void addDouble(double d) { mix(std::bit_cast<std::uint64_t>(d)); }
    void addText(const QString& s)
    {
        mix(static_cast<std::uint64_t>(s.size()));
        if (!s.isEmpty()) mix((std::uint64_t(s.front().unicode()) << 16) | s.back().unicode());
    }
    [[nodiscard]] std::uint64_t value() const { return m_h; }

private:
    void mix(std::uint64_t x) { m_h = (m_h ^ x) * 1099511628211ULL; }
    std::uint64_t m_h = 14695981039346656037ULL;
};

} // namespace dromak::bench
