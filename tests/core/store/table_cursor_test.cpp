// The cursor: navigation, bookmarks, refresh, finding records, ranges, order and the filter.

#include "store_test_support.h"

#include <random>

using namespace dromak;
using namespace dromak::store_test;

namespace {

// Each test starts with an empty trip file and m_t opened on it, not exclusive.
class TableCursor : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_file = createTrips();
        openTable(m_t, m_file);
    }

    // Vehicles 1 and 2, five entries each; the dates run against the entry numbers.
    void fill()
    {
        Transaction tx(m_t);
        // Entry 1 gives 13 - 2 = 11, so date 2019.11.01 and MC 11; entry 5 gives 3, so date
        // 2019.03.01 and MC 3. Months are zero-padded, so text order matches month order, and Dinx
        // lists each vehicle's entries as 5, 4, 3, 2, 1.
        for (int gauto = 1; gauto <= 2; ++gauto)
            for (int lp = 1; lp <= 5; ++lp)
                addTrip(m_t, gauto, lp, u8("2019.%1.01").arg(13 - lp * 2, 2, 10, QChar(u'0')), (13 - lp * 2),
                        u8("trasa %1/%2").arg(gauto).arg(lp));
        tx.commit();
    }

    // "gauto/lp" of the current record.
    QString key() { return m_t.field(u8("GAUTO")).asString() + u'/' + m_t.field(u8("LP")).asString(); }

    // Leaves the cursor at eof, still on the last visible record.
    QStringList keys()
    {
        QStringList out;
        m_t.first();
        while (!m_t.eof()) {
            out << key();
            m_t.next();
        }
        return out;
    }

    QString m_file;
    // The cursor is named TTRASA, apart from the table name TRASA inside the file.
    Table m_t{m_session, u8("TTRASA")};
};

} // namespace

TEST_F(TableCursor, EmptySetIsAtBothEnds)
{
    EXPECT_TRUE(m_t.eof());
    EXPECT_TRUE(m_t.bof());
    EXPECT_EQ(m_t.recordCount(), 0);
    EXPECT_EQ(m_t.recNo(), -1);
    EXPECT_EQ(m_t.bookmark(), 0);
    // Member-function pointers let one loop call first, last, next and prior in turn; none of them
    // may clear eof or bof.
    for (auto move : {&Table::first, &Table::last, &Table::next, &Table::prior}) {
        (m_t.*move)();
        EXPECT_TRUE(m_t.eof());
        EXPECT_TRUE(m_t.bof());
    }
    int visited = 0;
    m_t.first();
    while (!m_t.eof()) {
        ++visited;
        m_t.next();
    }
    EXPECT_EQ(visited, 0);
}

TEST_F(TableCursor, LoopsVisitEveryRecordOnce)
{
    fill();
    EXPECT_EQ(m_t.recordCount(), 10);
    const QStringList forward = keys();
    EXPECT_EQ(forward, (QStringList{u8("1/1"), u8("1/2"), u8("1/3"), u8("1/4"), u8("1/5"), u8("2/1"), u8("2/2"),
                                    u8("2/3"), u8("2/4"), u8("2/5")}));
    EXPECT_TRUE(m_t.eof());
    EXPECT_EQ(key(), u8("2/5"));  // eof leaves the cursor on the last record

    QStringList backward;
    // last() sets eof as well as landing on the final record, so the backward loop has to test
    // bof.
    m_t.last();
    EXPECT_TRUE(m_t.eof());
    EXPECT_FALSE(m_t.bof());
    while (!m_t.bof()) {
        backward.prepend(key());
        m_t.prior();
    }
    // backward is built with prepend, so it equals forward only if prior visited the records in
    // exact reverse.
    EXPECT_EQ(backward, forward);
    EXPECT_EQ(key(), u8("1/1"));

    // first() sets bof, and one next() clears it; recNo counts from zero, so the second record is
    // 1.
    m_t.first();
    EXPECT_TRUE(m_t.bof());
    EXPECT_FALSE(m_t.eof());
    m_t.next();
    EXPECT_FALSE(m_t.bof());
    EXPECT_EQ(m_t.recNo(), 1);
}

