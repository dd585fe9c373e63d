/*
 * Tests the two steps taken before a report file the user named is written. odmowaPlikuWyjsciowego
 * gives the reason a path is refused, or an empty string when it may be written.
 * zapiszPlikWyjsciowy writes the bytes and reports a failure through its error text. The fixture
 * builds a temporary tree: a working directory praca/ and a data directory dane/, both held in a
 * SessionState, plus tables outside both in inne/. Symlinks, relative paths and the current
 * directory take part in the cases. Write failures are forced with a file size limit and a full
 * character device.
 */
#include "core/app/session.h"
#include "core/maintenance/output_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace dromak {
namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares like an empty
// one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent directories first, so nested paths such as dane/2019/AUTO/TRASA.DB can be
// written.
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A working directory and a data directory apart, as "dr=" gives them, each with its tables.
class OutputTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // root ends in a slash so relative names can be appended directly.
        root = m_dir.path() + u'/';
        s.workingDir = root + QStringLiteral("praca/");
        s.KatalogDanych = root + QStringLiteral("dane/");
        // Every file gets the same placeholder bytes; only their paths matter to the checks.
        for (const char* f :
             {"praca/WEX.DB", "dane/FIRMA.DB", "dane/FIRMA.STR", "dane/2019/AUTO/TRASA.DB",
              "dane/2026/AUTO/SUMA.DB", "dane/BAZA/AUTO/AUTO.DB", "dane/ARCHIWUM/FIRMA.DB", "inne/TRASA.DB"})
            put(root + QString::fromLatin1(f), "tabela");
    }

    QTemporaryDir m_dir;
    QString root;
    SessionState s;
};

TEST_F(OutputTarget, RefusesTheProgramsDataHoweverNamed)
{
    // link.pdf points to a year table, wiszacy.pdf to a file that does not exist inside a year
    // directory, and skrot to the whole data directory. Their refusals show that the check follows
    // links to their targets, dangling ones included.
    ASSERT_TRUE(
        QFile::link(root + QStringLiteral("dane/2019/AUTO/TRASA.DB"), root + QStringLiteral("link.pdf")));
    ASSERT_TRUE(
        QFile::link(root + QStringLiteral("dane/2019/AUTO/NOWY.pdf"), root + QStringLiteral("wiszacy.pdf")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("dane"), root + QStringLiteral("skrot")));
    const QString previous = QDir::currentPath();
    // Relative paths below resolve against inne/; the previous current directory is restored at
    // the end.
    ASSERT_TRUE(QDir::setCurrent(root + QStringLiteral("inne")));
    struct Case {
        const char* path;
        const char* says; // the start of the refusal; empty when the file may be written
    } const cases[] = {
        {"dane/FIRMA.DB", "należy do tabel programu"},
        {"dane/FIRMA.STR", "należy do tabel programu"},
        {"dane/firma.db", "należy do tabel programu"},
        {"dane/FIRMA.DB-journal", "należy do tabel programu"},
        {"dane/ImpExp.txt", "należy do tabel programu"},
        {"praca/WEX.DB", "należy do tabel programu"},
        {"praca/TEMP.DB", "należy do tabel programu"},
        {"dane/2019/AUTO/TRASA.DB", "leży w katalogu roku"},
        {"dane/2026/AUTO/SUMA.DB", "leży w katalogu roku"},
        {"dane/2019/raport.pdf", "leży w katalogu roku"},
        {"dane/2019/AUTO/../../2026/AUTO/x.txt", "leży w katalogu roku"},
        {"skrot/2019/AUTO/TRASA.DB", "leży w katalogu roku"},
        {"link.pdf", "leży w katalogu roku"},
        {"wiszacy.pdf", "leży w katalogu roku"},
        {"dane/BAZA/AUTO/AUTO.DB", "leży w katalogu BAZA"},
        {"dane/ARCHIWUM/FIRMA.DB", "leży w katalogu archiwum"},
        {"dane/ARCHIWUM/nowy/raport.pdf", "leży w katalogu archiwum"},
        {"dane/raport.pdf", ""},
        {"praca/zestawienie.txt", ""},
        {"dane/2019raport.pdf", ""},
        {"inne/TRASA.DB", ""},
    };
    // A refused case only needs the reason to contain the expected start, while a permitted path
    // must give an empty string.
    for (const Case& c : cases) {
        const QString why = odmowaPlikuWyjsciowego(s, root + QString::fromUtf8(c.path));
        if (*c.says) {
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << c.path << ": " << why.toStdString();
        } else {
            EXPECT_EQ(why, QString()) << c.path;
        }
    }
    // Relative to where the program runs, not to the data directory.
    EXPECT_FALSE(odmowaPlikuWyjsciowego(s, QStringLiteral("../dane/2019/AUTO/TRASA.DB")).isEmpty());
    EXPECT_FALSE(odmowaPlikuWyjsciowego(s, QStringLiteral("../praca/WEX.DB")).isEmpty());
    EXPECT_TRUE(odmowaPlikuWyjsciowego(s, QStringLiteral("TRASA.DB")).isEmpty());
    // An empty path is refused.
    EXPECT_FALSE(odmowaPlikuWyjsciowego(s, QString()).isEmpty());
    // A data directory written relative to the working directory.
    s.KatalogDanych = QStringLiteral("../dane/");
    EXPECT_FALSE(odmowaPlikuWyjsciowego(s, root + QStringLiteral("dane/2019/AUTO/TRASA.DB")).isEmpty());
    QDir::setCurrent(previous);
}

