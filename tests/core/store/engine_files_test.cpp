// Table files: creation, structure, plain SQLite access, delete, rename, bad files, exclusive
// opens and indexes.

#include "store_test_support.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <functional>
#include <random>

using namespace dromak;
using namespace dromak::store_test;

namespace {

using EngineFiles = StoreTest;

// Holds what the bad-files test compares before and after its failed opens: whether the path
// exists, a SHA-256 of the contents and the modification time. The defaulted equality compares all
// three, so a changed byte or a rewrite that only touches the timestamp both make two snapshots
// differ.
struct FileSnapshot {
    bool exists = false;
    QByteArray hash;
    QDateTime modified;
    friend bool operator==(const FileSnapshot&, const FileSnapshot&) = default;
};

// A missing path or a directory sets only exists, leaving the hash empty and the time invalid, so
// for the directory case equality checks only that it is still there. An existing file that cannot
// be read keeps an empty hash but still gets its time.
FileSnapshot snapshot(const QString& file)
{
    FileSnapshot s;
    const QFileInfo info(file);
    s.exists = info.exists();
    if (!s.exists || info.isDir()) return s;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) s.hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    s.modified = info.lastModified();
    return s;
}

// Truncates, so an existing file is replaced outright; an empty array gives a zero-length file.
// The ASSERTs are fatal only inside this helper, as gtest fatal assertions return from the current
// function, not from the test calling it.
void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Yields an empty array when the file cannot be opened, so a byte comparison against earlier
// contents fails rather than throwing.
QByteArray readFile(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Goes straight to SQLite, past the session, and creates the file if it is missing. sqlite3_exec
// runs every statement of a semicolon-separated script, and SQLite's error text goes into the
// failure message before it is freed.
void sqliteExec(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(file);
    ASSERT_EQ(sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

} // namespace

// The field and index definitions are read back from the file itself: first on the open that
// follows createTrips, then again on a fresh Table opened with the extra true argument.
TEST_F(EngineFiles, StructureComesBackAfterReopen)
{
    const QString file = createTrips();
    Table t(m_session, u8("TTRASA"));
    openTable(t, file);
    EXPECT_EQ(t.fieldDefs(), tripFields());
    EXPECT_EQ(t.indexDefs(), tripIndexes());
    EXPECT_EQ(t.sqlName(), u8("TRASA"));
    EXPECT_EQ(t.keyFieldCount(), 2);
    t.close();

    Table again(m_session, u8("TTRASA"));
    openTable(again, file, true);
    EXPECT_EQ(again.fieldDefs(), tripFields());
    EXPECT_EQ(again.indexDefs(), tripIndexes());
}

// Each value is written through one Table, then read through a second Table opened on the same
// file after the first is destroyed.
TEST_F(EngineFiles, ValuesOfEveryTypeSurviveReopen)
{
    const QString file = createTrips();
    {
        Table t(m_session, u8("TTRASA"));
        openTable(t, file);
        t.append();
        t.field(u8("GAUTO")).setInt(3);
        t.field(u8("LP")).setInt(17);
        t.field(u8("DATA")).setAsString(u8("2019.03.05"));
        t.field(u8("OPIS1")).setAsString(u8("Łódź – Kraków"));
        // The text uses a comma as the decimal separator and reads back as the double 0.8358, so
        // setAsString accepts that form for this field.
        t.field(u8("STAWKA")).setAsString(u8("0,8358"));
        t.field(u8("WARTOSC")).setDouble(104.475);
        t.field(u8("LKM")).setInt(125);
        t.field(u8("L1")).setBool(true);
        t.post();
    }
    Table t(m_session, u8("TTRASA"));
    openTable(t, file);
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.field(u8("GAUTO")).asInt(), 3);
    EXPECT_EQ(t.field(u8("LP")).asInt(), 17);
    // AUTO is never set by the test; posting the record gives it a positive number.
    EXPECT_GT(t.field(u8("AUTO")).asInt(), 0);
    EXPECT_EQ(t.field(u8("DATA")).asString(), u8("2019.03.05"));
    EXPECT_EQ(t.field(u8("OPIS1")).asString(), u8("Łódź – Kraków"));
    EXPECT_DOUBLE_EQ(t.field(u8("STAWKA")).asDouble(), 0.8358);
    EXPECT_DOUBLE_EQ(t.field(u8("WARTOSC")).asDouble(), 104.475);
    EXPECT_EQ(t.field(u8("LKM")).asInt(), 125);
    EXPECT_TRUE(t.field(u8("L1")).asBool());
    EXPECT_TRUE(t.field(u8("MC")).isNull());
}

// The records are stored as ordinary columns, so a plain SQLite query against the file sees the
// same data the Table wrote.
TEST_F(EngineFiles, AnySqliteToolReadsTheData)
{
    const QString file = createTrips();
    {
        Table t(m_session, u8("TTRASA"));
        openTable(t, file);
        addTrip(t, 1, 2, u8("2019.03.05"), 3, u8("Łódź"));
        addTrip(t, 1, 1, u8("2019.03.01"), 3);
    }
    // Columns named as the fields, in field order.
    QStringList columns;
    for (const QStringList& r : sqliteRows(file, u8("SELECT name FROM pragma_table_info('TRASA')"))) columns << r[0];
    QStringList expected;
    for (const FieldDef& f : tripFields()) expected << f.name;
    EXPECT_EQ(columns, expected);

    // ORDER BY LP puts the second addTrip call first. Because the rows are compared as text, the
    // helper shows a SQL NULL as the string NULL: OPIS1 for LP 1 and STAWKA for both rows are
    // NULL.
    const auto rows = sqliteRows(file, u8("SELECT GAUTO, LP, DATA, MC, OPIS1, STAWKA FROM TRASA ORDER BY LP"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{u8("1"), u8("1"), u8("2019.03.01"), u8("3"), u8("NULL"), u8("NULL")}));
    EXPECT_EQ(rows[1], (QStringList{u8("1"), u8("2"), u8("2019.03.05"), u8("3"), u8("Łódź"), u8("NULL")}));
}

// Writes inside a transaction, an edit and a delete all run before the Table is destroyed and the
// session is closed.
TEST_F(EngineFiles, CleanCloseLeavesOnlyTheTableFile)
{
    const QString file = createTrips();
    EXPECT_EQ(filesInDir(), QStringList{u8("TRASA.DB")});
    {
        Table t(m_session, u8("TTRASA"));
        openTable(t, file);
        Transaction tx(t);
        for (int lp = 1; lp <= 20; ++lp) addTrip(t, 1, lp);
        tx.commit();
        t.first();
        t.edit();
        t.field(u8("OPIS1")).setAsString(u8("zmiana"));
        t.post();
        t.remove();
    }
    m_session.close();
    // Only the table file remains afterwards, with no journal or other side file beside it.
    EXPECT_EQ(filesInDir(), QStringList{u8("TRASA.DB")});
}

// The journal beside the table is compared byte for byte after the delete, so deleteTable must
// neither remove it nor write to it.
TEST_F(EngineFiles, DeleteTableLeavesTheJournalAlone)
{
    const QString file = createTrips();
    const QString journal = file + u8("-journal");
    writeFile(journal, QByteArray("journal of an interrupted write"));

    m_session.deleteTable(file);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(readFile(journal), QByteArray("journal of an interrupted write"));
}

// While a Table in the session holds the file, deleteTable throws and both the file and its record
// survive. Once the Table is closed, the same call empties the directory.
TEST_F(EngineFiles, DeleteTableRefusesAnOpenTable)
{
    const QString file = createTrips();
    Table t(m_session, u8("T"));
    openTable(t, file);
    addTrip(t, 1, 1);
    EXPECT_THROW(m_session.deleteTable(file), StoreError);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(t.recordCount(), 1);
    t.close();
    m_session.deleteTable(file);
    EXPECT_TRUE(filesInDir().isEmpty());
}

// The SQL table inside the file follows the new file name: WEX.DB gives sqlName WEX, and a plain
// SQLite count on the WEX table finds the record.
TEST_F(EngineFiles, RenamedTableOpensUnderItsNewName)
{
    const QString from = createTrips(u8("TEMP.DB"));
    {
        Table t(m_session, u8("T"));
        openTable(t, from);
        addTrip(t, 1, 1, u8("2019.01.02"), 1, u8("przed"));
    }
    const QString to = path(u8("WEX.DB"));
    m_session.renameTable(from, to);
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(filesInDir(), QStringList{u8("WEX.DB")});

    Table t(m_session, u8("T"));
    openTable(t, to);
    EXPECT_EQ(t.sqlName(), u8("WEX"));
    EXPECT_EQ(t.fieldDefs(), tripFields());
    EXPECT_EQ(t.indexDefs(), tripIndexes());
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.field(u8("OPIS1")).asString(), u8("przed"));
    EXPECT_EQ(sqliteCount(to, u8("WEX")), 1);
}

