// Master and detail cursors, field-change rules, and what views are told.

#include "store_test_support.h"

using namespace dromak;
using namespace dromak::store_test;

namespace {

// Fixture with three vehicles in a master cursor and a trips file holding three, one and no trips
// for them in that order. m_trips is linked to m_vehicles on GAUTO and opened as a detail, so each
// test starts on the first vehicle and sees its three trips.
class MasterDetail : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_tripsFile = createTrips();
        openTable(m_vehicles, createVehicles());
        for (const char* name : {"Fiat", "Opel", "Skoda"}) addVehicle(m_vehicles, u8(name));
        {
            // fill has no master, so it can write trips for every vehicle while the master walks
            // the list. Its block ends before m_trips is opened, which destroys fill first.
            Table fill(m_session, u8("FILL"));
            openTable(fill, m_tripsFile);
            m_vehicles.first();
            while (!m_vehicles.eof()) {
                const qint64 g = m_vehicles.field(u8("GAUTO")).asInt();
                // m_gauto holds the vehicles' keys in master order. Tests use indexes 0, 1 and 2
                // for the vehicles with three, one and no trips.
                m_gauto << g;
                // The first vehicle gets three trips, the second one, the third none.
                const int trips = m_gauto.size() == 1 ? 3 : (m_gauto.size() == 2 ? 1 : 0);
                // Each label is "<GAUTO>/<LP>". For example, a first vehicle with GAUTO 7 gets
                // "7/1", "7/2" and "7/3", which tripLabels later reads back in key order.
                for (int lp = 1; lp <= trips; ++lp) addTrip(fill, g, lp, {}, 1, u8("%1/%2").arg(g).arg(lp));
                m_vehicles.next();
            }
        }
        m_trips.setMaster(&m_vehicles, u8("GAUTO"), u8("GAUTO"));
        openTable(m_trips, m_tripsFile);
        // The fill loop left the master at eof. Going back to first makes every test begin on the
        // vehicle with three trips.
        m_vehicles.first();
    }

    // Reads OPIS1 from every record the detail cursor currently shows, so it depends on where the
    // master stands.
    QStringList tripLabels() { return column(m_trips, u8("OPIS1")); }

    QString m_tripsFile;
    QList<qint64> m_gauto;
    // Both cursors share the fixture's session. m_trips only becomes a detail through the
    // setMaster call in SetUp.
    Table m_vehicles{m_session, u8("TAUTO")};
    Table m_trips{m_session, u8("TTRASA")};
};

} // namespace

TEST_F(MasterDetail, DetailShowsTheCurrentMastersRecords)
{
    const QString g1 = QString::number(m_gauto[0]), g2 = QString::number(m_gauto[1]);
    EXPECT_EQ(tripLabels(), (QStringList{g1 + u8("/1"), g1 + u8("/2"), g1 + u8("/3")}));
    m_vehicles.next();
    EXPECT_EQ(tripLabels(), (QStringList{g2 + u8("/1")}));
    m_vehicles.next();
    // The third vehicle has no trips, so the detail is empty and at eof, not left showing the
    // previous vehicle's record.
    EXPECT_EQ(m_trips.recordCount(), 0);
    EXPECT_TRUE(m_trips.eof());
    m_vehicles.first();
    EXPECT_EQ(m_trips.recordCount(), 3);
    EXPECT_TRUE(m_trips.findKey({m_gauto[0], qint64(2)}));
    // The record (second vehicle, LP 1) is in the file, but findKey on the detail only searches
    // the current master's records.
    EXPECT_FALSE(m_trips.findKey({m_gauto[1], qint64(1)}));
}

