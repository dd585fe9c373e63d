/*
 * Checks stawkaNaDzien, which picks from a rate table the rate in force on a dotted date for an
 * engine capacity. Each test builds its own STAWKA table in a temporary directory through the
 * Rates helper, using the catalog's fields and indexes, and then looks rates up in it.
 */
#include "core/registers/rates.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dromak;

namespace {

// A rate table of its own, rows as given.
class Rates {
public:
    // Creates the table file with the catalog's STAWKA layout, opens it and posts each row as a
    // date, STAWKA1 and STAWKA2.
    explicit Rates(const QList<std::tuple<QString, double, double>>& rows)
    {
        const QString path = m_dir.path() + QStringLiteral("/STAWKA.DB");
        m_session.createTable(path, katalog::STAWKA().name, katalog::STAWKA().fields, katalog::STAWKA().indexes);
        table.setFileName(path);
        table.open();
        for (const auto& [data, s1, s2] : rows) {
            table.append();
            table.field(QStringLiteral("DATA")).setAsString(data);
            table.field(QStringLiteral("STAWKA1")).setDouble(s1);
            table.field(QStringLiteral("STAWKA2")).setDouble(s2);
            table.post();
        }
    }

private:
    QTemporaryDir m_dir;
    StoreSession m_session;

public:
    // Declared after m_dir and m_session, so both exist when table is built from m_session, and
    // both outlive it.
    Table table{m_session, QStringLiteral("TSTAWKA")};
};

} // namespace

TEST(RateLookup, RateInForceOnTheDate)
{
    // Rows typed out of order: the table keeps them by date.
    Rates r({{QStringLiteral("2019.07.01"), 0.6, 0.9}, {QStringLiteral("2019.01.01"), 0.5214, 0.8358}});
    struct Case {
        const char* data;
        qint64 poj;
        double expected;
    };
    // The row with the latest date not after the one asked for applies. Dates before every row,
    // and the empty date, take the earliest row. A capacity of 900 or below reads STAWKA1 and 901
    // or above reads STAWKA2, so 2019.06.30 gives 0.5214 at 900 and 0.8358 at 901.
    const Case cases[] = {
        {"2019.06.30", 1600, 0.8358}, {"2019.07.01", 1600, 0.9},   {"2018.12.31", 1600, 0.8358},
        {"2019.12.31", 1600, 0.9},    {"2019.06.30", 900, 0.5214}, {"2019.06.30", 901, 0.8358},
        {"2019.07.02", 0, 0.6},       {"", 1600, 0.8358},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(stawkaNaDzien(r.table, QString::fromLatin1(c.data), c.poj), c.expected)
            << c.data << " " << c.poj;
}

TEST(RateLookup, EmptyOrClosedTableGivesZero)
{
    Rates r({});
    // An empty table gives zero, and so does a closed one.
    EXPECT_EQ(stawkaNaDzien(r.table, QStringLiteral("2019.03.05"), 1600), 0.0);
    r.table.close();
    EXPECT_EQ(stawkaNaDzien(r.table, QStringLiteral("2019.03.05"), 1600), 0.0);
}

TEST(RateLookup, RowWithoutDateCoversEarlierDates)
{
    // A row with an empty date is the one in force for dates before 2019.01.01.
    Rates r({{QString(), 0.3, 0.4}, {QStringLiteral("2019.01.01"), 0.5, 0.8}});
    EXPECT_DOUBLE_EQ(stawkaNaDzien(r.table, QStringLiteral("2018.05.05"), 1600), 0.4);
    EXPECT_DOUBLE_EQ(stawkaNaDzien(r.table, QStringLiteral("2019.05.05"), 1600), 0.8);
}
