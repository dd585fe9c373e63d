/*
 * Tests archiving and restoring a data directory. It covers which file names count as tables
 * (plikTabeli), which archive locations are refused (odmowaLokalizacji), and full archive and
 * restore runs (Archiwizuj, Odtwarzaj). It also covers the reminder arithmetic and check
 * (dniOdArchiwum, SPRAWDZ) and how files that are not sound tables are detected
 * (tableFileProblem). Helpers write raw files, build one-field tables through StoreSession and
 * Table, read a table's text back, and run SQL on a plain sqlite file. Several tests run once per
 * entry of kSpoilers, each spoiling a table path in a different way. Two tests cover interruption:
 * a copyFileSafely run killed in a forked child, and a FileSetSwap that is never committed. User
 * messages go through d.port, which is scripted with answers and read back through its log.
 */
#include "core/app/data_module.h"
#include "core/maintenance/archive.h"
#include "core/store/file_copy.h"
#include "core/store/store_error.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;
using dromak::testing::recordCount;

namespace {

// In a void helper, a failed ASSERT returns only from put, not from the calling test. Missing
// parent directories are created first, and existing content is truncated.
void put(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small table of ours holding one text.
void table(const QString& path, const QString& text = QStringLiteral("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    StoreSession s;
    // Table W has a single text field A of size 20. Append, set and post write its one record
    // before close.
    s.createTable(path, QStringLiteral("W"), {{QStringLiteral("A"), FieldType::Text, 20, false}}, {});
    Table t(s, QStringLiteral("W"));
    t.setFileName(path);
    t.open();
    t.append();
    t.field(QStringLiteral("A")).setAsString(text);
    t.post();
    t.close();
}

// Any StoreError while opening or moving to the first record gives "<no table>", so a failed
// comparison still prints something readable.
QString tableText(const QString& path)
{
    StoreSession s;
    Table t(s, QStringLiteral("W"));
    t.setFileName(path);
    try {
        t.open();
        t.first();
        return t.field(QStringLiteral("A")).asString();
    } catch (const StoreError&) {
        return QStringLiteral("<no table>");
    }
}

void sqliteExec(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    // SQLITE_OPEN_CREATE makes the file if it is missing.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The ways a file named like a table can be no table of ours; each gets the path to spoil and
// a sound table of ours to take bytes from.
struct Spoiler {
    // name labels the SCOPED_TRACE and becomes part of the spoiled file's name.
    const char* name;
    // make receives the path to spoil and a sound table it may copy bytes from.
    void (*make)(const QString& path, const QString& good);
};
// The entries are: an empty file, the first 4096 bytes of a good table, 20000 repeated bytes, a
// foreign sqlite database, and a symlink to a full copy of a good table. The content behind the
// link is sound, so only the link itself can cause the refusal.
const Spoiler kSpoilers[] = {
    {"empty file", [](const QString& p, const QString&) { put(p, {}); }},
    {"truncated table", [](const QString& p, const QString& good) { put(p, read(good).left(4096)); }},
    {"random bytes", [](const QString& p, const QString&) { put(p, QByteArray(20000, '\x5a')); }},
    {"foreign sqlite file",
     [](const QString& p, const QString&) {
         // The old file is removed so sqlite creates a new database. Its table is named TRASA like
         // one of ours.
         QFile::remove(p);
         sqliteExec(p, "CREATE TABLE TRASA(a, b); INSERT INTO TRASA VALUES(1, 'x');");
     }},
    {"link to a table elsewhere",
     [](const QString& p, const QString& good) {
         // The link target sits next to p under a suffixed name.
         const QString elsewhere = p + QStringLiteral(".gdzie-indziej");
         QFile::remove(elsewhere);
         ASSERT_TRUE(QFile::copy(good, elsewhere));
         QFile::remove(p);
         ASSERT_TRUE(QFile::link(elsewhere, p));
     }},
};

} // namespace

TEST(Archive, TableFiles)
{
    // Accepted: upper-case names ending in DB, MB, PX, XG0 or YG1, or in DB plus one more
    // character.
    for (const char* yes : {"TRASA.DB", "A.MB", "A.PX", "A.XG0", "A.YG1", "A.DBx"})
        EXPECT_TRUE(plikTabeli(QString::fromLatin1(yes))) << yes;
    // Refused: other extensions, lower case, a one-letter extension, two extra characters after
    // DB, and a name with no extension.
    for (const char* no : {"FIRMA.STR", "A.VAL", "a.db", "A.D", "A.DBXX", "DB", "logo.bmp"})
        EXPECT_FALSE(plikTabeli(QString::fromLatin1(no))) << no;
}

TEST(Archive, UnsafeLocationsAreRefused)
{
    DataDir d;
    QDir().mkpath(d.path() + QStringLiteral("BAZA/X"));
    // A symlink in the parent directory, named after the data directory, points back at it. It
    // reaches the data directory through a different path.
    ASSERT_TRUE(QFile::link(d.path(), d.path() + QStringLiteral("../dromak-link-") + QFileInfo(d.path() + u'.').dir().dirName()));
    const QString link = d.path() + QStringLiteral("../dromak-link-") + QFileInfo(d.path() + u'.').dir().dirName();
    struct Case {
        QString dir;
        bool refused;
    };
    // Refused: the data directory itself, reached with or without a trailing slash, through "..",
    // or through the link. Also refused: paths inside a year or BAZA, directories named like
    // years, and an empty path. Only ARCHIWUM directly inside is accepted, with or without a
    // slash.
    const Case cases[] = {
        {d.path(), true},
        {d.path().chopped(1), true},
        {d.path() + QStringLiteral("2019/.."), true},
        {link, true},
        {link + QStringLiteral("/2019/AUTO"), true},
        {d.path() + QStringLiteral("2019/nowy/katalog"), true},
        {d.path() + QStringLiteral("BAZA/archiwum"), true},
        {d.path() + QStringLiteral("2027/arch"), true},  // would make a year directory
        {d.path() + QStringLiteral("1999"), true},
        {QFileInfo(d.path() + u'.').dir().absolutePath(), true},  // the data inside the archive
        {QString(), true},
        {d.path() + QStringLiteral("ARCHIWUM"), false},
        {d.path() + QStringLiteral("ARCHIWUM/"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!odmowaLokalizacji(d.path(), c.dir).isEmpty(), c.refused) << c.dir.toStdString();
    // The link lives outside the temporary directory, so it is removed by hand.
    QFile::remove(link);

    // The working directory's own tables would be overwritten by the archived ones.
    QTemporaryDir other;
    // The third argument is the working directory. Archiving into it is refused even when the
    // first argument is another directory, while a subdirectory of it is accepted.
    EXPECT_FALSE(odmowaLokalizacji(other.path(), d.path(), d.path()).isEmpty());
    EXPECT_TRUE(odmowaLokalizacji(other.path(), d.path() + QStringLiteral("ARCH"), d.path()).isEmpty());
}

TEST(Archive, ArchivesTheThreeLevelsAndRestores)
{
    DataDir d;
    const qint64 g = YearWriter(d.path()).vehicle(QStringLiteral("WA 1"));
    YearWriter(d.path()).trip(g, 1, QStringLiteral("01"), QStringLiteral("2019.01.02"));
    put(d.path() + QStringLiteral("2019/AUTO/TRASA.XG0"), "index");
    put(d.path() + QStringLiteral("2019/AUTO/TRASA.VAL"), "val");
    // The tables below are placed where archiving must skip them: directly in a year, two levels
    // deep, and directly in BAZA. Only BAZA/WSPOLNE/W.DB is at an archived level.
    table(d.path() + QStringLiteral("2019/plik.DB"), QStringLiteral("level of the year itself"));
    table(d.path() + QStringLiteral("2019/AUTO/GLEBIEJ/G.DB"), QStringLiteral("too deep"));
    table(d.path() + QStringLiteral("BAZA/WSPOLNE/W.DB"), QStringLiteral("shared"));
    table(d.path() + QStringLiteral("BAZA/B.DB"), QStringLiteral("directly in BAZA"));
    // Twenty-five long directory names check that many long paths are all copied. The last one is
    // checked below.
    for (int i = 0; i < 25; ++i) table(d.path() + QStringLiteral("2019/KATALOG_%1_Z_BARDZO_DLUGA_NAZWA/T.DB").arg(i));
    TDANE& dane = d.dane();
    const QString a = d.path() + QStringLiteral("ARCHIWUM/");

    // Archiving copies tables one directory below a year or BAZA, plus company-level tables such
    // as FIRMA.DB and WEX.DB. Other files and other depths are left out, and the archive directory
    // is not copied into itself.
    const WynikArchiwum w = Archiwizuj(dane, a);
    ASSERT_TRUE(w.wykonano);
    EXPECT_TRUE(w.pominiete.isEmpty()) << w.pominiete.join(u',').toStdString();
    EXPECT_EQ(recordCount(a + QStringLiteral("2019/AUTO/TRASA.DB")), 1);
    EXPECT_TRUE(QFile::exists(a + QStringLiteral("FIRMA.DB")));
    EXPECT_TRUE(QFile::exists(a + QStringLiteral("WEX.DB")));
    EXPECT_FALSE(QFile::exists(a + QStringLiteral("FIRMA.STR")));
    EXPECT_EQ(read(a + QStringLiteral("2019/AUTO/TRASA.XG0")), "index");
    EXPECT_FALSE(QFile::exists(a + QStringLiteral("2019/AUTO/TRASA.VAL")));
    EXPECT_FALSE(QFile::exists(a + QStringLiteral("2019/plik.DB")));
    EXPECT_FALSE(QFile::exists(a + QStringLiteral("2019/AUTO/GLEBIEJ/G.DB")));
    EXPECT_EQ(tableText(a + QStringLiteral("BAZA/WSPOLNE/W.DB")), QStringLiteral("shared"));
    EXPECT_FALSE(QFile::exists(a + QStringLiteral("BAZA/B.DB")));
    EXPECT_TRUE(QFile::exists(a + QStringLiteral("2019/KATALOG_24_Z_BARDZO_DLUGA_NAZWA/T.DB")));
    EXPECT_FALSE(QDir(a + QStringLiteral("ARCHIWUM")).exists());
    // ARCHDATA is set to the fixture's current date.
    EXPECT_EQ(dane.TFIRMA.field(QStringLiteral("ARCHDATA")).asString(), QStringLiteral("2019.03.05"));
    // The run is reported to the progress sink under this title, with three steps out of three.
    EXPECT_EQ(d.progress.runs().last().title, QStringLiteral("Archiwowanie"));
    EXPECT_EQ(d.progress.runs().last().maximum, 3);
    EXPECT_EQ(d.progress.runs().last().steps, 3);

    // A trip added after archiving is gone after the restore; the program works on.
    YearWriter(d.path()).trip(g, 2, QStringLiteral("02"), QStringLiteral("2019.02.02"));
    // The shared table is replaced with different text, so the restore must bring back "shared".
    QFile::remove(d.path() + QStringLiteral("BAZA/WSPOLNE/W.DB"));
    table(d.path() + QStringLiteral("BAZA/WSPOLNE/W.DB"), QStringLiteral("changed"));
    // Yes answers the confirmation question Odtwarzaj asks before restoring.
    d.port.script({Answer::Yes});
    const WynikArchiwum r = Odtwarzaj(dane, a);
    ASSERT_TRUE(r.wykonano);
    // Only the archived trip remains, and the tables are open again for work.
    EXPECT_EQ(recordCount(d.yearTable(QStringLiteral("TRASA"))), 1);
    EXPECT_EQ(tableText(d.path() + QStringLiteral("BAZA/WSPOLNE/W.DB")), QStringLiteral("shared"));
    EXPECT_TRUE(dane.TTRASA.isOpen());
    EXPECT_EQ(dane.NTRASA.recordCount(), 1);
    // The last message logged is the restore confirmation.
    EXPECT_EQ(d.port.log().last().message.text,
              QStringLiteral("Uwaga odtworzenie spowoduje utratę wszystkich zapisów od daty ostatniego archiwowania.\n"
                             "Czy odtwarzać zbiory ?"));
}

TEST(Archive, ArchivingIntoTheDataDirectoryIsRefused)
{
    DataDir d;
    TDANE& dane = d.dane();
    const QByteArray before = read(d.path() + QStringLiteral("FIRMA.DB"));
    // "2019/.." resolves to the data directory. Both calls must refuse, logging one error each and
    // leaving FIRMA.DB byte-for-byte unchanged.
    EXPECT_FALSE(Archiwizuj(dane, d.path() + QStringLiteral("2019/..")).wykonano);
    EXPECT_FALSE(Odtwarzaj(dane, d.path()).wykonano);
    ASSERT_EQ(d.port.log().size(), 2);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
    EXPECT_EQ(read(d.path() + QStringLiteral("FIRMA.DB")), before);
}

TEST(Archive, ReminderArithmetic)
{
    struct Case {
        const char* today;
        const char* last;
        int days;
    };
    // The rows count calendar days across a month end in an ordinary year and in a leap year. An
    // invalid month or an empty date gives 0.
    const Case cases[] = {{"2019.03.05", "2019.03.02", 3}, {"2019.03.01", "2019.02.27", 2},
                          {"2020.03.01", "2020.02.28", 2}, {"2019.03.05", "2019.13.02", 0},
                          {"2019.03.05", "", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(dniOdArchiwum(QString::fromLatin1(c.today), QString::fromLatin1(c.last)), c.days) << c.last;

    DataDir d;
    TDANE& dane = d.dane();
    // First closing: the period becomes 3 and the date today; no question.
    EXPECT_FALSE(SPRAWDZ(dane));
    EXPECT_EQ(dane.TFIRMA.field(QStringLiteral("ARCHDNI")).asInt(), 3);
    EXPECT_EQ(dane.TFIRMA.field(QStringLiteral("ARCHDATA")).asString(), QStringLiteral("2019.03.05"));
    EXPECT_TRUE(d.port.log().isEmpty());
    // With the date two days back no question is asked. With three days back the period is reached
    // and the question appears.
    for (const auto& [last, asked] : {std::pair{"2019.03.03", false}, std::pair{"2019.03.02", true}}) {
        dane.TFIRMA.edit();
        dane.TFIRMA.field(QStringLiteral("ARCHDATA")).setAsString(QString::fromLatin1(last));
        dane.TFIRMA.post();
        // The No answer is scripted only for the call that asks.
        if (asked) d.port.script({Answer::No});
        EXPECT_FALSE(SPRAWDZ(dane));
        EXPECT_EQ(d.port.log().size(), asked ? 1 : 0) << last;
    }
    // The question uses the 3 stored in ARCHDNI.
    EXPECT_EQ(d.port.log()[0].message.text,
              QStringLiteral("Minęły 3 od ostatniej aktualizacji ARCHIWUM.\nCzy chcesz zarchiwować dane ?"));
}

// A restore killed in the middle leaves every live file whole: the old one or the new one.
TEST(Archive, InterruptedReplacementNeverLeavesAPartialFile)
{
    QTemporaryDir dir;
    const QString live = dir.path() + QStringLiteral("/live/");
    const QString archive = dir.path() + QStringLiteral("/archive/");
    // Each file is 4 MiB (4 << 20 bytes), so a copy can still be running when the kill arrives.
    const QByteArray oldContent(4 << 20, 'o');
    const QByteArray newContent(4 << 20, 'n');
    for (int i = 0; i < 6; ++i) {
        put(live + QStringLiteral("T%1.DB").arg(i), oldContent);
        put(archive + QStringLiteral("T%1.DB").arg(i), newContent);
    }
    // The child writes one byte on the pipe just before copying file 2, after files 0 and 1 are
    // done.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0; i < 6; ++i) {
            if (i == 2) {
                const char c = 'x';
                (void)!write(ready[1], &c, 1);
            }
            (void)copyFileSafely(archive + QStringLiteral("T%1.DB").arg(i), live + QStringLiteral("T%1.DB").arg(i));
        }
        // _exit ends the child without running test-framework or atexit cleanup in the forked
        // copy.
        _exit(0);
    }
    char c = 0;
    // The parent blocks until the child reaches file 2, then kills it with no chance to clean up.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    int replaced = 0;
    for (int i = 0; i < 6; ++i) {
        const QByteArray now = read(live + QStringLiteral("T%1.DB").arg(i));
        // Every live file must be wholly old or wholly new, never a mix or a truncation.
        EXPECT_TRUE(now == oldContent || now == newContent) << i;
        replaced += now == newContent;
    }
    // Files 0 and 1 finished before the signal, so at least two must be new.
    EXPECT_GE(replaced, 2);
}

TEST(Archive, TableFileProblems)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("GOOD.DB"));
    table(good);
    EXPECT_EQ(tableFileProblem(good), QString());
    for (const Spoiler& sp : kSpoilers) {
        const QString p = dir.filePath(QString::fromLatin1(sp.name).replace(u' ', u'_') + QStringLiteral(".DB"));
        sp.make(p, good);
        EXPECT_FALSE(tableFileProblem(p).isEmpty()) << sp.name;
    }
    // A missing file and a directory get fixed texts. Every spoiler gets some non-empty text.
    EXPECT_EQ(tableFileProblem(dir.filePath(QStringLiteral("NONE.DB"))), QStringLiteral("nie istnieje"));
    QDir().mkdir(dir.filePath(QStringLiteral("DIR.DB")));
    EXPECT_EQ(tableFileProblem(dir.filePath(QStringLiteral("DIR.DB"))), QStringLiteral("nie jest zwykłym plikiem"));
    // A leftover "-journal" file next to a good table makes that table count as a problem too.
    put(good + QStringLiteral("-journal"), "unfinished");
    EXPECT_FALSE(tableFileProblem(good).isEmpty());
}

// A damaged, foreign or linked live table never replaces its good archive copy, and its year in
// the archive keeps the previous copy whole; the user is told which file and why.
TEST(Archive, ArchivingRefusesDamagedLiveTablesAndKeepsTheYearsPreviousCopy)
{
    for (const Spoiler& sp : kSpoilers) {
        SCOPED_TRACE(sp.name);
        DataDir d;
        const qint64 g = YearWriter(d.path()).vehicle(QStringLiteral("WA 1"));
        YearWriter(d.path()).trip(g, 1, QStringLiteral("01"), QStringLiteral("2019.01.02"));
        TDANE& dane = d.dane();
        const QString a = d.path() + QStringLiteral("ARCHIWUM/");
        // The first run archives a sound year. Its TRASA and KOSZTY bytes are kept to compare with
        // later.
        ASSERT_TRUE(Archiwizuj(dane, a).pominiete.isEmpty());
        const QByteArray archivedTrips = read(a + QStringLiteral("2019/AUTO/TRASA.DB"));
        const QByteArray archivedCosts = read(a + QStringLiteral("2019/AUTO/KOSZTY.DB"));

        // Adding a cost makes the live KOSZTY differ from the archive. The archive copy must still
        // stay as before, because the whole year keeps its previous copy.
        YearWriter(d.path()).cost(g, 1, QStringLiteral("01"), QStringLiteral("2019.01.03"));
        const QString live = d.yearTable(QStringLiteral("TRASA"));
        const QString good = d.path() + QStringLiteral("good.copy");
        ASSERT_TRUE(QFile::copy(live, good));
        // The session is closed before the live TRASA is replaced by the spoiled file.
        dane.SESJA.close();
        sp.make(live, good);
        d.port.clear();

        // The run still counts as done, but lists the live table in pominiete.
        const WynikArchiwum w = Archiwizuj(dane, a);
        EXPECT_TRUE(w.wykonano);
        EXPECT_TRUE(w.pominiete.contains(live)) << w.pominiete.join(u',').toStdString();
        EXPECT_EQ(read(a + QStringLiteral("2019/AUTO/TRASA.DB")), archivedTrips);
        EXPECT_EQ(read(a + QStringLiteral("2019/AUTO/KOSZTY.DB")), archivedCosts);
        EXPECT_TRUE(tableFileProblem(a + QStringLiteral("FIRMA.DB")).isEmpty());
        ASSERT_FALSE(d.port.log().isEmpty());
        const Message& m = d.port.log().last().message;
        EXPECT_EQ(m.kind, MessageKind::Warning);
        // The warning names the file, then a space and its tableFileProblem text, and also the
        // year.
        EXPECT_TRUE(m.text.contains(live + u' ' + tableFileProblem(live))) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("rok 2019"))) << m.text.toStdString();
        // No leftover "*.dromak-*" entries, including hidden ones, may remain in the archive root.
        EXPECT_TRUE(QDir(a).entryList({QStringLiteral("*.dromak-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

// An archive holding a damaged, foreign or linked table restores nothing of that year; the live
// tables stay as they were.
TEST(Archive, RestoringRefusesDamagedArchiveTablesAndKeepsTheLiveYear)
{
    for (const Spoiler& sp : kSpoilers) {
        SCOPED_TRACE(sp.name);
        DataDir d;
        const qint64 g = YearWriter(d.path()).vehicle(QStringLiteral("WA 1"));
        YearWriter(d.path()).trip(g, 1, QStringLiteral("01"), QStringLiteral("2019.01.02"));
        TDANE& dane = d.dane();
        const QString a = d.path() + QStringLiteral("ARCHIWUM/");
        ASSERT_TRUE(Archiwizuj(dane, a).pominiete.isEmpty());
        // After archiving, one more trip and one cost make the live year differ from the archive.
        YearWriter(d.path()).trip(g, 2, QStringLiteral("01"), QStringLiteral("2019.01.03"));
        YearWriter(d.path()).cost(g, 1, QStringLiteral("01"), QStringLiteral("2019.01.03"));
        const QString archived = a + QStringLiteral("2019/AUTO/TRASA.DB");
        const QString good = d.path() + QStringLiteral("good.copy");
        ASSERT_TRUE(QFile::copy(archived, good));
        sp.make(archived, good);
        // A stray non-table file in the archived year must not be copied back.
        put(a + QStringLiteral("2019/AUTO/notatka.txt"), "stray");
        d.port.clear();

        d.port.script({Answer::Yes});
        const WynikArchiwum r = Odtwarzaj(dane, a);
        EXPECT_TRUE(r.wykonano);
        EXPECT_TRUE(r.pominiete.contains(archived));
        // The live year keeps both trips and its cost, so nothing of that year was restored.
        EXPECT_EQ(recordCount(d.yearTable(QStringLiteral("TRASA"))), 2);
        EXPECT_EQ(recordCount(d.yearTable(QStringLiteral("KOSZTY"))), 1);
        EXPECT_FALSE(QFileInfo(d.yearTable(QStringLiteral("TRASA"))).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(d.path() + QStringLiteral("2019/AUTO/notatka.txt")));
        EXPECT_TRUE(dane.TTRASA.isOpen());
        const Message& m = d.port.log().last().message;
        EXPECT_TRUE(m.text.contains(archived + u' ')) << m.text.toStdString();
    }
}

// A year of the archive that is a link (here to a directory like "/") is not followed.
TEST(Archive, RestoreDoesNotFollowALinkedYear)
{
    DataDir d;
    TDANE& dane = d.dane();
    const QString a = d.path() + QStringLiteral("ARCHIWUM/");
    ASSERT_TRUE(Archiwizuj(dane, a).pominiete.isEmpty());
    QTemporaryDir root;
    table(root.filePath(QStringLiteral("bin/T.DB")));
    table(root.filePath(QStringLiteral("proc/P.DB")));
    // The archived year is replaced by a link to a directory holding tables under bin and proc.
    QDir(a + QStringLiteral("2019")).removeRecursively();
    ASSERT_TRUE(QFile::link(root.path(), a + QStringLiteral("2019")));

    d.port.script({Answer::Yes});
    const WynikArchiwum r = Odtwarzaj(dane, a);
    EXPECT_TRUE(r.wykonano);
    EXPECT_FALSE(QFileInfo::exists(d.path() + QStringLiteral("2019/bin")));
    EXPECT_FALSE(QFileInfo::exists(d.path() + QStringLiteral("2019/proc")));
    // The message must name the archived year and say it is a symbolic link.
    EXPECT_TRUE(d.port.log().last().message.text.contains(a + QStringLiteral("2019 jest dowiązaniem symbolicznym")))
        << d.port.log().last().message.text.toStdString();
}

// A company table archived in another data directory would move the program there: asked
// first, "Nie" the default, and "Nie" keeps the current company table.
TEST(Archive, RestoringACompanyTableOfAnotherDirectoryAsksFirst)
{
    DataDir d;
    TDANE& dane = d.dane();
    const QString a = d.path() + QStringLiteral("ARCHIWUM/");
    ASSERT_TRUE(Archiwizuj(dane, a).pominiete.isEmpty());
    {
        StoreSession s;
        Table f(s, QStringLiteral("FIRMA"));
        f.setFileName(a + QStringLiteral("FIRMA.DB"));
        f.open();
        f.edit();
        f.field(QStringLiteral("DR")).setAsString(QStringLiteral("/inny/katalog/"));
        f.field(QStringLiteral("SKROT")).setAsString(QStringLiteral("Z ARCHIWUM"));
        f.post();
        f.close();
    }
    // Reads one field of the live FIRMA.DB through a fresh session.
    auto firma = [&](const char* field) {
        StoreSession s;
        Table f(s, QStringLiteral("FIRMA"));
        f.setFileName(d.path() + QStringLiteral("FIRMA.DB"));
        f.open();
        return f.field(QString::fromLatin1(field)).asString();
    };

    // The first Yes confirms the restore, and the No declines the company-table question.
    d.port.script({Answer::Yes, Answer::No});
    EXPECT_TRUE(Odtwarzaj(dane, a).wykonano);
    // Both scripted answers must have been used.
    EXPECT_TRUE(d.port.scriptUsedUp());
    EXPECT_EQ(firma("DR"), d.path());
    // Entry 1 of the log is the second question, about the company table.
    const auto& asked = d.port.log()[1].message;
    EXPECT_EQ(asked.text, QStringLiteral("Tabela firmy w archiwum wskazuje inny katalog danych:\n/inny/katalog/\n"
                                         "Po odtworzeniu program będzie pracował na tamtym katalogu zamiast\n") +
                              d.path() + QStringLiteral("\nCzy odtworzyć tabelę firmy i zmienić katalog danych ?"));
    EXPECT_EQ(asked.buttons, Answer::Yes | Answer::No);
    // The question offers Yes and No, with No as the default.
    EXPECT_EQ(asked.defaultAnswer, Answer::No);

    // With Yes to both, the archived company table replaces the live one, so DR and SKROT come
    // from the archive.
    d.port.script({Answer::Yes, Answer::Yes});
    EXPECT_TRUE(Odtwarzaj(dane, a).wykonano);
    EXPECT_EQ(firma("DR"), QStringLiteral("/inny/katalog/"));
    EXPECT_EQ(firma("SKROT"), QStringLiteral("Z ARCHIWUM"));
}

// A set of files replaced together: cut while staging, the old set stays whole.
TEST(Archive, ASwapCutWhileStagingLeavesTheOldFiles)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    QStringList targets;
    for (int i = 0; i < 3; ++i) {
        targets << root + QStringLiteral("T%1.PX").arg(i);
        put(targets.last(), "old");
        put(root + QStringLiteral("new%1").arg(i), "new");
    }
    // The marker file lives beside the targets.
    const QString marker = root + QStringLiteral(".zamiana");
    {
        // The swap is destroyed at the end of this block after staging two of three files, without
        // commit.
        FileSetSwap swap(marker);
        ASSERT_TRUE(swap.begin(targets));
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(swap.stage(root + QStringLiteral("new%1").arg(i), targets[i]));
        // no commit: the run ends here
    }
    for (const QString& t : targets) EXPECT_EQ(read(t), "old");
    // Recovery from the marker succeeds, and the targets stay old.
    ASSERT_TRUE(FileSetSwap::recover(marker));
    for (const QString& t : targets) EXPECT_EQ(read(t), "old");
    // The directory must be back to the six files it held before the swap.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden).size(), 6);

    FileSetSwap swap(marker);
    ASSERT_TRUE(swap.begin(targets));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(swap.stage(root + QStringLiteral("new%1").arg(i), targets[i]));
    // A full begin, stage all, commit run makes every target new, and the file count is six again.
    ASSERT_TRUE(swap.commit());
    for (const QString& t : targets) EXPECT_EQ(read(t), "new");
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden).size(), 6);
}