TEST_F(MasterDetail, MasterWithoutRecordsLeavesTheDetailEmpty)
{
    // A filter that rejects every record leaves the master with no current record. The detail then
    // shows nothing, and a new detail record gets a null GAUTO instead of a key.
    m_vehicles.setFilter([](Table&) { return false; });
    m_vehicles.setFiltered(true);
    EXPECT_EQ(m_trips.recordCount(), 0);
    m_trips.append();
    EXPECT_TRUE(m_trips.field(u8("GAUTO")).isNull());
    m_trips.cancel();
    m_vehicles.setFiltered(false);
    // Dropping the filter puts the master back on the first vehicle, so the detail shows its three
    // trips again.
    EXPECT_EQ(m_trips.recordCount(), 3);

    // A master table with no records at all, and a closed master.
    while (!m_vehicles.isEmpty()) m_vehicles.remove();
    EXPECT_EQ(m_trips.recordCount(), 0);
    m_vehicles.close();
    m_trips.refresh();
    EXPECT_EQ(m_trips.recordCount(), 0);
    // Emptying and closing the master only hides trips. All four trip rows are still in the file.
    EXPECT_EQ(sqliteCount(m_tripsFile, u8("TRASA")), 4);
}

// Checks, from inside the master's afterScroll, that both details have already been narrowed to
// the new master record.
TEST_F(MasterDetail, DetailsAreRefreshedBeforeTheMastersAfterScroll)
{
    Table second(m_session, u8("NTRASA"));
    second.setMaster(&m_vehicles, u8("GAUTO"), u8("GAUTO"));
    openTable(second, m_tripsFile);

    // Each scroll appends one count per detail. next gives 1,1, the next next gives 0,0, first
    // gives 3,3 and refresh gives another 3,3, so refresh also runs afterScroll.
    QList<int> seen;
    m_vehicles.setAfterScroll([&](Table& v) {
        const qint64 g = v.field(u8("GAUTO")).asInt();
        for (Table* d : {&m_trips, &second}) {
            // Every record the detail shows belongs to the master's new record.
            int n = 0;
            for (int row = 0; row < d->viewRowCount(); ++row, ++n)
                EXPECT_EQ(std::get<qint64>(d->viewValue(row, d->fieldIndex(u8("GAUTO")))), g);
            // An empty detail has a null current field, which reads as 0, so the expected key is 0
            // when no rows are shown.
            EXPECT_EQ(d->field(u8("GAUTO")).asInt(), n ? g : 0);
            seen << n;
        }
    });
    m_vehicles.next();
    m_vehicles.next();
    m_vehicles.first();
    m_vehicles.refresh();
    EXPECT_EQ(seen, (QList<int>{1, 1, 0, 0, 3, 3, 3, 3}));
}

TEST_F(MasterDetail, NewDetailRecordGetsTheMastersKey)
{
    m_vehicles.next();
    QList<qint64> atNewRecord;
    // The rule records GAUTO as it is when the new record is announced. This proves the master's
    // key is filled in before onNewRecord runs.
    m_trips.setOnNewRecord([&](Table& t) { atNewRecord << t.field(u8("GAUTO")).asInt(); });
    m_trips.append();
    EXPECT_EQ(m_trips.field(u8("GAUTO")).asInt(), m_gauto[1]);
    EXPECT_EQ(atNewRecord, QList<qint64>{m_gauto[1]});
    // LP 1 already exists under the second vehicle, and the key is (GAUTO, LP), so LP 2 is used to
    // keep the post from colliding.
    m_trips.field(u8("LP")).setInt(2);
    m_trips.post();
    // One existing trip plus the new one.
    EXPECT_EQ(m_trips.recordCount(), 2);
    EXPECT_EQ(m_trips.field(u8("GAUTO")).asInt(), m_gauto[1]);
    EXPECT_EQ(m_trips.field(u8("LP")).asInt(), 2);
}

