// Saving an entry from its window while another program works in the same directory.

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "core/registers/register_commands.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "core/store/workdir_lock.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;
using dromak::testing::recordCount;
using dromak::testing::YearWriter;

namespace {

// The window program on one vehicle with March open and one trip in it.
class EntrySaveLock : public ::testing::Test {
protected:
    // The context in d keeps a pointer to lock, and lock is destroyed before d, so the pointer is
    // cleared here first.
    void TearDown() override
    {
        if (dane) dane->context().workdirLock = nullptr;
    }
    // The lock is taken for reading and given to the context before createDANE builds the data
    // module from it. setWaitMs bounds how long an acquire waits, so a refused wait ends after 200
    // ms.
    void SetUp() override
    {
        YearWriter w(d.path());
        gauto = w.vehicle(QStringLiteral("WA 1"), 1600, {1, 2}, {3});
        w.trip(gauto, 1, QStringLiteral("03"), QStringLiteral("2019.03.10"));
        lock.setWaitMs(200);
        ASSERT_TRUE(lock.acquire(Dostep::Odczyt));
        AppContext& ctx = d.context();
        ctx.workdirLock = &lock;
        dane = &ctx.createDANE();
        ctx.state.WybranyMiesiac = QStringLiteral("03");
        miesiace::zastosujFiltr(*dane);
    }
    // Starts a new trip in the window and types a date in March, the month shown, leaving the
    // entry unsaved.
    void typeNewTrip()
    {
        ASSERT_TRUE(rejestr::nowy(*dane, Rejestr::Trasy));
        dane->TTRASA.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2019.03.20"));
    }
    // The command line closes March while the window is open.
    void closeMarchElsewhere()
    {
        // A separate StoreSession stands for the other program. It finds the vehicle's March row
        // in the year's SUMA table by its key and sets OZN to "*", without going through the
        // window's data module.
        StoreSession other;
        Table suma(other, QStringLiteral("SUMA"));
        suma.setFileName(d.yearTable(QStringLiteral("SUMA")));
        suma.open();
        ASSERT_TRUE(suma.findKey({Value{gauto}, Value{QStringLiteral("03")}}));
        suma.edit();
        suma.field(QStringLiteral("OZN")).setAsString(QStringLiteral("*"));
        suma.post();
    }

    DataDir d{QDate(2019, 5, 5)};
    WorkdirLock lock{d.path(), QStringLiteral("dromak")};
    qint64 gauto = 0;
    TDANE* dane = nullptr;
};

TEST_F(EntrySaveLock, AMonthClosedByAnotherProgramMeanwhileTakesNoEntry)
{
    typeNewTrip();
    closeMarchElsewhere();
    // The save looks at the posting state on file, so it sees March closed even though the window
    // opened it as open.
    EXPECT_FALSE(rejestr::zapisz(*dane, Rejestr::Trasy));
    EXPECT_TRUE(
        d.port.texts().contains(QStringLiteral("Miesiąc 03 jest zaksięgowany – wpisu nie można zapisać.")))
        << d.port.texts().join(u'\n').toStdString();
    EXPECT_TRUE(dane->TTRASA.editing()); // what was typed stays in the window
    // The year's TRASA file still holds only the trip written in SetUp.
    EXPECT_EQ(recordCount(d.yearTable(QStringLiteral("TRASA"))), 1);
    // The session's last posted month now agrees with the file.
    EXPECT_EQ(dane->context().state.OstatniZaksiegowany, 3);
}

TEST_F(EntrySaveLock, TheSaveWaitsForAnotherProgramsWriteStep)
{
    // A second lock on the same directory, under another name, takes write access. While it is
    // held, the window's save cannot get its turn and gives up after the wait set in SetUp.
    WorkdirLock posting(d.path(), QStringLiteral("dromak-cli ksieguj"));
    ASSERT_TRUE(posting.acquire(Dostep::Zapis));
    typeNewTrip();
    EXPECT_FALSE(rejestr::zapisz(*dane, Rejestr::Trasy));
    EXPECT_TRUE(d.port.texts().last().startsWith(
        QStringLiteral("Katalog roboczy jest używany przez inny program (")));
    EXPECT_EQ(recordCount(d.yearTable(QStringLiteral("TRASA"))), 1);
    // Once the write lock is released, the same entry, still in editing, saves and the file holds
    // two trips.
    posting.release();
    EXPECT_TRUE(rejestr::zapisz(*dane, Rejestr::Trasy));
    EXPECT_EQ(recordCount(d.yearTable(QStringLiteral("TRASA"))), 2);
}

TEST_F(EntrySaveLock, AnEntryOfAMonthClosedMeanwhileIsNotDeleted)
{
    ASSERT_EQ(dane->TTRASA.recordCount(), 1);
    closeMarchElsewhere();
    // Yes answers the delete question, so the refusal comes from the closed month and not from the
    // answer.
    d.port.script({Answer::Yes});
    rejestr::kasuj(*dane, Rejestr::Trasy);
    EXPECT_EQ(d.port.texts().last(),
              QStringLiteral("Miesiąc 03 jest zaksięgowany – wpisu nie można usunąć."));
    EXPECT_EQ(recordCount(d.yearTable(QStringLiteral("TRASA"))), 1);
}

TEST_F(EntrySaveLock, ACopyGoesPastAMonthClosedMeanwhile)
{
    closeMarchElsewhere();
    // kopiuj writes the copy to April, the first month still open, which the March filter does not
    // show; reading TRASA straight from the file finds both months.
    EXPECT_FALSE(rejestr::kopiuj(*dane, Rejestr::Trasy)); // saved in April, outside the March shown
    StoreSession s;
    Table trasa(s, QStringLiteral("TRASA"));
    trasa.setFileName(d.yearTable(QStringLiteral("TRASA")));
    trasa.open();
    QStringList months;
    for (trasa.first(); !trasa.eof(); trasa.next())
        months << trasa.field(QStringLiteral("MC")).asString();
    months.sort();
    EXPECT_EQ(months, (QStringList{QStringLiteral("03"), QStringLiteral("04")}));
}

} // namespace
