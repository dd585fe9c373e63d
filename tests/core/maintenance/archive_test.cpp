#include "core/app/data_module.h"
#include "core/maintenance/archive.h"
#include "core/store/file_copy.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;
using dromak::testing::recordCount;

namespace {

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
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Archive, TableFiles)
{
    for (const char* yes : {"TRASA.DB", "A.MB", "A.PX", "A.XG0", "A.YG1", "A.DBx"})
        EXPECT_TRUE(plikTabeli(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"FIRMA.STR", "A.VAL", "a.db", "A.D", "A.DBXX", "DB", "logo.bmp"})
        EXPECT_FALSE(plikTabeli(QString::fromLatin1(no))) << no;
}

TEST(Archive, UnsafeLocationsAreRefused)
{
    DataDir d;
    QDir().mkpath(d.path() + QStringLiteral("BAZA/X"));
    ASSERT_TRUE(QFile::link(d.path(), d.path() + QStringLiteral("../dromak-link-") + QFileInfo(d.path() + u'.').dir().dirName()));
    const QString link = d.path() + QStringLiteral("../dromak-link-") + QFileInfo(d.path() + u'.').dir().dirName();
    struct Case {
        QString dir;
        bool refused;
    };
    const Case cases[] = {
        {d.path(), true},
        {d.path().chopped(1), true},
        {d.path() + QStringLiteral("2019/.."), true},
        {link, true},
        {link + QStringLiteral("/2019/AUTO"), true},
        {d.path() + QStringLiteral("2019/nowy/katalog"), true},
        {d.path() + QStringLiteral("BAZA/archiwum"), true},
        {QFileInfo(d.path() + u'.').dir().absolutePath(), true},  // the data inside the archive
        {QString(), true},
        {d.path() + QStringLiteral("ARCHIWUM"), false},
        {d.path() + QStringLiteral("ARCHIWUM/"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!odmowaLokalizacji(d.path(), c.dir).isEmpty(), c.refused) << c.dir.toStdString();
    QFile::remove(link);
}

TEST(Archive, ArchivesTheThreeLevelsAndRestores)
{
    DataDir d;
    const qint64 g = YearWriter(d.path()).vehicle(QStringLiteral("WA 1"));
    YearWriter(d.path()).trip(g, 1, QStringLiteral("01"), QStringLiteral("2019.01.02"));
    put(d.path() + QStringLiteral("2019/AUTO/TRASA.XG0"), "index");
    put(d.path() + QStringLiteral("2019/AUTO/TRASA.VAL"), "val");
    put(d.path() + QStringLiteral("2019/plik.DB"), "level of the year itself");
    put(d.path() + QStringLiteral("2019/AUTO/GLEBIEJ/G.DB"), "too deep");
    put(d.path() + QStringLiteral("BAZA/WSPOLNE/W.DB"), "shared");
    put(d.path() + QStringLiteral("BAZA/B.DB"), "directly in BAZA");
    for (int i = 0; i < 25; ++i) put(d.path() + QStringLiteral("2019/KATALOG_%1_Z_BARDZO_DLUGA_NAZWA/T.DB").arg(i));
    TDANE& dane = d.dane();
    const QString a = d.path() + QStringLiteral("ARCHIWUM/");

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
    EXPECT_EQ(read(a + QStringLiteral("BAZA/WSPOLNE/W.DB")), "shared");
    EXPECT_FALSE(QFile::exists(a + QStringLiteral("BAZA/B.DB")));
    EXPECT_TRUE(QFile::exists(a + QStringLiteral("2019/KATALOG_24_Z_BARDZO_DLUGA_NAZWA/T.DB")));
    EXPECT_FALSE(QDir(a + QStringLiteral("ARCHIWUM")).exists());
    EXPECT_EQ(dane.TFIRMA.field(QStringLiteral("ARCHDATA")).asString(), QStringLiteral("2019.03.05"));
    EXPECT_EQ(d.progress.runs().last().title, QStringLiteral("Archiwowanie"));
    EXPECT_EQ(d.progress.runs().last().maximum, 3);
    EXPECT_EQ(d.progress.runs().last().steps, 3);

    // A trip added after archiving is gone after the restore; the program works on.
    YearWriter(d.path()).trip(g, 2, QStringLiteral("02"), QStringLiteral("2019.02.02"));
    put(d.path() + QStringLiteral("BAZA/WSPOLNE/W.DB"), "changed");
    d.port.script({Answer::Yes});
    const WynikArchiwum r = Odtwarzaj(dane, a);
    ASSERT_TRUE(r.wykonano);
    EXPECT_EQ(recordCount(d.yearTable(QStringLiteral("TRASA"))), 1);
    EXPECT_EQ(read(d.path() + QStringLiteral("BAZA/WSPOLNE/W.DB")), "shared");
    EXPECT_TRUE(dane.TTRASA.isOpen());
    EXPECT_EQ(dane.NTRASA.recordCount(), 1);
    EXPECT_EQ(d.port.log().last().message.text,
              QStringLiteral("Uwaga odtworzenie spowoduje utratę wszystkich zapisów od daty ostatniego archiwowania.\n"
                             "Czy odtwarzać zbiory ?"));
}

TEST(Archive, ArchivingIntoTheDataDirectoryIsRefused)
{
    DataDir d;
    TDANE& dane = d.dane();
    const QByteArray before = read(d.path() + QStringLiteral("FIRMA.DB"));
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
    for (const auto& [last, asked] : {std::pair{"2019.03.03", false}, std::pair{"2019.03.02", true}}) {
        dane.TFIRMA.edit();
        dane.TFIRMA.field(QStringLiteral("ARCHDATA")).setAsString(QString::fromLatin1(last));
        dane.TFIRMA.post();
        if (asked) d.port.script({Answer::No});
        EXPECT_FALSE(SPRAWDZ(dane));
        EXPECT_EQ(d.port.log().size(), asked ? 1 : 0) << last;
    }
    EXPECT_EQ(d.port.log()[0].message.text,
              QStringLiteral("Minęły 3 od ostatniej aktualizacji ARCHIWUM.\nCzy chcesz zarchiwować dane ?"));
}

// A restore killed in the middle leaves every live file whole: the old one or the new one.
TEST(Archive, InterruptedReplacementNeverLeavesAPartialFile)
{
    QTemporaryDir dir;
    const QString live = dir.path() + QStringLiteral("/live/");
    const QString archive = dir.path() + QStringLiteral("/archive/");
    const QByteArray oldContent(4 << 20, 'o');
    const QByteArray newContent(4 << 20, 'n');
    for (int i = 0; i < 6; ++i) {
        put(live + QStringLiteral("T%1.DB").arg(i), oldContent);
        put(archive + QStringLiteral("T%1.DB").arg(i), newContent);
    }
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
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    int replaced = 0;
    for (int i = 0; i < 6; ++i) {
        const QByteArray now = read(live + QStringLiteral("T%1.DB").arg(i));
        EXPECT_TRUE(now == oldContent || now == newContent) << i;
        replaced += now == newContent;
    }
    EXPECT_GE(replaced, 2);
}
