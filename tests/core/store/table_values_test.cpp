// Field values, keys, the post-error handler and auto-increment numbers.

#include "store_test_support.h"

#include <set>

using namespace dromak;
using namespace dromak::store_test;

namespace {

// Fixture with an empty trips table opened as m_t.
class TableValues : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_file = createTrips();
        openTable(m_t, m_file);
    }

    QString m_file;
    Table m_t{m_session, u8("TTRASA")};
};

} // namespace

TEST_F(TableValues, EmptyFieldsReadAsEmptyTextOrZero)
{
    m_t.append();
    // Every field of a freshly appended record is null and reads as empty text, 0 or false,
    // whatever its type.
    for (const FieldDef& f : m_t.fieldDefs()) {
        SCOPED_TRACE(f.name.toStdString());
        const Field fld = m_t.field(f.name);
        EXPECT_TRUE(fld.isNull());
        EXPECT_EQ(fld.asString(), QString());
        EXPECT_EQ(fld.displayText(), QString());
        EXPECT_EQ(fld.asInt(), 0);
        EXPECT_EQ(fld.asDouble(), 0.0);
        EXPECT_FALSE(fld.asBool());
    }
    m_t.field(u8("GAUTO")).setInt(1);
    m_t.field(u8("LP")).setInt(1);
    m_t.post();
    EXPECT_TRUE(m_t.field(u8("OPIS1")).isNull());
    EXPECT_EQ(m_t.field(u8("WARTOSC")).asString(), QString());
    // The fields left untouched are stored as SQL NULL, not as empty text or 0.
    EXPECT_EQ(sqliteRows(m_file, u8("SELECT OPIS1 IS NULL, WARTOSC IS NULL FROM TRASA")),
              (QList<QStringList>{{u8("1"), u8("1")}}));
}

TEST_F(TableValues, TextIsConvertedForEachFieldType)
{
    struct Case {
        const char* field;
        const char* input;
        const char* asString;
        double asDouble;
    };
    // Each case gives the text written, the text read back and, for non-text fields, the number.
    // Examples: DATA and OPIS1 are cut to their length, "1 234,5" loses its group space, and
    // WARTOSC is shown with two decimals ("-3" becomes "-3,00").
    const Case cases[] = {
        {"DATA", "2019.03.05 i dalej", "2019.03.05", 0},
        {"OPIS1", "Zażółć gęślą jaźń, 30 znaków i więcej", "Zażółć gęślą jaźń, 30 znaków i", 0},
        {"STAWKA", "12,5", "12,5", 12.5},
        {"STAWKA", " 0,8358 ", "0,8358", 0.8358},
        {"STAWKA", "1 234,5", "1234,5", 1234.5},
        {"WARTOSC", "12,5", "12,50", 12.5},
        {"WARTOSC", "-3", "-3,00", -3},
        {"LKM", " 42 ", "42", 42},
        {"LKM", "-7", "-7", -7},
        {"L1", "True", "True", 1},
        {"L1", "False", "False", 0},
        {"OPIS1", "", "", 0},
        {"STAWKA", "", "", 0},
    };
    m_t.append();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.input);
        Field f = m_t.field(u8(c.field));
        f.setAsString(u8(c.input));
        EXPECT_EQ(f.asString(), u8(c.asString));
        // Text fields have no numeric value to compare, so only the other types check asDouble.
        if (f.type() != FieldType::Text) {
            EXPECT_DOUBLE_EQ(f.asDouble(), c.asDouble);
        }
    }
}

