// Transactions and the batch append-update copy.

#include "core/store/batch_move.h"

#include "store_test_support.h"

#include <functional>
#include <stdexcept>

using namespace dromak;
using namespace dromak::store_test;

namespace {

// Fixture with one committed trip, LP 1 "przed". Every rolled-back case must come back to exactly
// this row.
class Transactions : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_file = createTrips();
        openTable(m_t, m_file);
        addTrip(m_t, 1, 1, {}, 1, u8("przed"));
    }

    QString m_file;
    Table m_t{m_session, u8("TTRASA")};
};

} // namespace

TEST_F(Transactions, RolledBackUnlessCommitted)
{
    // A second cursor on the same file must also drop the rolled-back rows.
    Table other(m_session, u8("NTRASA"));
    openTable(other, m_file);

    struct Case {
        const char* how;
        std::function<void(Table&)> run;
    };
    const Case cases[] = {
        {"scope ends",
         [](Table& t) {
             Transaction tx(t);
             addTrip(t, 1, 2);
             addTrip(t, 1, 3);
         }},
        {"exception leaves the scope",
         [](Table& t) {
             try {
                 Transaction tx(t);
                 addTrip(t, 1, 2);
                 t.first();
                 t.edit();
                 t.field(u8("OPIS1")).setAsString(u8("po"));
                 t.post();
                 throw std::runtime_error("przerwane");
             } catch (const std::runtime_error&) {
             }
         }},
        {"store error inside",
         [](Table& t) {
             try {
                 Transaction tx(t);
                 addTrip(t, 1, 2);
                 t.first();
                 t.remove();
                 // LP 2 was added two lines before, so this add fails on the key and throws before
                 // commit is reached.
                 addTrip(t, 1, 2);  // a key violation ends the work
                 tx.commit();
             } catch (const StoreError&) {
                 // The failed post leaves a record in insert state, and cancel drops it before the
                 // next case.
                 t.cancel();
             }
         }},
        {"nested, inner committed",
         [](Table& t) {
             Transaction outer(t);
             addTrip(t, 1, 2);
             {
                 Transaction inner(t);
                 addTrip(t, 1, 3);
                 // Committing the inner transaction is not enough. The uncommitted outer one rolls
                 // back both trips.
                 inner.commit();
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.run(m_t);
        EXPECT_EQ(sqliteRows(m_file, u8("SELECT LP, OPIS1 FROM TRASA")), (QList<QStringList>{{u8("1"), u8("przed")}}));
        // Cursors on the file forget what was rolled back.
        for (Table* t : {&m_t, &other}) {
            EXPECT_EQ(t->recordCount(), 1);
            t->first();
            EXPECT_EQ(t->field(u8("OPIS1")).asString(), u8("przed"));
        }
    }
}

TEST_F(Transactions, CommittedWorkStays)
{
    {
        Transaction outer(m_t);
        addTrip(m_t, 1, 2);
        {
            Transaction inner(m_t);
            addTrip(m_t, 1, 3);
        }  // only the inner part is undone
        addTrip(m_t, 1, 4);
        outer.commit();
    }
    EXPECT_EQ(column(m_t, u8("LP")), (QStringList{u8("1"), u8("2"), u8("4")}));
    m_t.close();
    openTable(m_t, m_file);
    EXPECT_EQ(column(m_t, u8("LP")), (QStringList{u8("1"), u8("2"), u8("4")}));
    // After the commit the directory holds only the table's file.
    EXPECT_EQ(filesInDir(), QStringList{u8("TRASA.DB")});
}

TEST_F(Transactions, TableClosedInsideATransaction)
{
    {
        Transaction tx(m_t);
        addTrip(m_t, 1, 2);
        // The table is closed while the transaction is still open. The transaction's end then
        // rolls back the added trip.
        m_t.close();
    }
    openTable(m_t, m_file);
    EXPECT_EQ(m_t.recordCount(), 1);
    EXPECT_EQ(sqliteCount(m_file, u8("TRASA")), 1);
}

TEST_F(Transactions, TableDestroyedInsideATransaction)
{
    {
        auto t = std::make_unique<Table>(m_session, u8("KROTKI"));
        openTable(*t, m_file);
        Transaction tx(*t);
        addTrip(*t, 1, 2);
        // The Table is destroyed before tx, which is still alive until the end of the block and
        // then rolls back.
        t.reset();
    }
    m_t.refresh();
    EXPECT_EQ(m_t.recordCount(), 1);
    EXPECT_EQ(sqliteCount(m_file, u8("TRASA")), 1);
}

TEST_F(Transactions, AfterScrollRulesMayOpenTablesWhileRollingBack)
{
    const QString vehicles = createVehicles();
    std::vector<std::unique_ptr<Table>> opened;
    Table detail(m_session, u8("D"));
    // A detail on m_t must also follow m_t back to the restored record after the rollback.
    detail.setMaster(&m_t, u8("GAUTO"), u8("GAUTO"));
    openTable(detail, m_file);
    {
        Transaction tx(m_t);
        addTrip(m_t, 1, 2);
        m_t.first();
        m_t.remove();
        // The rule runs when the rollback refreshes the cursor; it opens enough cursors to make
        // the session's list of tables grow under any loop over it.
        m_t.setAfterScroll([&](Table&) {
            for (int i = 0; i < 64; ++i) {
                opened.push_back(std::make_unique<Table>(m_session, u8("X%1").arg(i)));
                openTable(*opened.back(), vehicles);
            }
        });
    }
    // Clears the rule so later scrolls open no more tables.
    m_t.setAfterScroll({});
    // 64 cursors means the rule ran exactly once, during the rollback.
    EXPECT_EQ(opened.size(), 64u);
    EXPECT_EQ(column(m_t, u8("LP")), QStringList{u8("1")});
    EXPECT_EQ(detail.recordCount(), 1);
}

// ---------------------------------------------------------------------------------------
// Batch append-update

namespace {

// Fixture with two vehicles. The source has four trips for each of GAUTO 1 and 2. The target
// already holds 1/2 and 2/4, which the source also has, and 3/1, which only the target has.
class BatchCopy : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_vehiclesFile = createVehicles();
        openTable(m_vehicles, m_vehiclesFile);
        addVehicle(m_vehicles, u8("Fiat"));
        addVehicle(m_vehicles, u8("Opel"));
        m_sourceFile = createTrips();
        {
            Table fill(m_session, u8("FILL"));
            openTable(fill, m_sourceFile);
            for (int g = 1; g <= 2; ++g)
                for (int lp = 1; lp <= 4; ++lp)
                    addTrip(fill, g, lp, u8("2019.0%1.01").arg(5 - lp), lp, u8("źródło %1/%2").arg(g).arg(lp));
        }
        m_targetFile = createTrips(u8("KOPIA.DB"));
        openTable(m_target, m_targetFile);
        addTrip(m_target, 1, 2, {}, 1, u8("stare 1/2"));
        addTrip(m_target, 2, 4, {}, 1, u8("stare 2/4"));
        addTrip(m_target, 3, 1, {}, 1, u8("tylko w celu"));
    }

    QString m_vehiclesFile, m_sourceFile, m_targetFile;
    Table m_vehicles{m_session, u8("TAUTO")};
    Table m_source{m_session, u8("TTRASA")};
    Table m_target{m_session, u8("KOPIA")};
};

} // namespace

TEST_F(BatchCopy, CopiesEveryRecordWhateverTheSourceCursorShows)
{
    m_vehicles.first();
    m_source.setMaster(&m_vehicles, u8("GAUTO"), u8("GAUTO"));
    m_source.setFilter([](Table& t) { return t.field(u8("MC")).asInt() == 2; });
    m_source.setFiltered(true);
    openTable(m_source, m_sourceFile);
    m_source.setIndexName(u8("Dinx"));
    // Master, filter, index and range together leave the source cursor showing a single record,
    // which the copy must ignore.
    m_source.setRange({qint64(1), u8("2019.01.01")}, {qint64(1), u8("2019.03.01")});
    ASSERT_EQ(m_source.recordCount(), 1);
    const Bookmark at = m_source.bookmark();

    batchAppendUpdate(m_source, m_target);

    QStringList expected;
    for (int g = 1; g <= 2; ++g)
        for (int lp = 1; lp <= 4; ++lp) expected << u8("źródło %1/%2").arg(g).arg(lp);
    expected << u8("tylko w celu");
    // All eight source records are in the target, and the two shared keys now carry the source's
    // text. The target-only 3/1 stays and sorts last by key.
    EXPECT_EQ(column(m_target, u8("OPIS1")), expected);
    EXPECT_EQ(sqliteCount(m_targetFile, u8("TRASA")), 9);
    // Entry numbers travel with the records.
    EXPECT_EQ(sqliteRows(m_sourceFile, u8("SELECT AUTO FROM TRASA ORDER BY GAUTO, LP")),
              sqliteRows(m_targetFile, u8("SELECT AUTO FROM TRASA WHERE GAUTO < 3 ORDER BY GAUTO, LP")));

    // The source cursor is as it was.
    EXPECT_TRUE(m_source.filtered());
    EXPECT_TRUE(m_source.hasRange());
    EXPECT_EQ(m_source.indexName(), u8("Dinx"));
    EXPECT_EQ(m_source.master(), &m_vehicles);
    EXPECT_EQ(m_source.bookmark(), at);
    EXPECT_EQ(m_source.recordCount(), 1);
}

TEST_F(BatchCopy, NewNumbersInTheTargetComeAfterTheCopiedOnes)
{
    openTable(m_source, m_sourceFile);
    // Copies all source records, bringing their AUTO numbers into the target.
    batchAppendUpdate(m_source, m_target);
    qint64 highest = 0;
    for (const QString& n : column(m_target, u8("AUTO"))) highest = std::max(highest, n.toLongLong());
    addTrip(m_target, 9, 9);
    // The next number handed out in the target is above every copied one.
    EXPECT_GT(m_target.field(u8("AUTO")).asInt(), highest);
}

TEST_F(BatchCopy, FailureLeavesTheTargetUnchanged)
{
    const QString odd = path(u8("ODD.DB"));
    // Same key as the trips table, but LKM is text, so one of its values cannot become a number in
    // the target.
    m_session.createTable(odd, u8("ODD"),
                          {{u8("GAUTO"), FieldType::Integer, 0, false},
                           {u8("LP"), FieldType::Integer, 0, false},
                           {u8("LKM"), FieldType::Text, 10, false}},
                          {{QString(), u8("GAUTO;LP"), IxPrimary | IxUnique}});
    Table source(m_session, u8("ODD"));
    openTable(source, odd);
    for (const char* lkm : {"12", "trzy"}) {
        source.append();
        source.field(u8("GAUTO")).setInt(1);
        // recordCount + 1 gives LP 1 for the first record and LP 2 for the second.
        source.field(u8("LP")).setInt(source.recordCount() + 1);
        source.field(u8("LKM")).setAsString(u8(lkm));
        source.post();
    }
    // Snapshot of every target row in storage order, to compare after the failed copy.
    const auto before = sqliteRows(m_targetFile, u8("SELECT * FROM TRASA ORDER BY rowid"));
    try {
        batchAppendUpdate(source, m_target);
        FAIL() << "copied text into a number field";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.hasCode(engine_code::InvalidValue));
    }
    // Even the convertible "12" record is not left behind: the target rows and the cursor's three
    // records are exactly as before.
    EXPECT_EQ(sqliteRows(m_targetFile, u8("SELECT * FROM TRASA ORDER BY rowid")), before);
    EXPECT_EQ(m_target.recordCount(), 3);
}