// However the master comes to show another record (or the same one again), a detail's typed
// changes are posted and an untouched edit is dropped.
TEST_F(MasterDetail, ModifiedDetailIsPostedWhenTheMasterMoves)
{
    // Each case is one way of making the master show a record, including showing the same record
    // again through refresh, post, filter or index.
    struct Case {
        const char* how;
        std::function<void(Table&)> move;
    };
    const Case cases[] = {
        {"next", [](Table& m) { m.next(); }},
        {"last", [](Table& m) { m.last(); }},
        {"findKey", [&](Table& m) { EXPECT_TRUE(m.findKey({m_gauto[2]})); }},
        {"locate", [](Table& m) { EXPECT_TRUE(m.locate(u8("NAZWA"), u8("skoda"), true)); }},
        {"refresh", [](Table& m) { m.refresh(); }},
        {"master post",
         [](Table& m) {
             m.edit();
             m.field(u8("NAZWA")).setAsString(u8("Fiat 126p"));
             m.post();
         }},
        {"master insert", [](Table& m) { m.append(); }},
        {"filter", [](Table& m) {
             m.setFilter([](Table&) { return true; });
             m.setFiltered(true);
         }},
        {"index", [](Table& m) { m.setIndexName({}); }},
    };
    // n gives each case its own text. The count query can then find exactly one row carrying this
    // case's edit, which proves this post happened.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Resets what earlier cases left behind (the master's pending append, its filter) so every
        // case starts from the first vehicle in browse state.
        m_vehicles.cancel();
        m_vehicles.setFiltered(false);
        m_vehicles.first();
        const QString text = u8("zmiana %1").arg(++n);

        // Moves to the second trip of the first vehicle. The same record is edited in every case,
        // and each new text replaces the previous one.
        m_trips.first();
        m_trips.next();
        m_trips.edit();
        m_trips.field(u8("OPIS1")).setAsString(text);
        c.move(m_vehicles);
        EXPECT_EQ(m_trips.state(), Table::State::Browse);
        EXPECT_EQ(sqliteRows(m_tripsFile, u8("SELECT count(*) FROM TRASA WHERE OPIS1='%1'").arg(text)),
                  (QList<QStringList>{{u8("1")}}));

        m_vehicles.cancel();
        m_vehicles.setFiltered(false);
        m_vehicles.first();
        m_trips.first();
        m_trips.edit();  // nothing typed
        c.move(m_vehicles);
        EXPECT_EQ(m_trips.state(), Table::State::Browse);
    }
    // No case added or lost a trip: the master's append created no detail row, and the untouched
    // edits wrote nothing new.
    EXPECT_EQ(sqliteCount(m_tripsFile, u8("TRASA")), 4);
}

TEST_F(MasterDetail, NewDetailRecordIsPostedWhenTheMasterMoves)
{
    // GAUTO is not typed because the master fills it. Only LP 10 is typed before the master moves.
    m_trips.append();
    m_trips.field(u8("LP")).setInt(10);
    m_vehicles.next();
    EXPECT_EQ(m_trips.state(), Table::State::Browse);
    m_vehicles.first();
    // The posted trip is found under the first vehicle with LP 10, so it was stored with that
    // master's key.
    EXPECT_TRUE(m_trips.findKey({m_gauto[0], qint64(10)}));

    m_trips.append();  // nothing typed: dropped
    m_vehicles.next();
    m_vehicles.first();
    // Three original trips plus LP 10. The empty append was not posted.
    EXPECT_EQ(m_trips.recordCount(), 4);
}

TEST_F(MasterDetail, RefreshingTheMasterKeepsTheDetailsPlace)
{
    // Refreshing the master keeps the detail on the same record. Moving the master away and back
    // restarts the detail at its first record.
    m_trips.last();
    const Bookmark b = m_trips.bookmark();
    m_vehicles.refresh();
    EXPECT_EQ(m_trips.bookmark(), b);
    m_vehicles.next();
    m_vehicles.prior();
    EXPECT_EQ(m_trips.recNo(), 0);
}