// An existing target stops both a rename and a create, and the target's bytes are unchanged
// afterwards.
TEST_F(EngineFiles, RenameAndCreateNeverOverwriteOrLoseAJournal)
{
    const QString from = createTrips(u8("TEMP.DB"));
    const QString other = createTrips(u8("WEX.DB"));
    const QByteArray otherBytes = readFile(other);
    EXPECT_THROW(m_session.renameTable(from, other), StoreError);
    EXPECT_THROW(m_session.createTable(other, u8("WEX"), tripFields(), tripIndexes()), StoreError);
    EXPECT_EQ(readFile(other), otherBytes);

    // A table with an interrupted write beside it is not renamed away from its journal.
    m_session.deleteTable(other);
    // A source with a journal beside it is refused even though the target is now free; the source
    // stays, no target appears and the journal keeps its contents.
    writeFile(from + u8("-journal"), QByteArray("journal"));
    EXPECT_THROW(m_session.renameTable(from, other), StoreError);
    EXPECT_TRUE(QFileInfo::exists(from));
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_EQ(readFile(from + u8("-journal")), QByteArray("journal"));
}

// Each broken file gets its own subdirectory and is opened both shared and exclusive. Every open
// must throw, leave the Table closed and empty, and change neither the file nor anything else in
// that directory.
TEST_F(EngineFiles, BadFilesFailCleanlyAndStayUntouched)
{
    // A fixed seed makes the noise bytes the same on every run.
    std::mt19937 random(20190305);
    QByteArray noise(3 * 4096, '\0');
    for (char& c : noise) c = char(random() & 0xff);

    const QString good = createTrips(u8("GOOD.DB"));
    {
        Table t(m_session, u8("T"));
        openTable(t, good);
        Transaction tx(t);
        // The 400 inserts make the file larger than four 4096-byte pages, which is checked below,
        // so both half of the file and its first page alone really cut the table short.
        for (int lp = 1; lp <= 400; ++lp) addTrip(t, 1, lp, u8("2019.01.01"), 1, u8("trasa numer %1").arg(lp));
        tx.commit();
    }
    const QByteArray goodBytes = readFile(good);
    ASSERT_GT(goodBytes.size(), 4 * 4096);

    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"missing file", [](const QString&) {}},
        {"empty file", [](const QString& p) { writeFile(p, {}); }},
        {"truncated table", [&](const QString& p) { writeFile(p, goodBytes.left(goodBytes.size() / 2)); }},
        {"only the first page", [&](const QString& p) { writeFile(p, goodBytes.left(4096)); }},
        {"directory", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }},
        {"random bytes", [&](const QString& p) { writeFile(p, noise); }},
        {"foreign sqlite file",
         [](const QString& p) { sqliteExec(p, "CREATE TABLE TRASA(a, b); INSERT INTO TRASA VALUES(1, 'x');"); }},
        {"foreign sqlite file in WAL mode",
         [](const QString& p) {
             // The WAL journal mode is stored in the file, so this case checks that a failed open
             // leaves no -wal or -shm file behind.
             sqliteExec(p, "PRAGMA journal_mode=WAL; CREATE TABLE TRASA(a); INSERT INTO TRASA VALUES(1);");
         }},
        {"our metadata without the data table",
         [&](const QString& p) {
             writeFile(p, goodBytes);
             // This leaves our metadata in the file but drops the data table it describes.
             sqliteExec(p, "DROP TABLE TRASA");
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbered subdirectories (case1, case2 and so on) give each case a directory listing that
        // only its own files can change.
        const QString dirName = u8("case%1").arg(++n);
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(dirName));
        const QString dir = path(dirName);
        const QString file = dir + u8("/TRASA.DB");
        c.make(file);
        const FileSnapshot before = snapshot(file);
        // Hidden entries are included so that any journal left by a failed open shows up in the
        // comparison.
        const QStringList listing = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        for (const bool exclusive : {false, true}) {
            Table t(m_session, u8("T"));
            t.setFileName(file);
            t.setExclusive(exclusive);
            EXPECT_THROW(t.open(), StoreError) << "exclusive " << exclusive;
            EXPECT_FALSE(t.isOpen());
            EXPECT_EQ(t.recordCount(), 0);
            // After a failed open the session must not count the file as open, or later deletes
            // and exclusive opens of that path would be refused.
            EXPECT_FALSE(m_session.isFileOpen(file));
        }
        // Snapshot equality includes the modification time, so even rewriting the same bytes
        // counts as a change.
        EXPECT_TRUE(snapshot(file) == before);
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), listing);
    }
    // The session still opens a sound table afterwards.
    Table t(m_session, u8("T"));
    // The session still works after all these failures: the sound table opens with its 400
    // records.
    openTable(t, good);
    EXPECT_EQ(t.recordCount(), 400);
}