TEST_F(TableCursor, OneRecordLoopRunsOnce)
{
    addTrip(m_t, 1, 1);
    int visited = 0;
    m_t.first();
    while (!m_t.eof()) {
        ++visited;
        m_t.next();
    }
    EXPECT_EQ(visited, 1);
}

TEST_F(TableCursor, Bookmarks)
{
    fill();
    m_t.first();
    m_t.next();
    m_t.next();
    // Third record in key order, 1/3.
    const Bookmark b = m_t.bookmark();
    const QString at = key();
    ASSERT_NE(b, 0);
    m_t.last();
    EXPECT_TRUE(m_t.bookmarkValid(b));
    EXPECT_TRUE(m_t.gotoBookmark(b));
    EXPECT_EQ(key(), at);

    // A bookmark outlives a change of order.
    m_t.setIndexName(u8("Dinx"));
    EXPECT_TRUE(m_t.gotoBookmark(b));
    EXPECT_EQ(key(), at);

    // Removing the bookmarked record invalidates the bookmark, and a failed gotoBookmark leaves
    // the cursor where remove() put it.
    m_t.remove();
    EXPECT_FALSE(m_t.bookmarkValid(b));
    const QString after = key();
    EXPECT_FALSE(m_t.gotoBookmark(b));
    EXPECT_EQ(key(), after);
}

TEST_F(TableCursor, RefreshSeesWhatAnotherCursorPosted)
{
    fill();
    m_t.first();
    m_t.next();
    const QString at = key();

    Table other(m_session, u8("NTRASA"));
    openTable(other, m_file);
    // other shares m_t's session; it adds 1/0, which sorts first, then edits that record.
    addTrip(other, 1, 0);
    other.first();
    other.edit();
    other.field(u8("OPIS1")).setAsString(u8("z drugiego kursora"));
    other.post();

    // A cursor in another session stands for another program on the same file.
    StoreSession elsewhere;
    Table third(elsewhere, u8("X"));
    openTable(third, m_file);
    // third deletes 2/5, the last record.
    third.last();
    third.remove();

    // One record added and one removed, so 10 before and after refresh; the key checks below show
    // the changes were read.
    EXPECT_EQ(m_t.recordCount(), 10);
    m_t.refresh();
    EXPECT_EQ(m_t.recordCount(), 10);
    // Refresh keeps the same record, 1/2, current even though 1/0 now comes before it.
    EXPECT_EQ(key(), at);
    m_t.first();
    EXPECT_EQ(key(), u8("1/0"));
    EXPECT_EQ(m_t.field(u8("OPIS1")).asString(), u8("z drugiego kursora"));
    m_t.last();
    EXPECT_EQ(key(), u8("2/4"));
}

