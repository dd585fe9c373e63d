/*
 * Checks a detail Table in load-on-demand mode, linked to a master vehicle table through GAUTO.
 * SetUp writes three trips for vehicle 1 and one (LP 7) for vehicle 2 through a separate Table,
 * which it closes before the detail is opened. It puts the master on its first record and sets
 * load-on-demand and the master link before the detail opens. The tests then move the master and
 * check that the first use of the detail shows only the trips of the master's current vehicle.
 */
#include "store_test_support.h"

using namespace dromak;
using namespace dromak::store_test;

namespace {

class LoadOnDemand : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        const QString trips = createTrips();
        const QString vehicles = createVehicles();
        openTable(master, vehicles);
        addVehicle(master, u8("pierwszy"));
        addVehicle(master, u8("drugi"));
        Table writer(m_session, u8("W"));
        openTable(writer, trips);
        for (int lp = 1; lp <= 3; ++lp) addTrip(writer, 1, lp, u8("2019.01.0%1").arg(lp));
        addTrip(writer, 2, 7, u8("2019.02.01"));
        writer.close();
        master.first();
        second.setLoadOnDemand(true);
        second.setMaster(&master, u8("GAUTO"), u8("GAUTO"));
        openTable(second, trips);
    }

    Table master{m_session, u8("AUTO")};
    Table second{m_session, u8("NTRASA")};
};

} // namespace

// Every way of looking at the cursor reads its set first, for the master's current record.
TEST_F(LoadOnDemand, FirstUseReadsTheCurrentMastersRecords)
{
    struct Look {
        const char* what;
        std::function<QString(Table&)> look;
        const char* first;
        const char* second;
    };
    const Look looks[] = {
        {"recordCount", [](Table& t) { return QString::number(t.recordCount()); }, "3", "1"},
        {"field", [](Table& t) { return t.field(u8("LP")).asString(); }, "1", "7"},
        {"eof", [](Table& t) { return QString::number(t.eof()); }, "0", "0"},
        {"next", [](Table& t) { t.next(); return t.field(u8("LP")).asString(); }, "2", "7"},
        {"last", [](Table& t) { t.last(); return t.field(u8("LP")).asString(); }, "3", "7"},
        {"bookmark", [](Table& t) { return QString::number(t.bookmark() != 0); }, "1", "1"},
        {"findKey", [](Table& t) { return QString::number(t.findKey({qint64(1), qint64(2)})); }, "1", "0"},
        {"views", [](Table& t) { return QString::number(t.viewRowCount()); }, "3", "1"},
    };
    // For each probe the master steps forward and back, leaving the detail's set unread, and the
    // probe must report vehicle 1's three trips. After the master steps to vehicle 2, the same
    // probe must report the single trip LP 7; findKey for key (1, 2) succeeds only in the first
    // set.
    for (const Look& l : looks) {
        SCOPED_TRACE(l.what);
        master.first();
        second.refresh();  // back to the first record of the first vehicle
        second.first();
        master.next();
        master.prior();
        EXPECT_EQ(l.look(second), u8(l.first));
        master.next();
        EXPECT_EQ(l.look(second), u8(l.second));
    }
}

TEST_F(LoadOnDemand, NewRecordAndLoopAfterAMasterMove)
{
    master.next();
    // Appending after a master move fills GAUTO from the master's current record (2). The new
    // record joins LP 7 in that vehicle's set, and moving the master back shows vehicle 1's trips
    // again.
    second.append();
    EXPECT_EQ(second.field(u8("GAUTO")).asInt(), 2);
    second.field(u8("LP")).setInt(8);
    second.post();
    EXPECT_EQ(column(second, u8("LP")), (QStringList{u8("7"), u8("8")}));
    master.prior();
    EXPECT_EQ(column(second, u8("LP")), (QStringList{u8("1"), u8("2"), u8("3")}));
}