// Unlike a move, closing the master discards a typed detail edit: the detail returns to browse,
// empties, and the text never reaches the file.
TEST_F(MasterDetail, ClosingTheMasterDropsTheDetailsChanges)
{
    m_trips.first();
    m_trips.edit();
    m_trips.field(u8("OPIS1")).setAsString(u8("porzucone"));
    m_vehicles.close();
    EXPECT_EQ(m_trips.state(), Table::State::Browse);
    EXPECT_EQ(m_trips.recordCount(), 0);
    EXPECT_EQ(sqliteRows(m_tripsFile, u8("SELECT count(*) FROM TRASA WHERE OPIS1='porzucone'")),
              (QList<QStringList>{{u8("0")}}));
}

// ---------------------------------------------------------------------------------------
// Field-change rules

namespace {

// Fixture with a single trip dated 2019.01.10 and four chained rules: DATA sets STAWKA, STAWKA and
// LKM each recompute WARTOSC, and WARTOSC only logs. m_fired lists field names in the order their
// rules ran.
class ChangeRules : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_file = createTrips();
        openTable(m_t, m_file);
        addTrip(m_t, 1, 1, u8("2019.01.10"));
        // date -> rate -> value, the way the registers chain their rules
        m_t.setOnChange(u8("DATA"), [this](Field f) {
            m_fired << f.name();
            // The dates are yyyy.mm.dd text, so string comparison follows date order. For example,
            // "2023.02.01" gets 1.15 and "2019.05.05" gets 0.8358.
            m_t.field(u8("STAWKA")).setDouble(f.asString() < u8("2023.01.17") ? 0.8358 : 1.15);
        });
        m_t.setOnChange(u8("STAWKA"), [this](Field f) {
            m_fired << f.name();
            m_t.field(u8("WARTOSC")).setDouble(f.asDouble() * double(m_t.field(u8("LKM")).asInt()));
        });
        m_t.setOnChange(u8("LKM"), [this](Field f) {
            m_fired << f.name();
            m_t.field(u8("WARTOSC")).setDouble(f.asDouble() * m_t.field(u8("STAWKA")).asDouble());
        });
        m_t.setOnChange(u8("WARTOSC"), [this](Field f) { m_fired << f.name(); });
    }

    QString m_file;
    Table m_t{m_session, u8("TTRASA")};
    QStringList m_fired;
};

} // namespace

TEST_F(ChangeRules, RulesFireOnEveryAssignmentAndChain)
{
    m_t.append();
    m_t.field(u8("GAUTO")).setInt(1);
    m_t.field(u8("LP")).setInt(2);
    m_t.field(u8("LKM")).setAsString(u8("100"));
    // GAUTO and LP have no rules and log nothing. LKM's rule writes WARTOSC = 100 * null STAWKA
    // (read as 0), which fires WARTOSC.
    EXPECT_EQ(m_fired, (QStringList{u8("LKM"), u8("WARTOSC")}));
    m_fired.clear();
    m_t.field(u8("DATA")).setAsString(u8("2023.02.01"));
    EXPECT_EQ(m_fired, (QStringList{u8("DATA"), u8("STAWKA"), u8("WARTOSC")}));
    // DATA 2023.02.01 gives STAWKA 1.15, and 1.15 * LKM 100 = 115.
    EXPECT_DOUBLE_EQ(m_t.field(u8("WARTOSC")).asDouble(), 115.0);
    m_fired.clear();
    m_t.field(u8("DATA")).setAsString(u8("2023.02.01"));  // the same value again still fires
    EXPECT_EQ(m_fired, (QStringList{u8("DATA"), u8("STAWKA"), u8("WARTOSC")}));
    m_t.post();

    m_fired.clear();
    m_t.edit();
    m_t.field(u8("DATA")).setAsString(u8("2019.05.05"));
    EXPECT_EQ(m_fired, (QStringList{u8("DATA"), u8("STAWKA"), u8("WARTOSC")}));
    // Rate 0.8358 * 100 km = 83.58, and the same value reaches the file.
    EXPECT_DOUBLE_EQ(m_t.field(u8("WARTOSC")).asDouble(), 83.58);
    m_t.post();
    EXPECT_EQ(sqliteRows(m_file, u8("SELECT WARTOSC FROM TRASA WHERE LP=2")), (QList<QStringList>{{u8("83.58")}}));
}

