// Two writers, a file held by another program, and a write SQLite rolls back by itself.

#include "core/store/connection.h"

#include "store_test_support.h"

using namespace dromak;
using namespace dromak::store_test;

namespace {

// A second connection to the file, as another program would hold it.
class OtherProgram {
public:
    explicit OtherProgram(const QString& file)
    {
        const QByteArray name = QFile::encodeName(file);
        EXPECT_EQ(sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~OtherProgram() { sqlite3_close(m_db); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    int exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* m_db = nullptr;
};

void execOn(Table& t, const QString& sql)
{
    ASSERT_EQ(sqlite3_exec(t.connection()->db(), sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
}

QString counterIn(const QString& file)
{
    const auto rows = sqliteRows(file, u8("SELECT value FROM dromak_meta WHERE key='autoinc'"));
    return rows.isEmpty() ? QString() : rows.first().first();
}

class Concurrency : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_file = createTrips();
        openTable(m_t, m_file);
        addTrip(m_t, 1, 1, u8("2019.01.02"), 1, u8("przed"));
    }

    QString m_file;
    Table m_t{m_session, u8("TTRASA")};
};

} // namespace

// A transaction takes the write lock when it starts: another writer waits at its own start
// instead of both reading and then one failing when it wants to write.
TEST_F(Concurrency, TransactionHoldsTheWriteLockFromItsStart)
{
    OtherProgram other(m_file);
    {
        Transaction tx(m_t);
        EXPECT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_BUSY);
        addTrip(m_t, 1, 2);
        tx.commit();
    }
    EXPECT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    EXPECT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
    EXPECT_EQ(sqliteCount(m_file, u8("TRASA")), 2);
}

// A full file makes SQLite roll back the whole transaction. Nothing written afterwards may
// reach the file on its own, the counter included, and the table goes on working.
TEST_F(Concurrency, TransactionRolledBackBySqliteCommitsNothing)
{
    const QString counterBefore = counterIn(m_file);
    const auto pages = sqliteRows(m_file, u8("PRAGMA page_count"));
    ASSERT_FALSE(pages.isEmpty());
    {
        Transaction tx(m_t);
        execOn(m_t, u8("PRAGMA max_page_count=") + pages.first().first());
        bool full = false;
        for (int lp = 2; lp < 5000 && !full; ++lp) {
            try {
                addTrip(m_t, 1, lp, u8("2019.01.02"), 1, u8("trasa numer %1 na pełny plik").arg(lp));
            } catch (const StoreError&) {
                full = true;
            }
        }
        ASSERT_TRUE(full);
        ASSERT_NE(sqlite3_get_autocommit(m_t.connection()->db()), 0) << "SQLite kept the transaction";
        m_t.cancel();
        execOn(m_t, u8("PRAGMA max_page_count=1000000"));
        EXPECT_THROW(addTrip(m_t, 1, 9000, u8("2019.01.03"), 1, u8("po błędzie")), StoreError);
        m_t.cancel();
        EXPECT_THROW(tx.commit(), StoreError);
    }
    EXPECT_EQ(sqliteCount(m_file, u8("TRASA")), 1);
    EXPECT_EQ(counterIn(m_file), counterBefore);

    m_t.refresh();
    EXPECT_EQ(m_t.recordCount(), 1);
    addTrip(m_t, 1, 2, u8("2019.01.04"), 1, u8("później"));
    EXPECT_EQ(m_t.field(u8("AUTO")).asInt(), 2);
    EXPECT_EQ(sqliteCount(m_file, u8("TRASA")), 2);
}

// A file another program holds is in use, not damaged, both when opening and when writing.
TEST_F(Concurrency, FileHeldByAnotherProgramIsReportedAsInUse)
{
    m_t.close();
    OtherProgram other(m_file);
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);

    Table t(m_session, u8("TTRASA"));
    t.setFileName(m_file);
    try {
        t.open();
        ADD_FAILURE() << "opened a locked file";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), engine_code::Locked);
        EXPECT_TRUE(e.message().contains(u8("jest używana przez inny program"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(u8("uszkodzony"))) << e.message().toStdString();
    }
    EXPECT_FALSE(t.isOpen());

    ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
    openTable(t, m_file);
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    try {
        addTrip(t, 1, 2);
        ADD_FAILURE() << "wrote to a locked file";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.hasCode(engine_code::Locked));
        EXPECT_TRUE(e.message().contains(u8("jest używana przez inny program"))) << e.message().toStdString();
    }
    t.cancel();
    ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
    addTrip(t, 1, 2);
    EXPECT_EQ(sqliteCount(m_file, u8("TRASA")), 2);
}