// An exclusive open is refused with the Locked code while another Table in the same session holds
// the file. After the shared Table closes, the exclusive open succeeds and then a plain open is
// refused in turn.
TEST_F(EngineFiles, ExclusiveOpenIsRefusedWhileTheFileIsOpen)
{
    const QString file = createTrips();
    Table shared(m_session, u8("A"));
    openTable(shared, file);
    addTrip(shared, 1, 1);

    Table excl(m_session, u8("B"));
    excl.setFileName(file);
    excl.setExclusive(true);
    try {
        excl.open();
        FAIL() << "exclusive open succeeded";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.hasCode(engine_code::Locked));
    }
    EXPECT_FALSE(excl.isOpen());
    // addIndex on a Table whose open failed throws rather than touching the file.
    EXPECT_THROW(excl.addIndex({u8("Oinx"), u8("OPIS1"), 0}), StoreError);

    shared.close();
    excl.open();
    Table other(m_session, u8("C"));
    other.setFileName(file);
    EXPECT_THROW(other.open(), StoreError);
    EXPECT_EQ(excl.recordCount(), 1);
}

// On a shared open, addIndex throws and the index list is unchanged. On an exclusive open it
// succeeds, and the new index can be selected at once to order the records.
TEST_F(EngineFiles, AddIndexNeedsExclusiveOpen)
{
    const QString file = createTrips();
    const IndexDef byName{u8("Oinx"), u8("OPIS1"), IxCaseInsensitive};
    {
        Table t(m_session, u8("T"));
        openTable(t, file);
        addTrip(t, 1, 1, {}, 1, u8("beta"));
        addTrip(t, 1, 2, {}, 1, u8("Alfa"));
        EXPECT_THROW(t.addIndex(byName), StoreError);
        EXPECT_EQ(t.indexDefs(), tripIndexes());
    }
    {
        Table t(m_session, u8("T"));
        openTable(t, file, true);
        t.addIndex(byName);
        t.setIndexName(u8("Oinx"));
        EXPECT_EQ(column(t, u8("OPIS1")), (QStringList{u8("Alfa"), u8("beta")}));
    }
    Table t(m_session, u8("T"));
    openTable(t, file);
    // A later plain open finds the new index stored after the existing ones.
    EXPECT_EQ(t.indexDefs(), tripIndexes() << byName);
}

