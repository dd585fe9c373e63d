/*
 * Drives the TFexpimp window through whole export and import runs against a temporary data
 * directory built with YearWriter. Each run replaces wybierzPlik with a lambda that returns a
 * fixed path and queues the button presses on a zero-delay timer. It then calls ImpExpStart, which
 * returns only once the window has closed, so the queued presses run while the window is open. A
 * direction of 1 exports and 0 imports, as the window titles checked in the first test show.
 * Results are read from the files left on disk, the table's record count and the messages logged
 * by d.port.
 */
#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"
#include "ui/maintenance/export_import_window.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

TEST(ExportImportWindow, ExportThenImportTheSameFile)
{
    DataDir d;
    YearWriter w(d.path());
    const qint64 g = w.vehicle(QStringLiteral("WA 1"));
    w.trip(g, 1, QStringLiteral("03"), QStringLiteral("2019.03.01"));
    w.trip(g, 2, QStringLiteral("03"), QStringLiteral("2019.03.02"));
    TDANE& dane = d.dane();
    // Selecting "13" and applying the filter is what puts both March trips into the export; the
    // import below counts two rows.
    dane.context().state.WybranyMiesiac = QStringLiteral("13");
    miesiace::zastosujFiltr(dane);

    TFexpimp window(dane.context());
    const QString file = d.path() + QStringLiteral("trasy.txt");
    QString startDir = QStringLiteral("?");
    // Every file choice returns the test's path, and the directory passed in is recorded so the
    // test can see which start directory the window offered.
    window.wybierzPlik = [&](bool, const QString& dir) {
        startDir = dir;
        return file;
    };
    // Queued with zero delay so it runs inside ImpExpStart once the window is up. During an export
    // Bstart stays hidden, and BplikClick writes the file and closes the window, which is what
    // lets ImpExpStart return.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Export danych"));
        EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("Bstart"))->isVisible());
        window.BplikClick();
    });
    window.ImpExpStart(dane.TTRASA, 1);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(startDir.isEmpty());  // nothing remembered yet
    // ImpExpStart has returned, so this writes ImpExp.txt, which must hold exactly d.path()
    // followed by CRLF; the same path comes back as the start directory of the import below.
    window.BsciezkaClick();
    QFile remembered(d.path() + QStringLiteral("ImpExp.txt"));
    ASSERT_TRUE(remembered.open(QIODevice::ReadOnly));
    EXPECT_EQ(remembered.readAll(), d.path().toUtf8() + "\r\n");

    // Removing the first trip leaves one of the two rows, so the import must add one row and
    // correct the other, giving the counts in the message checked at the end.
    dane.TTRASA.first();
    dane.TTRASA.remove();
    // Bstart must be enabled once BplikClick has chosen the file; BstartClick then imports and
    // closes the window so ImpExpStart returns.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Import danych"));
        window.BplikClick();
        EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("Bstart"))->isEnabled());
        window.BstartClick();
    });
    window.ImpExpStart(dane.TTRASA, 0);
    EXPECT_EQ(startDir, d.path());
    // Refreshed so the rows the import wrote are counted.
    dane.TTRASA.refresh();
    EXPECT_EQ(dane.TTRASA.recordCount(), 2);
    // A successful import renames the source file with a z prefix, and the message names the new
    // path.
    EXPECT_TRUE(QFile::exists(d.path() + QStringLiteral("ztrasy.txt")));
    // The user learns what the import did.
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Information);
    EXPECT_EQ(d.port.log()[0].message.text, QStringLiteral("Zaimportowano wierszy: 2 (dodano 1, poprawiono 1).\nPlik "
                                                           "przemianowano na %1ztrasy.txt.")
                                                .arg(d.path()));
}

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file shows up
// as a failed comparison instead of an error.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the window for the table in a direction, doing what the test wants while it is open and
// closing it if that left it open.
void runWindow(TFexpimp& window, Table& table, int kierunek, const std::function<void()>& whileOpen)
{
    // The reject keeps ImpExpStart from waiting forever when the test's actions leave the window
    // open, as a refused import or export does.
    QTimer::singleShot(0, &window, [&] {
        whileOpen();
        if (window.isVisible()) window.reject();
    });
    window.ImpExpStart(table, kierunek);
}

} // namespace

