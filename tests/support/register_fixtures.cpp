/*
 * Fills a data directory's year tables with vehicles, summary rows, trips and costs through the
 * program's own Table layer. Each YearWriter method opens a StoreSession of its own, opens the
 * year's table file by path, then appends and posts the rows. Nothing stays open between calls, so
 * calls can come in any order as long as a vehicle is written before the trips and costs that use
 * its GAUTO. recordCount counts a table's rows under a separate session. runSql goes to the file
 * through plain SQLite and turns failures into test failures.
 */
#include "support/register_fixtures.h"

#include "core/app/utils.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace dromak::testing {

namespace {

void openYearTable(Table& t, const QString& dir, const QString& year, const QString& name)
{
    // The path comes from katalog::yearTablePath, so the rows land in the file the program opens
    // for that year and name.
    t.setFileName(katalog::yearTablePath(dir, year, name));
    t.open();
}

} // namespace

YearWriter::YearWriter(const QString& katalogDanych, const QString& year) : m_dir(katalogDanych), m_year(year) {}

qint64 YearWriter::vehicle(const QString& pnr, int poj, const QList<int>& postedMonths, const QList<int>& unpostedMonths)
{
    StoreSession s;
    Table autoT(s, QStringLiteral("AUTO"));
    openYearTable(autoT, m_dir, m_year, QStringLiteral("AUTO"));
    autoT.append();
    autoT.field(QStringLiteral("PNR")).setAsString(pnr);
    autoT.field(QStringLiteral("NAZ1")).setAsString(QStringLiteral("Właściciel ") + pnr);
    autoT.field(QStringLiteral("POJ")).setInt(poj);
    autoT.post();
    // GAUTO is read back after post, so the SUMA rows and the returned value carry what the stored
    // vehicle row holds.
    const qint64 gauto = autoT.field(QStringLiteral("GAUTO")).asInt();
    Table suma(s, QStringLiteral("SUMA"));
    openYearTable(suma, m_dir, m_year, QStringLiteral("SUMA"));
    auto row = [&](int m, bool posted) {
        suma.append();
        suma.field(QStringLiteral("GAUTO")).setInt(gauto);
        suma.field(QStringLiteral("MC")).setAsString(FormatujMaske(QStringLiteral("99"), m));
        if (posted) suma.field(QStringLiteral("OZN")).setAsString(QStringLiteral("*"));
        suma.post();
    };
    // Posted rows are appended first, then the unposted ones. A month listed in both gets two
    // rows, one with "*" and one without.
    for (int m : postedMonths) row(m, true);
    for (int m : unpostedMonths) row(m, false);
    return gauto;
}

void YearWriter::trip(qint64 gauto, int lp, const QString& mc, const QString& data, double km, double rate)
{
    StoreSession s;
    Table t(s, QStringLiteral("TRASA"));
    openYearTable(t, m_dir, m_year, QStringLiteral("TRASA"));
    t.append();
    t.field(QStringLiteral("GAUTO")).setInt(gauto);
    t.field(QStringLiteral("LP")).setInt(lp);
    t.field(QStringLiteral("MC")).setAsString(mc);
    t.field(QStringLiteral("DATA")).setAsString(data);
    t.field(QStringLiteral("OPIS1")).setAsString(QStringLiteral("Trasa %1").arg(lp));
    t.field(QStringLiteral("LKM")).setDouble(km);
    t.field(QStringLiteral("STAWKA")).setDouble(rate);
    // WARTOSC is km times rate passed through Zaokraglij2. With the defaults that is 10 * 0.8358 =
    // 8.358 before rounding.
    t.field(QStringLiteral("WARTOSC")).setDouble(Zaokraglij2(km * rate));
    t.post();
}

void YearWriter::cost(qint64 gauto, int lp, const QString& mc, const QString& data, double value)
{
    StoreSession s;
    Table t(s, QStringLiteral("KOSZTY"));
    openYearTable(t, m_dir, m_year, QStringLiteral("KOSZTY"));
    t.append();
    t.field(QStringLiteral("GAUTO")).setInt(gauto);
    t.field(QStringLiteral("LP")).setInt(lp);
    t.field(QStringLiteral("MC")).setAsString(mc);
    t.field(QStringLiteral("DATA")).setAsString(data);
    t.field(QStringLiteral("OPIS1")).setAsString(QStringLiteral("Wydatek %1").arg(lp));
    t.field(QStringLiteral("WARTOSC")).setDouble(value);
    t.post();
}

int recordCount(const QString& tableFile)
{
    StoreSession s;
    Table t(s, QStringLiteral("T"));
    t.setFileName(tableFile);
    t.open();
    return t.recordCount();
}

void runSql(const QString& tableFile, const QString& sql)
{
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(tableFile);
    // The file is opened without SQLITE_OPEN_CREATE, so a missing file fails this assertion
    // instead of being created empty.
    ASSERT_EQ(sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << name.constData();
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << " in " << sql.toStdString();
    // SQLite sets msg only on error; sqlite3_free accepts null, so msg is freed whether or not the
    // statement failed.
    sqlite3_free(msg);
    sqlite3_close(db);
}

} // namespace dromak::testing
