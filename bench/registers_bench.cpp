// Times renumbering a vehicle's unposted months (990 entries spread over twelve months) and the
// rate recalculation over 20,000 trips, each on a fresh working directory, as the program runs
// them (progress and messages go nowhere).

#include "core/app/app_context.h"
#include "core/app/clock.h"
#include "core/app/data_module.h"
#include "core/app/installation.h"
#include "core/app/locale.h"
#include "core/app/month_state.h"
#include "core/app/ports.h"
#include "core/app/utils.h"
#include "core/registers/renumbering.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include "bench_dir.h"
#include "median.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dromak;
using dromak::bench::median;

namespace {

// One vehicle with `trips` trips spread over the year, numbers in reverse date order so that
// renumbering changes every one of them.
QString prepare(QTemporaryDir& dir, int trips)
{
    const QString path = dir.path() + u'/';
    const qint64 gauto = bench::installWithVehicle(path, QStringLiteral("WA 1"));
    StoreSession s;
    Table t(s, QStringLiteral("TRASA"));
    t.setFileName(katalog::yearTablePath(path, QStringLiteral("2019"), QStringLiteral("TRASA")));
    t.open();
    // All appends share one transaction, committed once at the end.
    Transaction tx(t);
    for (int i = 0; i < trips; ++i) {
        // Days spread over 2019 as i * 365 / trips: with 990 trips entry 989 falls on day 364, 31
        // December.
        const QDate day = QDate(2019, 1, 1).addDays(qint64(i) * 365 / trips);
        const QString data = day.toString(QStringLiteral("yyyy.MM.dd"));
        t.append();
        t.field(QStringLiteral("GAUTO")).setInt(gauto);
        // The first date gets the highest number: with 990 trips, 1 January is LP 990 and 31
        // December is LP 1.
        t.field(QStringLiteral("LP")).setInt(trips - i);
        t.field(QStringLiteral("MC")).setAsString(data.mid(5, 2));
        t.field(QStringLiteral("DATA")).setAsString(data);
        t.field(QStringLiteral("OPIS1")).setAsString(QStringLiteral("Warszawa - Radom"));
        t.field(QStringLiteral("LKM")).setDouble(12.5 + i % 7);
        t.field(QStringLiteral("STAWKA")).setDouble(0.5214);
        t.field(QStringLiteral("WARTOSC")).setDouble(Zaokraglij2((12.5 + i % 7) * 0.5214));
        t.post();
    }
    tx.commit();
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    UstawLokalizacje();
    QCoreApplication app(argc, argv);
    // Repetitions from the first argument, at least 1, default 5.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    FixedClock clock(QDate(2019, 12, 1));
    SilentMessagePort messages;
    SilentProgressPort progress;
    std::vector<double> renumber, recalc;
    // Each part runs in its own block with its own temporary directory and context, so the
    // renumbering always starts from the reversed numbers and the recalculation from freshly
    // written rates.
    for (int r = 0; r < reps; ++r) {
        {
            QTemporaryDir dir;
            const QString path = prepare(dir, 990);
            AppContext ctx(messages, progress, clock, {}, QCoreApplication::applicationDirPath(), path);
            UstawDzisiaj(ctx.state, clock);
            TDANE& dane = ctx.createDANE();
            QElapsedTimer t;
            t.start();
            // Only the renumbering is timed; preparing the directory and opening the context are
            // not.
            Przenumeruj(dane, Rejestr::Trasy);
            renumber.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        {
            QTemporaryDir dir;
            const QString path = prepare(dir, 20000);
            AppContext ctx(messages, progress, clock, {}, QCoreApplication::applicationDirPath(), path);
            UstawDzisiaj(ctx.state, clock);
            TDANE& dane = ctx.createDANE();
            // The selected month is set before the filter is applied, the same selection the
            // export benchmark uses for a whole register.
            ctx.state.WybranyMiesiac = QStringLiteral("13");
            miesiace::zastosujFiltr(dane);
            QElapsedTimer t;
            t.start();
            // Only the rate recalculation over the 20000 trips is timed.
            Aktualizacjastawekwewidencji(dane);
            recalc.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("renumbering 990 entries over 12 unposted months: median %.1f ms (%d runs)\n", median(renumber), reps);
    std::printf("rate recalculation over 20000 trips:            median %.1f ms (%d runs)\n", median(recalc), reps);
    return 0;
}