TEST_F(ChangeRules, RulesDoNotFireOnReadsCancelOrRefusedWrites)
{
    m_t.first();
    (void)m_t.field(u8("DATA")).asString();
    (void)m_t.field(u8("STAWKA")).displayText();
    // In browse state the write throws before any rule runs.
    EXPECT_THROW(m_t.field(u8("DATA")).setAsString(u8("2019.02.02")), StoreError);
    m_t.edit();
    (void)m_t.field(u8("LKM")).asInt();
    // Text that LKM cannot take is refused without firing LKM's rule.
    EXPECT_THROW(m_t.field(u8("LKM")).setAsString(u8("sto")), StoreError);
    EXPECT_TRUE(m_fired.isEmpty());
    // A valid write does fire LKM and WARTOSC. The log is cleared so the later checks see only
    // what cancel, refresh and first trigger.
    m_t.field(u8("LKM")).setInt(10);
    m_fired.clear();
    m_t.cancel();
    m_t.refresh();
    m_t.first();
    EXPECT_TRUE(m_fired.isEmpty());
    // Cancel dropped the 10, so LKM reads back as 0.
    EXPECT_EQ(m_t.field(u8("LKM")).asInt(), 0);

    // Filling a search key is no edit.
    m_t.setKey();
    m_t.field(u8("GAUTO")).setInt(1);
    m_t.field(u8("LP")).setInt(1);
    EXPECT_TRUE(m_t.gotoKey());
    EXPECT_TRUE(m_fired.isEmpty());
}

TEST_F(ChangeRules, RulesSetBeforeOpenApply)
{
    Table other(m_session, u8("NTRASA"));
    QStringList fired;
    // The rule is registered before open with the field name in lower case. It still matches LKM,
    // and Field::name reports the field's own spelling.
    other.setOnChange(u8("lkm"), [&](Field f) { fired << f.name(); });
    openTable(other, m_file);
    other.edit();
    other.field(u8("LKM")).setInt(3);
    EXPECT_EQ(fired, QStringList{u8("LKM")});
    other.cancel();
}

// ---------------------------------------------------------------------------------------
// Views

namespace {

using TableViews = StoreTest;

} // namespace

// Checks where an unposted record appears in the view rows and what view and rule callbacks see
// while it is there.
TEST_F(TableViews, InsertRowIsShownWhereItIsInserted)
{
    const QString file = createTrips();
    Table t(m_session, u8("T"));
    openTable(t, file);
    for (int lp = 1; lp <= 3; ++lp) addTrip(t, 1, lp * 10);
    const int lpField = t.fieldIndex(u8("LP"));

    t.first();
    t.next();  // on 1/20
    // insert places the new record before the current one. The view therefore shows 10, 99, 20, 30
    // with the new record at row 1.
    t.insert();
    t.field(u8("LP")).setInt(99);
    EXPECT_EQ(t.viewRowCount(), 4);
    EXPECT_EQ(t.viewCurrentRow(), 1);
    QList<qint64> shown;
    for (int row = 0; row < t.viewRowCount(); ++row) {
        const Value& v = t.viewValue(row, lpField);
        shown << (isNull(v) ? -1 : std::get<qint64>(v));
    }
    EXPECT_EQ(shown, (QList<qint64>{10, 99, 20, 30}));
    // The unposted row has bookmark 0. Posted rows have non-zero bookmarks.
    EXPECT_EQ(t.viewBookmark(1), 0);
    EXPECT_NE(t.viewBookmark(2), 0);
    t.cancel();
    EXPECT_EQ(t.viewRowCount(), 3);
    EXPECT_EQ(t.field(u8("LP")).asInt(), 20);

    // Rules and views told about a new record already find it in its row.
    QList<int> rowWhenTold;
    t.setOnNewRecord([&](Table& n) { rowWhenTold << n.viewCurrentRow(); });
    t.setAfterScroll([&](Table& n) { rowWhenTold << n.viewCurrentRow(); });
    QObject::connect(&t, &Table::currentChanged, [&] { rowWhenTold << t.viewCurrentRow(); });
    t.append();
    EXPECT_EQ(t.viewCurrentRow(), 3);
    EXPECT_EQ(rowWhenTold, (QList<int>{3, 3, 3}));
    // The appended record sits in the last row (3), and its LP is still null there.
    EXPECT_TRUE(isNull(t.viewValue(3, lpField)));
    t.cancel();
    // Cancelling the append returns to the record that was current before it, LP 20.
    EXPECT_EQ(t.field(u8("LP")).asInt(), 20);
}