TEST_F(TableCursor, FindKeyOnPrimaryAndSecondaryIndex)
{
    fill();
    struct Case {
        const char* index;
        QList<Value> key;
        bool found;
        const char* at;  // where the cursor stands afterwards
    };
    // A shorter key finds the first record with that prefix, and text values are accepted for
    // integer fields. 2019.05.01 is entry 4 (13 - 4 * 2 = 5). Month 6 never occurs, so that search
    // fails.
    const Case cases[] = {
        {"", {qint64(2), qint64(3)}, true, "2/3"},
        {"", {qint64(2)}, true, "2/1"},
        {"", {u8("1"), u8("4")}, true, "1/4"},
        {"", {qint64(2), qint64(9)}, false, "1/3"},
        {"", {qint64(3)}, false, "1/3"},
        {"Dinx", {qint64(1), u8("2019.05.01")}, true, "1/4"},
        {"Dinx", {qint64(2)}, true, "2/5"},  // the earliest date of vehicle 2
        {"Dinx", {qint64(2), u8("2019.06.01")}, false, "1/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + c.at);
        m_t.setIndexName({});
        // Each case starts from 1/3 on the primary index, so a failed search shows the cursor did
        // not move.
        ASSERT_TRUE(m_t.findKey({qint64(1), qint64(3)}));
        m_t.setIndexName(u8(c.index));  // the cursor stays on its record
        EXPECT_EQ(m_t.findKey(c.key), c.found);
        EXPECT_EQ(key(), u8(c.at));
    }
}

TEST_F(TableCursor, LocateIgnoringCase)
{
    fill();
    m_t.findKey({qint64(2), qint64(2)});
    m_t.edit();
    m_t.field(u8("OPIS1")).setAsString(u8("ŁÓDŹ Kaliska"));
    m_t.post();
    m_t.findKey({qint64(1), qint64(4)});
    m_t.edit();
    m_t.field(u8("OPIS1")).setAsString(u8("Kraków"));
    m_t.post();

    struct Case {
        const char* wanted;
        bool caseInsensitive;
        bool found;
        const char* at;
    };
    // A failed locate leaves the cursor on 1/1, where first() put it. Case folding covers Polish
    // letters. Krak fails because only the whole value matches, not a prefix.
    const Case cases[] = {
        {"łódź kaliska", true, true, "2/2"}, {"łódź kaliska", false, false, "1/1"},
        {"ŁÓDŹ Kaliska", false, true, "2/2"}, {"KRAKÓW", true, true, "1/4"},
        {"kraków", false, false, "1/1"},      {"Krak", true, false, "1/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        m_t.first();
        EXPECT_EQ(m_t.locate(u8("OPIS1"), u8(c.wanted), c.caseInsensitive), c.found);
        EXPECT_EQ(key(), u8(c.at));
    }
    EXPECT_TRUE(m_t.locate(u8("LKM"), Value{}, false));  // an empty field matches empty
    // An unknown field name throws StoreError instead of returning false.
    EXPECT_THROW(m_t.locate(u8("BRAK"), u8("x"), true), StoreError);
}

TEST_F(TableCursor, RangesRestrictTheSet)
{
    fill();
    // A range on the first key field alone keeps vehicle 2; a two-field range bounds LP from 2 to
    // 4, both ends included.
    m_t.setRange({qint64(2)}, {qint64(2)});
    EXPECT_TRUE(m_t.hasRange());
    EXPECT_EQ(keys(), (QStringList{u8("2/1"), u8("2/2"), u8("2/3"), u8("2/4"), u8("2/5")}));
    m_t.setRange({qint64(1), qint64(2)}, {qint64(1), qint64(4)});
    EXPECT_EQ(keys(), (QStringList{u8("1/2"), u8("1/3"), u8("1/4")}));

    // A record posted outside the range is written but not shown; one inside is current.
    addTrip(m_t, 1, 9);
    // 1/9 lies outside 1/2..1/4, so the count stays 3.
    EXPECT_EQ(m_t.recordCount(), 3);
    m_t.findKey({qint64(1), qint64(4)});
    m_t.edit();
    // LP 0 takes the record out of the range once posted.
    m_t.field(u8("LP")).setInt(0);
    m_t.post();
    EXPECT_EQ(keys(), (QStringList{u8("1/2"), u8("1/3")}));
    // 1/3 already exists, so the post throws and cancel() drops the pending append.
    EXPECT_THROW(addTrip(m_t, 1, 3), StoreError);
    m_t.cancel();
    m_t.cancelRange();
    EXPECT_FALSE(m_t.hasRange());
    // 10 from fill plus 1/9 gives 11; the edit to 1/0 changed a key, not the count.
    EXPECT_EQ(m_t.recordCount(), 11);
}

TEST_F(TableCursor, KeyModeGoesToTheKey)
{
    fill();
    EXPECT_EQ(m_t.keyFieldCount(), 2);
    // In SetKey state the field setters fill the search key. gotoKey returns to Browse whether it
    // finds the key or not.
    m_t.setKey();
    EXPECT_EQ(m_t.state(), Table::State::SetKey);
    m_t.field(u8("GAUTO")).setAsString(u8("2"));
    m_t.field(u8("LP")).setAsString(u8("4"));
    EXPECT_TRUE(m_t.gotoKey());
    EXPECT_EQ(m_t.state(), Table::State::Browse);
    EXPECT_EQ(key(), u8("2/4"));

    m_t.setKey();
    m_t.field(u8("GAUTO")).setAsString(u8("2"));
    m_t.field(u8("LP")).setAsString(u8("44"));
    EXPECT_FALSE(m_t.gotoKey());
    EXPECT_EQ(m_t.state(), Table::State::Browse);
    EXPECT_EQ(key(), u8("2/4"));
    // The search values were never written, so the count is unchanged.
    EXPECT_EQ(m_t.recordCount(), 10);
}

TEST_F(TableCursor, PostedRecordIsCurrentWhereItsKeyPutsIt)
{
    fill();
    m_t.last();
    // 1/0 sorts before every other key, so the post moves the cursor from the last row to recNo 0.
    addTrip(m_t, 1, 0);
    EXPECT_EQ(key(), u8("1/0"));
    EXPECT_EQ(m_t.recNo(), 0);

    m_t.findKey({qint64(1), qint64(2)});
    m_t.edit();
    // Changing the key to 2/7 moves the record to the end of the primary order, where it stays
    // current.
    m_t.field(u8("GAUTO")).setInt(2);
    m_t.field(u8("LP")).setInt(7);
    m_t.post();
    EXPECT_EQ(key(), u8("2/7"));
    EXPECT_EQ(m_t.recNo(), m_t.recordCount() - 1);

    m_t.setIndexName(u8("Dinx"));
    m_t.first();
    m_t.edit();
    // The first record under Dinx gets a date later than any of vehicle 1, so next() reaches
    // vehicle 2 and prior() returns to it.
    m_t.field(u8("DATA")).setAsString(u8("2019.12.31"));
    m_t.post();
    const QString moved = key();
    m_t.next();
    EXPECT_EQ(m_t.field(u8("GAUTO")).asInt(), 2);  // the last date of vehicle 1 comes before vehicle 2
    m_t.prior();
    EXPECT_EQ(key(), moved);
}

// Whatever the edits, the order held in memory is the order the file gives a fresh cursor.
TEST_F(TableCursor, OrderInMemoryMatchesTheFile)
{
    // The fixed seed makes the 300 steps the same on every run.
    std::mt19937 random(1234);
    const QString words[] = {u8("alfa"), u8("Alfa"), u8("ALFA"), u8("beta"), u8("Łódź"), u8("łódź"), u8("zebra"),
                             u8("Zebra"), u8("_pod"), u8("[nawias]"), u8("10"), u8("9"), u8("éclair"), QString()};
    auto pick = [&](int n) { return int(random() % unsigned(n)); };

    m_t.close();
    {
        // The block destroys the exclusive cursor, which added the case-insensitive index Oinx,
        // before m_t and fresh open the file.
        Table t(m_session, u8("X"));
        openTable(t, m_file, true);
        t.addIndex({u8("Oinx"), u8("OPIS1;DATA"), IxCaseInsensitive});
    }
    openTable(m_t, m_file);
    Table fresh(m_session, u8("FRESH"));
    openTable(fresh, m_file);

    for (const char* index : {"", "Dinx", "Oinx"}) {
        SCOPED_TRACE(index);
        m_t.setIndexName(u8(index));
        fresh.setIndexName(u8(index));
        for (int step = 0; step < 300; ++step) {
            // An empty set can only append. Otherwise 0 appends, 1 edits only date and text, and 2
            // removes one time in four and else also changes GAUTO.
            const int what = m_t.isEmpty() ? 0 : pick(3);
            if (what == 0) {
                m_t.append();
                m_t.field(u8("GAUTO")).setInt(pick(3));
                // LP mixes the step with a random multiple of 1000, so keys can repeat and a post
                // can hit a key violation.
                m_t.field(u8("LP")).setInt(step + 1000 * pick(100));
            } else if (what == 1) {
                m_t.moveTo(pick(m_t.recordCount()));
                m_t.edit();
            } else {
                m_t.moveTo(pick(m_t.recordCount()));
                if (pick(4) == 0) {
                    m_t.remove();
                    continue;
                }
                m_t.edit();
                m_t.field(u8("GAUTO")).setInt(pick(3));
            }
            const int month = pick(13);
            // Month 0 leaves DATA empty, so empty dates take part in the Dinx order; the word list
            // also holds an empty string.
            m_t.field(u8("DATA")).setAsString(month ? u8("2019.%1.01").arg(month, 2, 10, QChar(u'0')) : QString());
            m_t.field(u8("OPIS1")).setAsString(words[pick(std::size(words))]);
            const QString g = m_t.field(u8("GAUTO")).asString(), lp = m_t.field(u8("LP")).asString();
            try {
                m_t.post();
            } catch (const StoreError& e) {
                ASSERT_TRUE(e.hasCode(engine_code::KeyViolation));
                m_t.cancel();
                continue;
            }
            ASSERT_EQ(key(), g + u'/' + lp) << "the posted record is current";
        }
        // Bookmarks in m_t's in-memory order are compared with those from fresh, which reads the
        // file anew after refresh().
        QList<Bookmark> inMemory, inFile;
        m_t.first();
        while (!m_t.eof()) {
            inMemory << m_t.bookmark();
            m_t.next();
        }
        fresh.refresh();
        fresh.first();
        while (!fresh.eof()) {
            inFile << fresh.bookmark();
            fresh.next();
        }
        EXPECT_EQ(inMemory, inFile);
    }
}

TEST_F(TableCursor, FilterDecidesWhatIsShown)
{
    fill();  // months 11, 9, 7, 5, 3 for entries 1..5 of each vehicle
    int month = 7;
    int calls = 0;
    // The filter reads month by reference, so a new value takes effect at the next refresh().
    m_t.setFilter([&](Table& t) {
        ++calls;
        return t.field(u8("MC")).asInt() == month;
    });
    m_t.setFiltered(true);
    EXPECT_TRUE(m_t.filtered());
    // Turning filtering on runs the filter at once.
    EXPECT_GT(calls, 0);
    EXPECT_EQ(m_t.recordCount(), 2);
    EXPECT_EQ(keys(), (QStringList{u8("1/3"), u8("2/3")}));
    m_t.last();
    EXPECT_EQ(key(), u8("2/3"));
    m_t.prior();
    EXPECT_EQ(key(), u8("1/3"));
    EXPECT_TRUE(m_t.findKey({qint64(2), qint64(3)}));
    EXPECT_FALSE(m_t.findKey({qint64(2), qint64(4)}));  // there, but filtered out
    // locate skips hidden records too.
    EXPECT_FALSE(m_t.locate(u8("LP"), qint64(4), false));

    month = 5;
    m_t.refresh();
    EXPECT_EQ(keys(), (QStringList{u8("1/4"), u8("2/4")}));

    m_t.setFiltered(false);
    EXPECT_EQ(m_t.recordCount(), 10);
}

TEST_F(TableCursor, RecordBeingEditedStaysUntilPosted)
{
    fill();
    m_t.setFilter([](Table& t) { return t.field(u8("MC")).asInt() == 7; });
    m_t.setFiltered(true);

    // A new record of another month is current while it is filled, and hidden once posted.
    m_t.first();
    m_t.append();
    m_t.field(u8("GAUTO")).setInt(1);
    m_t.field(u8("LP")).setInt(20);
    m_t.field(u8("MC")).setInt(8);
    EXPECT_EQ(m_t.state(), Table::State::Insert);
    EXPECT_EQ(m_t.field(u8("LP")).asInt(), 20);
    // Two visible rows plus the record being appended make 3, and the new record is the third row,
    // index 2.
    EXPECT_EQ(m_t.viewRowCount(), 3);
    EXPECT_EQ(m_t.viewCurrentRow(), 2);
    m_t.post();
    EXPECT_EQ(m_t.recordCount(), 2);
    EXPECT_NE(key(), u8("1/20"));
    // The hidden record is still written: 10 from fill plus 1/20 makes 11 rows in the file.
    EXPECT_EQ(sqliteCount(m_file, u8("TRASA")), 11);

    // One of this month is shown once posted.
    m_t.append();
    m_t.field(u8("GAUTO")).setInt(1);
    m_t.field(u8("LP")).setInt(21);
    m_t.field(u8("MC")).setInt(7);
    m_t.post();
    EXPECT_EQ(m_t.recordCount(), 3);
    EXPECT_EQ(key(), u8("1/21"));

    // An edit that moves the record to another month keeps it current until the post.
    m_t.findKey({qint64(1), qint64(3)});
    m_t.edit();
    m_t.field(u8("MC")).setInt(1);
    EXPECT_EQ(key(), u8("1/3"));
    EXPECT_EQ(m_t.field(u8("MC")).asInt(), 1);
    EXPECT_EQ(m_t.recordCount(), 3);
    m_t.post();
    EXPECT_EQ(m_t.recordCount(), 2);
    EXPECT_EQ(keys(), (QStringList{u8("1/21"), u8("2/3")}));

    m_t.setFiltered(false);
    // 12 = 10 from fill + 1/20 + 1/21.
    EXPECT_EQ(m_t.recordCount(), 12);
}

TEST_F(TableCursor, DeleteKeepsTheCursorOnANeighbour)
{
    fill();
    struct Case {
        bool filtered;
        const char* remove;
        const char* then;
    };
    // Only odd entry numbers are shown while filtered.
    m_t.setFilter([](Table& t) { return t.field(u8("LP")).asInt() % 2 == 1; });
    // The cases run in order on one set, so each sees the earlier removals. The cursor takes the
    // following record, or the preceding one if none follows. By 2/3, the visible odd entries are
    // only 2/1 and 2/3, so it falls back to 2/1.
    const Case cases[] = {
        {false, "1/3", "1/4"}, {false, "2/5", "2/4"}, {false, "1/1", "1/2"},
        {true, "1/5", "2/1"},  {true, "2/3", "2/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        m_t.setFiltered(c.filtered);
        const QStringList parts = u8(c.remove).split(u'/');
        ASSERT_TRUE(m_t.findKey({Value(parts[0]), Value(parts[1])}));
        m_t.remove();
        EXPECT_EQ(key(), u8(c.then));
        EXPECT_FALSE(m_t.eof());
        // locate on the description confirms the record is gone.
        EXPECT_FALSE(m_t.locate(u8("OPIS1"), u8("trasa ") + c.remove, false));
    }
}

TEST_F(TableCursor, DeleteOnAnEmptySetFailsWithoutHarm)
{
    // Removing from an empty set throws NoRecord and leaves the table open, in Browse and at eof.
    try {
        m_t.remove();
        FAIL() << "deleted from an empty set";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), engine_code::NoRecord);
    }
    EXPECT_TRUE(m_t.isOpen());
    EXPECT_EQ(m_t.state(), Table::State::Browse);
    EXPECT_TRUE(m_t.eof());

    // Also when the filter hides every record.
    addTrip(m_t, 1, 1);
    m_t.setFilter([](Table&) { return false; });
    m_t.setFiltered(true);
    // With every record hidden, remove throws, and the count of 1 shows the record survived.
    EXPECT_THROW(m_t.remove(), StoreError);
    m_t.setFiltered(false);
    EXPECT_EQ(m_t.recordCount(), 1);
    addTrip(m_t, 1, 2);
    EXPECT_EQ(m_t.recordCount(), 2);
}