TEST_F(OutputTarget, WritesTheWholeFileOrLeavesTheOldOne)
{
    const QString file = root + QStringLiteral("inne/raport.txt");
    QString blad;
    // The first write creates the file and the second replaces it whole. "drugi" is shorter than
    // "pierwszy", so any bytes left from before would show in the comparison.
    ASSERT_TRUE(zapiszPlikWyjsciowy(file, "pierwszy", &blad)) << blad.toStdString();
    EXPECT_EQ(contents(file), QByteArray("pierwszy"));
    ASSERT_TRUE(zapiszPlikWyjsciowy(file, "drugi", &blad));
    EXPECT_EQ(contents(file), QByteArray("drugi"));
    // Through a link the file it points to is replaced, the link stays.
    const QString link = root + QStringLiteral("raport-link.txt");
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(zapiszPlikWyjsciowy(link, "trzeci", &blad));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(file), QByteArray("trzeci"));

    // A directory and a path whose parent is missing each fail with their own message in blad.
    EXPECT_FALSE(zapiszPlikWyjsciowy(root + QStringLiteral("inne"), "x", &blad));
    EXPECT_EQ(blad, QStringLiteral("to jest katalog"));
    EXPECT_FALSE(zapiszPlikWyjsciowy(root + QStringLiteral("brak/raport.txt"), "x", &blad));
    EXPECT_EQ(blad, QStringLiteral("katalog nie istnieje"));

    // A disk that fills up half way: the file size limit cuts the write as a full disk would.
    const QByteArray big(256 * 1024, 'x');
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // With SIGXFSZ ignored, going past the size limit makes the write fail with an error instead
    // of ending the process. The limit and the handler are both restored right after the single
    // call.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // A 64 KiB limit against 256 KiB of data cuts the write a quarter of the way in.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = zapiszPlikWyjsciowy(file, big, &blad);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(blad, QStringLiteral("plik przekroczyłby dopuszczalny rozmiar"));
    // The failed write leaves the previous content, "trzeci", in place.
    EXPECT_EQ(contents(file), QByteArray("trzeci"));
    // No temporary file left beside it.
    QStringList left = QDir(root + QStringLiteral("inne")).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    // Only the fixture's table and the report remain; QDir::Hidden makes dot files count as well.
    EXPECT_EQ(left, (QStringList{QStringLiteral("TRASA.DB"), QStringLiteral("raport.txt")}));
}

TEST_F(OutputTarget, AFullDeviceIsAnErrorAndStaysADevice)
{
    // A twin of /dev/full where the test may make one; /dev/full itself otherwise.
    QString full = root + QStringLiteral("full");
    // mknod may be refused to an unprivileged user, in which case the system's /dev/full is
    // written instead.
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        full = QStringLiteral("/dev/full");
    QString blad;
    // Writing 10000 bytes to the full device must fail with the out-of-space message.
    EXPECT_FALSE(zapiszPlikWyjsciowy(full, QByteArray(10000, 'x'), &blad));
    EXPECT_EQ(blad, QStringLiteral("brak miejsca na dysku"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(full).constData(), &st), 0);
    // The path is still a character device afterwards, so the failed write did not put a regular
    // file in its place.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

} // namespace
} // namespace dromak