TEST_F(TableValues, TextANumberFieldCannotTakeIsRefused)
{
    // Stores known values (7, 0.5, true) so each refused write can be shown to leave them intact.
    addTrip(m_t, 1, 1);
    m_t.edit();
    m_t.field(u8("LKM")).setInt(7);
    m_t.field(u8("STAWKA")).setDouble(0.5);
    m_t.field(u8("L1")).setBool(true);
    m_t.post();

    struct Case {
        const char* field;
        const char* input;
    };
    const Case cases[] = {
        {"LKM", "abc"}, {"LKM", "12,5"}, {"LKM", "99999999999"}, {"STAWKA", "1,2,3"},
        {"STAWKA", "12 zł"}, {"L1", "może"}, {"MC", "marzec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.input);
        m_t.edit();
        Field f = m_t.field(u8(c.field));
        const QString before = f.asString();
        try {
            f.setAsString(u8(c.input));
            ADD_FAILURE() << "accepted";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), engine_code::InvalidValue);
        }
        EXPECT_EQ(f.asString(), before);
        // A refused write neither changes the value nor marks the record modified.
        EXPECT_FALSE(m_t.modified());
        // Posts the unmodified edit to end it, so the next case opens a fresh edit.
        m_t.post();
    }
    EXPECT_EQ(sqliteRows(m_file, u8("SELECT LKM, STAWKA, L1, MC FROM TRASA")),
              (QList<QStringList>{{u8("7"), u8("0.5"), u8("1"), u8("1")}}));
}

// STAWKA gets a grouping display format. WARTOSC's money display adds grouping and " zł" to its
// two-decimal text, while asString keeps no grouping.
TEST_F(TableValues, MoneyAndDisplayFormats)
{
    m_t.setFieldDisplay(u8("STAWKA"), FieldDisplay{false, u8("### ### ##0.00"), {}, {}});
    m_t.append();
    struct Case {
        double value;
        const char* money;
        const char* moneyShown;
        const char* formatted;
    };
    const Case cases[] = {
        {12.5, "12,50", "12,50 zł", "12,50"},
        {1234567.891, "1234567,89", "1 234 567,89 zł", "1 234 567,89"},
        {-0.5, "-0,50", "-0,50 zł", "-0,50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_t.field(u8("WARTOSC")).setDouble(c.value);
        m_t.field(u8("STAWKA")).setDouble(c.value);
        EXPECT_EQ(m_t.field(u8("WARTOSC")).asString(), u8(c.money));
        EXPECT_EQ(m_t.field(u8("WARTOSC")).displayText(), u8(c.moneyShown));
        EXPECT_EQ(m_t.field(u8("STAWKA")).displayText(), u8(c.formatted));
    }
}

TEST_F(TableValues, WritingInBrowseStateIsAnError)
{
    addTrip(m_t, 1, 1, u8("2019.01.01"));
    const std::function<void(Field)> writes[] = {
        [](Field f) { f.setAsString(u8("5")); },
        [](Field f) { f.setInt(5); },
        [](Field f) { f.clear(); },
    };
    // Each of the three writes on each of the four fields must throw NotEditing, giving twelve
    // refusals in total, and leave the record as stored.
    for (const char* name : {"LP", "DATA", "STAWKA", "L1"}) {
        for (const auto& write : writes) {
            SCOPED_TRACE(name);
            try {
                write(m_t.field(u8(name)));
                ADD_FAILURE() << "written in browse state";
            } catch (const StoreError& e) {
                EXPECT_EQ(e.code(), engine_code::NotEditing);
            }
        }
    }
    EXPECT_EQ(m_t.state(), Table::State::Browse);
    EXPECT_EQ(m_t.field(u8("LP")).asInt(), 1);
    EXPECT_EQ(m_t.field(u8("DATA")).asString(), u8("2019.01.01"));
}

TEST_F(TableValues, DuplicatePrimaryKeyIsAKeyViolation)
{
    addTrip(m_t, 1, 1);
    // The key is (GAUTO, LP), so LP 1 may repeat under another GAUTO.
    addTrip(m_t, 2, 1);  // the same entry number under another vehicle is fine
    m_t.append();
    m_t.field(u8("GAUTO")).setInt(1);
    m_t.field(u8("LP")).setInt(1);
    m_t.field(u8("OPIS1")).setAsString(u8("drugi raz"));
    try {
        m_t.post();
        FAIL() << "posted a duplicate key";
    } catch (const PostAbandoned&) {
        FAIL() << "nobody abandoned the post";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.hasCode(0x2601));
    }
    // The failed post leaves the record in insert state with its typed values. It has no AUTO
    // number, and nothing reaches the file.
    EXPECT_EQ(m_t.state(), Table::State::Insert);
    EXPECT_EQ(m_t.field(u8("GAUTO")).asInt(), 1);
    EXPECT_EQ(m_t.field(u8("LP")).asInt(), 1);
    EXPECT_EQ(m_t.field(u8("OPIS1")).asString(), u8("drugi raz"));
    EXPECT_TRUE(m_t.field(u8("AUTO")).isNull());
    EXPECT_EQ(m_t.recordCount(), 2);
    EXPECT_EQ(sqliteCount(m_file, u8("TRASA")), 2);

    // Changing LP to a free key lets the same pending record post, keeping its OPIS1.
    m_t.field(u8("LP")).setInt(2);
    m_t.post();
    EXPECT_EQ(m_t.recordCount(), 3);
    EXPECT_EQ(m_t.field(u8("OPIS1")).asString(), u8("drugi raz"));
}

