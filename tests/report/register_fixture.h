#pragma once

#include "support/data_dir.h"
#include "support/register_fixtures.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace dromak::testing {

// A data directory with one vehicle whose summary rows can be filled for the printouts.
struct RegisterData {
    DataDir dir;
    qint64 gauto = 0;

    // Months with a summary row (posted), the rest without.
    explicit RegisterData(const QList<int>& summaryMonths = {1, 2, 3, 4});
    // Sets fields of the vehicle's summary row of the month.
    void summary(int month, const QList<std::pair<QString, QVariant>>& values);
    // A field of the vehicle's summary row of the month, as text; "<brak>" without the row.
    [[nodiscard]] QString summaryField(int month, const QString& field) const;
    // Trips of a month: count entries from number firstLp, km kilometres each at 0.8358.
    void trips(const QString& mc, int firstLp, int count, double km = 100);
    // Writes one trip with every text given.
    void trip(int lp, const QString& mc, const QString& opis1, const QString& opis2, const QString& cel1,
              const QString& uwagi1, double km);
    void cost(int lp, const QString& mc, const QString& numer, const QString& opis1, double value);
    // Sets the margins of the parameter table.
    void margins(int top, int left);
};

} // namespace dromak::testing
