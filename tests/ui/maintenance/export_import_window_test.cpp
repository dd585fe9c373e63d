#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"
#include "ui/maintenance/export_import_window.h"

#include <QFile>
#include <QPushButton>
#include <QTimer>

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
    dane.context().state.WybranyMiesiac = QStringLiteral("13");
    miesiace::zastosujFiltr(dane);

    TFexpimp window(dane.context());
    const QString file = d.path() + QStringLiteral("trasy.txt");
    QString startDir = QStringLiteral("?");
    window.wybierzPlik = [&](bool, const QString& dir) {
        startDir = dir;
        return file;
    };
    QTimer::singleShot(0, &window, [&] {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Export danych"));
        EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("Bstart"))->isVisible());
        window.BplikClick();
    });
    window.ImpExpStart(dane.TTRASA, 1);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(startDir.isEmpty());  // nothing remembered yet
    window.BsciezkaClick();
    QFile remembered(d.path() + QStringLiteral("ImpExp.txt"));
    ASSERT_TRUE(remembered.open(QIODevice::ReadOnly));
    EXPECT_EQ(remembered.readAll(), d.path().toUtf8() + "\r\n");

    dane.TTRASA.first();
    dane.TTRASA.remove();
    QTimer::singleShot(0, &window, [&] {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Import danych"));
        window.BplikClick();
        EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("Bstart"))->isEnabled());
        window.BstartClick();
    });
    window.ImpExpStart(dane.TTRASA, 0);
    EXPECT_EQ(startDir, d.path());
    dane.TTRASA.refresh();
    EXPECT_EQ(dane.TTRASA.recordCount(), 2);
    EXPECT_TRUE(QFile::exists(d.path() + QStringLiteral("ztrasy.txt")));
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST(ExportImportWindow, ExportNeverReplacesATableOfTheProgram)
{
    DataDir d;
    YearWriter w(d.path());
    const qint64 g = w.vehicle(QStringLiteral("WA 1"));
    w.trip(g, 1, QStringLiteral("03"), QStringLiteral("2019.03.01"));
    TDANE& dane = d.dane();
    const QString table = d.yearTable(QStringLiteral("TRASA"));
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    TFexpimp window(dane.context());
    window.wybierzPlik = [&](bool, const QString&) { return table; };
    bool stillOpen = false;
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
