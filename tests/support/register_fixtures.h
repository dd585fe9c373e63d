#pragma once

#include <QList>
#include <QString>

namespace dromak::testing {

// Writes straight into the year's tables of a data directory, before the program opens them.
class YearWriter {
public:
    YearWriter(const QString& katalogDanych, const QString& year = QStringLiteral("2019"));

    // A vehicle with summary rows: posted months carry "*", the other listed months not.
    qint64 vehicle(const QString& pnr, int poj = 1600, const QList<int>& postedMonths = {},
                   const QList<int>& unpostedMonths = {});
    void trip(qint64 gauto, int lp, const QString& mc, const QString& data, double km = 10, double rate = 0.8358);
    void cost(qint64 gauto, int lp, const QString& mc, const QString& data, double value = 100);

private:
    QString m_dir;
    QString m_year;
};

// The number of records of a table file, read by a cursor of its own.
int recordCount(const QString& tableFile);

// Runs SQL on a table file with plain SQLite, behind the program's back (damage, a trigger
// that refuses writes, values the program no longer lets in); fails the test when it fails.
void runSql(const QString& tableFile, const QString& sql);

} // namespace dromak::testing