// December posted, exported, then a trip's kilometres changed in the file and a line added:
// the window refuses the file as the command line does, and the month stays as posted.
TEST(ExportImportWindow, ImportRefusesAFileThatTouchesAPostedMonth)
{
    DataDir d;
    YearWriter w(d.path());
    // The month list passed to vehicle is what makes OstatniZaksiegowany 12, as asserted below;
    // each of the five December trips has 10 km.
    const qint64 g = w.vehicle(QStringLiteral("WA 1"), 1600, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    for (int lp = 1; lp <= 5; ++lp) w.trip(g, lp, QStringLiteral("12"), QStringLiteral("2019.12.0%1").arg(lp), 10);
    TDANE& dane = d.dane();
    ASSERT_EQ(dane.context().state.OstatniZaksiegowany, 12);
    dane.context().state.WybranyMiesiac = QStringLiteral("12");
    miesiace::zastosujFiltr(dane);

    TFexpimp window(dane.context());
    const QString file = d.path() + QStringLiteral("grudzien.txt");
    window.wybierzPlik = [&](bool, const QString&) { return file; };
    runWindow(window, dane.TTRASA, 1, [&] { window.BplikClick(); });
    // Splitting on '\n' gives 7 pieces for the five exported trips; the bytes kept in exported are
    // compared with a second export at the end.
    QList<QByteArray> lines = read(file).split('\n');
    ASSERT_EQ(lines.size(), 7);
    const QByteArray exported = read(file);
    // The 10 km field of one trip becomes 250, and the seventh piece is replaced with a new trip
    // numbered 6, so the file both changes and adds December data.
    lines[3].replace("\t10\t\r", "\t250\t\r");
    lines[6] = "1\t6\t\t\t2019.12.30\tnowa\t\r\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join('\n'));
    }

    bool accepted = true;
    // A failing ASSERT inside the lambda only leaves the lambda; runWindow still rejects the
    // window so ImpExpStart returns.
    runWindow(window, dane.TTRASA, 0, [&] {
        window.BplikClick();
        ASSERT_TRUE(window.findChild<QPushButton*>(QStringLiteral("Bstart"))->isEnabled());
        window.BstartClick();
        accepted = !window.isVisible();  // a refused import leaves the window open
    });
    EXPECT_FALSE(accepted);
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
    EXPECT_TRUE(d.port.log()[0].message.text.startsWith(
        QStringLiteral("Wiersz 2 pliku dotyczy miesiąca 12, który jest zaksięgowany; niczego nie zaimportowano.")))
        << d.port.log()[0].message.text.toStdString();
    // A refused import leaves the file under its own name, unlike the rename after a successful
    // one.
    EXPECT_TRUE(QFile::exists(file));  // not renamed
    dane.TTRASA.refresh();
    EXPECT_EQ(dane.TTRASA.recordCount(), 5);
    const QString again = d.path() + QStringLiteral("znowu.txt");
    // Exporting December again through impexp::eksportuj and comparing bytes with the first export
    // shows the posted month was left as it was.
    ASSERT_TRUE(impexp::eksportuj(dane.TTRASA, impexp::wiersze(dane.TTRASA, true), again, nullptr));
    EXPECT_EQ(read(again), exported);
}

TEST(ExportImportWindow, AnExportThatCannotBeWrittenSaysSo)
{
    DataDir d;
    YearWriter w(d.path());
    const qint64 g = w.vehicle(QStringLiteral("WA 1"));
    w.trip(g, 1, QStringLiteral("03"), QStringLiteral("2019.03.01"));
    TDANE& dane = d.dane();
    TFexpimp window(dane.context());
    // /dev/full accepts opening but fails every write; the test is skipped where it is missing or
    // is a regular file.
    const QFileInfo device(QStringLiteral("/dev/full"));
    if (!device.exists() || device.isFile()) GTEST_SKIP() << "no /dev/full device here";
    window.wybierzPlik = [&](bool, const QString&) { return QStringLiteral("/dev/full"); };
    runWindow(window, dane.TTRASA, 1, [&] { window.BplikClick(); });
    // Had the export written a new file in place of the path, /dev/full would now be a regular
    // file; this is checked before the message.
    ASSERT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile()) << "the export replaced the device /dev/full";
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
    EXPECT_TRUE(d.port.log()[0].message.text.startsWith(QStringLiteral("Nie można zapisać pliku /dev/full: zapis przerwany")))
        << d.port.log()[0].message.text.toStdString();
}

TEST(ExportImportWindow, ExportNeverReplacesATableOfTheProgram)
{
    DataDir d;
    YearWriter w(d.path());
    const qint64 g = w.vehicle(QStringLiteral("WA 1"));
    w.trip(g, 1, QStringLiteral("03"), QStringLiteral("2019.03.01"));
    TDANE& dane = d.dane();
    // The export target is the program's own TRASA table in the year directory; its bytes are kept
    // to show the refused export left it untouched.
    const QString table = d.yearTable(QStringLiteral("TRASA"));
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    TFexpimp window(dane.context());
    window.wybierzPlik = [&](bool, const QString&) { return table; };
    bool stillOpen = false;
    // Unlike a successful export, the refusal leaves the window open, so the lambda records that
    // and rejects the window itself so that ImpExpStart can return.
    QTimer::singleShot(0, &window, [&] {
        window.BplikClick();
        stillOpen = window.isVisible();
        window.reject();
    });
    window.ImpExpStart(dane.TTRASA, 1);
    EXPECT_TRUE(stillOpen);  // the user may choose another file
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
    EXPECT_TRUE(d.port.log()[0].message.text.contains(QStringLiteral("leży w katalogu roku")))
        << d.port.log()[0].message.text.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}