// Building a unique index over two equal OPIS1 values fails. The table stays open and writable,
// the index is in neither the definitions nor sqlite_master, and selecting it throws.
TEST_F(EngineFiles, UniqueIndexOverDuplicatesFailsAndTheTableStillWorks)
{
    const QString file = createTrips();
    Table t(m_session, u8("T"));
    openTable(t, file, true);
    addTrip(t, 1, 1, {}, 1, u8("to samo"));
    addTrip(t, 1, 2, {}, 1, u8("to samo"));

    EXPECT_THROW(t.addIndex({u8("Uinx"), u8("OPIS1"), IxUnique}), StoreError);
    EXPECT_EQ(t.indexDefs(), tripIndexes());
    EXPECT_TRUE(t.isOpen());
    EXPECT_EQ(t.recordCount(), 2);
    addTrip(t, 1, 3, {}, 1, u8("inne"));
    EXPECT_EQ(column(t, u8("LP")), (QStringList{u8("1"), u8("2"), u8("3")}));
    EXPECT_THROW(t.setIndexName(u8("Uinx")), StoreError);
    t.close();

    openTable(t, file);
    EXPECT_EQ(t.indexDefs(), tripIndexes());
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(sqliteRows(file, u8("SELECT count(*) FROM sqlite_master WHERE name LIKE '%Uinx%'")).value(0).value(0),
              u8("0"));
}
