// The table files under stress from the command line: an upgrade killed half-way, a table held
// by another program.

#include "cli_runner.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "support/register_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace dromak;
using dromak::testing::CliRun;
using dromak::testing::CliWorkDir;
using dromak::testing::recordCount;

namespace {

// Rewrites a table of the working directory with the fields of an older version (the
// definition without the last ones), keeping the values of its first record.
void makeOlder(const QString& file, const TableDef& def, int fieldsDropped)
{
    QList<FieldDef> fields = def.fields.mid(0, def.fields.size() - fieldsDropped);
    QStringList values;
    {
        StoreSession store;
        Table t(store, def.name);
        t.setFileName(file);
        t.open();
        for (const FieldDef& f : std::as_const(fields)) values << t.field(f.name).asString();
    }
    ASSERT_TRUE(QFile::remove(file));
    StoreSession store;
    store.createTable(file, def.name, fields, def.indexes.mid(0, 1));
    Table t(store, def.name);
    t.setFileName(file);
    t.open();
    t.append();
    for (int i = 0; i < fields.size(); ++i) t.field(fields[i].name).setAsString(values[i]);
    t.post();
}

QString firstValue(const QString& file, const QString& field)
{
    StoreSession store;
    Table t(store, QStringLiteral("T"));
    t.setFileName(file);
    t.open();
    return t.hasField(field) ? t.field(field).asString() : QStringLiteral("(brak pola)");
}

int fieldCount(const QString& file)
{
    StoreSession store;
    Table t(store, QStringLiteral("T"));
    t.setFileName(file);
    t.open();
    return t.fieldCount();
}

// The lock another program takes on a table file, held by this test process.
class HeldTable {
public:
    explicit HeldTable(const QString& file)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~HeldTable() { release(); }
    HeldTable(const HeldTable&) = delete;
    HeldTable& operator=(const HeldTable&) = delete;
    void release()
    {
        if (!m_db) return;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

// The company and parameter tables of an older version are rebuilt at start. Killed at any
// step of that, the next start finds the old table or the complete new one, never an empty
// or missing one, and ends the rebuild.
TEST(CliTableUpgrade, KilledUpgradeLeavesTheOldTableOrTheNewOne)
{
    struct Case {
        const char* point;
        bool company;
    };
    const Case cases[] = {
        {"firma-nowa-utworzona", true}, {"firma-nowa-wypelniona", true}, {"firma-zamieniona", true},
        {"para-nowa-utworzona", false}, {"para-nowa-wypelniona", false}, {"para-zamieniona", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        CliWorkDir w;
        const QString firma = w.path() + QStringLiteral("FIRMA.DB");
        const QString wex = w.path() + QStringLiteral("WEX.DB");
        const QString skrot = firstValue(firma, QStringLiteral("SKROT"));
        const QString dr = firstValue(firma, QStringLiteral("DR"));
        ASSERT_FALSE(dr.isEmpty());
        if (c.company) {
            makeOlder(firma, katalog::FIRMA(), 10);
            ASSERT_TRUE(QFile::remove(w.path() + QStringLiteral("FIRMA.STR")));
        } else {
            makeOlder(wex, katalog::PARA(), 4);
        }
        const QString p2 = firstValue(wex, QStringLiteral("P2"));

        ASSERT_TRUE(w.runKilledAt(QString::fromLatin1(c.point), QStringLiteral("pojazdy")));
        // Whatever the kill left, the table holds the company and its data directory.
        EXPECT_EQ(firstValue(firma, QStringLiteral("SKROT")), skrot);
        EXPECT_EQ(firstValue(firma, QStringLiteral("DR")), dr);
        EXPECT_EQ(firstValue(wex, QStringLiteral("P2")), p2);

        const CliRun r = w.run(QStringLiteral("pojazdy"));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_EQ(fieldCount(firma), katalog::FIRMA().fields.size());
        EXPECT_EQ(fieldCount(wex), katalog::PARA().fields.size());
        EXPECT_EQ(firstValue(firma, QStringLiteral("SKROT")), skrot);
        EXPECT_EQ(firstValue(wex, QStringLiteral("P2")), p2);
        EXPECT_EQ(recordCount(firma), 1);
        EXPECT_EQ(recordCount(wex), 1);
        QFile str(w.path() + QStringLiteral("FIRMA.STR"));
        ASSERT_TRUE(str.open(QIODevice::ReadOnly));
        EXPECT_TRUE(str.readAll().contains("Pole:ZMIEJSCOWOSC"));
        const QStringList left = QDir(w.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left.filter(QStringLiteral("TEMP")), QStringList());
        EXPECT_EQ(left.filter(QStringLiteral(".nowy")), QStringList());
        EXPECT_EQ(left.filter(QStringLiteral("-journal")), QStringList());
    }
}

// A table another program holds longer than the program waits is in use, not damaged: the
// command says so and stops without a crash; once the table is free the command works.
TEST(CliHeldTable, CommandSaysTheTableIsInUse)
{
    CliWorkDir w;
    ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), {QStringLiteral("--pnr"), QStringLiteral("WA 1"),
                                                     QStringLiteral("--poj"), QStringLiteral("1600")})
                  .exitCode,
              0);
    const QStringList trip = {QStringLiteral("--pojazd"), QStringLiteral("WA 1"), QStringLiteral("--data"),
                              QStringLiteral("2019.03.05"), QStringLiteral("--km"), QStringLiteral("10")};
    for (const char* table : {"TRASA", "AUTO", "SUMA"}) {
        SCOPED_TRACE(table);
        const QString file = w.yearTable(QString::fromLatin1(table));
        const int before = recordCount(w.yearTable(QStringLiteral("TRASA")));
        HeldTable held(file);
        const CliRun r = w.run(QStringLiteral("trasa-dodaj"), trip);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QStringLiteral("jest używana przez inny program"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(table) + QStringLiteral(".DB"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("napraw-indeksy"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("uszkodzony"))) << r.err.toStdString();
        held.release();
        EXPECT_EQ(recordCount(w.yearTable(QStringLiteral("TRASA"))), before);
    }
    const CliRun ok = w.run(QStringLiteral("trasa-dodaj"), trip);
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(recordCount(w.yearTable(QStringLiteral("TRASA"))), 1);
}