// Clicking a row while a record is pending must land on the record that row showed at click time,
// even when posting shifts the rows.
TEST_F(TableViews, ClickingARowWhileInsertingGoesToThatRecord)
{
    const QString file = createTrips();
    Table t(m_session, u8("T"));
    openTable(t, file);
    for (int lp = 1; lp <= 4; ++lp) addTrip(t, 1, lp * 10);

    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        t.first();
        t.insert();
        if (typed) {
            t.field(u8("GAUTO")).setInt(1);
            // Posting LP 25 would move the new record between 20 and 30 and shift 30 to another
            // row. The move follows the bookmark taken before the post, not the row number.
            t.field(u8("LP")).setInt(25);  // posted between 20 and 30
        }
        // View rows: new, 10, 20, 30, 40; the user clicks the one showing 30.
        const Bookmark clicked = t.viewBookmark(3);
        t.moveToViewRow(3);
        EXPECT_EQ(t.state(), Table::State::Browse);
        EXPECT_EQ(t.bookmark(), clicked);
        // In the untyped case the empty insert is dropped, and the move still lands on 30.
        EXPECT_EQ(t.field(u8("LP")).asInt(), 30);
    }

    // An edit that moves its record in the order does not shift the click either.
    t.first();
    t.edit();
    t.field(u8("LP")).setInt(35);
    // After the edit posts, LP 35 will sort between 30 and 40. Row 3 shows 30 before the post, and
    // that is where the move must land.
    const Bookmark clicked = t.viewBookmark(3);  // rows 10, 20, 25, 30, 40
    t.moveToViewRow(3);
    EXPECT_EQ(t.bookmark(), clicked);
    EXPECT_EQ(t.field(u8("LP")).asInt(), 30);
}

// While controls are disabled no signal is emitted. Enabling them emits one dataChanged, one
// currentChanged and one stateChanged for everything that happened meanwhile.
TEST_F(TableViews, DisabledControlsHearNothingUntilEnabled)
{
    const QString file = createTrips();
    Table t(m_session, u8("T"));
    openTable(t, file);
    addTrip(t, 1, 1);
    addTrip(t, 1, 2);

    int data = 0, current = 0, fields = 0, states = 0;
    QObject::connect(&t, &Table::dataChanged, [&] { ++data; });
    QObject::connect(&t, &Table::currentChanged, [&] { ++current; });
    QObject::connect(&t, &Table::recordChanged, [&] { ++fields; });
    QObject::connect(&t, &Table::stateChanged, [&] { ++states; });
    t.disableControls();
    t.first();
    t.next();
    t.edit();
    t.field(u8("OPIS1")).setAsString(u8("w pętli"));
    t.cancel();
    t.edit();
    t.field(u8("OPIS1")).setAsString(u8("w pętli"));
    t.post();
    addTrip(t, 1, 3);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(fields, 0);
    EXPECT_EQ(states, 0);
    t.enableControls();
    EXPECT_EQ(data, 1);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(states, 1);

    // Nothing pending: enabling says nothing.
    t.disableControls();
    t.enableControls();
    EXPECT_EQ(data, 1);
}