TEST_F(TableValues, EditIntoAnExistingKeyIsAKeyViolation)
{
    addTrip(m_t, 1, 1, {}, 1, u8("pierwszy"));
    addTrip(m_t, 1, 2, {}, 1, u8("drugi"));
    m_t.edit();
    // LP 2 becomes LP 1, which the first trip already uses.
    m_t.field(u8("LP")).setInt(1);
    try {
        m_t.post();
        FAIL() << "posted a duplicate key";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.hasCode(engine_code::KeyViolation));
    }
    // The edit stays open after the failure. Cancel then restores LP 2 and its text, and the file
    // never changed.
    EXPECT_EQ(m_t.state(), Table::State::Edit);
    m_t.cancel();
    EXPECT_EQ(m_t.field(u8("LP")).asInt(), 2);
    EXPECT_EQ(m_t.field(u8("OPIS1")).asString(), u8("drugi"));
    EXPECT_EQ(sqliteRows(m_file, u8("SELECT LP FROM TRASA WHERE OPIS1='drugi'")), (QList<QStringList>{{u8("2")}}));
}

TEST_F(TableValues, PostErrorHandlerDecidesWhetherTheErrorIsShown)
{
    addTrip(m_t, 1, 1);
    // The handler sees the key violation once, while the record is still being edited. Abandon
    // turns the post's failure into PostAbandoned, and Fail lets the StoreError through with
    // KeyViolation.
    for (const PostErrorAction action : {PostErrorAction::Abandon, PostErrorAction::Fail}) {
        QList<int> seen;
        m_t.setOnPostError([&](Table& t, const StoreError& e) {
            seen << e.code();
            EXPECT_TRUE(t.editing());
            return action;
        });
        m_t.append();
        m_t.field(u8("GAUTO")).setInt(1);
        m_t.field(u8("LP")).setInt(1);
        bool abandoned = false, failed = false;
        try {
            m_t.post();
        } catch (const PostAbandoned&) {
            abandoned = true;
        } catch (const StoreError& e) {
            failed = e.hasCode(engine_code::KeyViolation);
        }
        EXPECT_EQ(abandoned, action == PostErrorAction::Abandon);
        EXPECT_EQ(failed, action == PostErrorAction::Fail);
        EXPECT_EQ(seen, QList<int>{engine_code::KeyViolation});
        // With either answer the record stays in insert with LP 1, so cancel is needed before the
        // next round.
        EXPECT_EQ(m_t.state(), Table::State::Insert);
        EXPECT_EQ(m_t.field(u8("LP")).asInt(), 1);
        m_t.cancel();
    }
    // Only the fixture's trip remains after both failed appends.
    EXPECT_EQ(m_t.recordCount(), 1);
}

TEST_F(TableValues, AutoIncrementNumbersAreNeverReused)
{
    std::set<qint64> handedOut;
    qint64 highest = 0;
    // Each post checks that AUTO is null before posting and afterwards is higher than every
    // earlier number and not handed out before.
    auto post = [&](qint64 lp) {
        m_t.append();
        m_t.field(u8("GAUTO")).setInt(1);
        m_t.field(u8("LP")).setInt(lp);
        EXPECT_TRUE(m_t.field(u8("AUTO")).isNull()) << "numbered before the post";
        m_t.post();
        const qint64 n = m_t.field(u8("AUTO")).asInt();
        EXPECT_GT(n, highest);
        EXPECT_TRUE(handedOut.insert(n).second);
        highest = n;
    };
    post(1);
    post(2);
    post(3);
    m_t.last();
    // Removes the record with the highest number. The next post must still go above it.
    m_t.remove();
    post(4);
    m_t.first();
    while (!m_t.isEmpty()) m_t.remove();
    m_t.close();

    // Reopening an emptied table must not restart the numbering.
    openTable(m_t, m_file);
    post(5);
    // A failed post does not use up the table's numbers for good, but never repeats one either.
    m_t.append();
    m_t.field(u8("GAUTO")).setInt(1);
    m_t.field(u8("LP")).setInt(5);
    // LP 5 is already taken by vehicle 1, so this post fails on the key.
    EXPECT_THROW(m_t.post(), StoreError);
    m_t.cancel();
    post(6);
    // Six successful posts gave six distinct numbers.
    EXPECT_EQ(handedOut.size(), 6u);
}

TEST_F(TableValues, AutoIncrementFieldIsReadOnly)
{
    addTrip(m_t, 1, 1);
    const qint64 number = m_t.field(u8("AUTO")).asInt();
    EXPECT_TRUE(m_t.field(u8("AUTO")).readOnly());
    EXPECT_FALSE(m_t.field(u8("LP")).readOnly());
    m_t.edit();
    try {
        m_t.field(u8("AUTO")).setInt(number + 100);
        FAIL() << "auto-increment written";
    } catch (const StoreError& e) {
        // The write is refused as an invalid value, not as NotEditing, because the record is in
        // edit state.
        EXPECT_EQ(e.code(), engine_code::InvalidValue);
    }
    m_t.post();
    EXPECT_EQ(m_t.field(u8("AUTO")).asInt(), number);
}

// A text longer than its field is cut on whole characters, counted as the field counts them:
// half of a surrogate pair would be invalid UTF-8 in the file.
TEST_F(TableValues, LongTextIsCutOnWholeCharacters)
{
    const QString emoji = u8("\U0001F697");
    struct Case {
        QString given;
        QString stored;
    };
    // OPIS1 holds 30 UTF-16 units, and the emoji takes two. 29 'a' plus the emoji is 31 units, so
    // the emoji is dropped whole. 28 'a' plus the emoji is exactly 30 and fits. 31 'ą' keeps 30,
    // so characters are counted, not UTF-8 bytes.
    const Case cases[] = {
        {QString(29, u'a') + emoji, QString(29, u'a')},
        {QString(28, u'a') + emoji, QString(28, u'a') + emoji},
        {QString(28, u'a') + emoji + u8("b"), QString(28, u'a') + emoji},
        {QString(31, u'ą'), QString(30, u'ą')},
    };
    qint64 lp = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        m_t.append();
        m_t.field(u8("GAUTO")).setInt(1);
        m_t.field(u8("LP")).setInt(++lp);
        m_t.field(u8("OPIS1")).setAsString(c.given);
        m_t.post();
        EXPECT_EQ(m_t.field(u8("OPIS1")).asString(), c.stored);
        // The file's bytes, read as hex, must equal the UTF-8 of the expected text. This proves no
        // partial character was written.
        const QByteArray expected = c.stored.toUtf8().toHex().toUpper();
        EXPECT_EQ(sqliteRows(m_file, u8("SELECT hex(OPIS1) FROM TRASA WHERE LP=%1").arg(lp)),
                  (QList<QStringList>{{QString::fromLatin1(expected)}}));
    }
}
