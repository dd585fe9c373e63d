// Times a posting run ("Księgowanie bieżące") of one vehicle with 50,000 trips and 20,000 costs
// against one SQL query per register summing the same values per month through the SQLite C
// API on the same files, and a 10,000-line printout to a "Bez wycinania" text file.

#include "core/app/app_context.h"
#include "core/app/clock.h"
#include "core/app/data_module.h"
#include "core/app/installation.h"
#include "core/app/locale.h"
#include "core/app/ports.h"
#include "core/app/utils.h"
#include "core/posting/posting.h"
#include "core/print/text_print.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include "bench_dir.h"
#include "median.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace dromak;
using dromak::bench::median;

namespace {

// Trips and costs written for the single vehicle; the printed headline repeats these counts.
constexpr int kTrips = 50000;
constexpr int kCosts = 20000;

// Appends count rows in one transaction committed at the end. Dates are spread over 2019: row i is
// i * 365 / count days after 1 January, so with 50000 rows row 49999 falls on day 364, 31
// December.
void fill(Table& t, int count, bool trips, qint64 gauto)
{
    Transaction tx(t);
    for (int i = 0; i < count; ++i) {
        const QDate day = QDate(2019, 1, 1).addDays(qint64(i) * 365 / count);
        const QString data = day.toString(QStringLiteral("yyyy.MM.dd"));
        t.append();
        t.field(QStringLiteral("GAUTO")).setInt(gauto);
        t.field(QStringLiteral("LP")).setInt(i + 1);
        // MC is taken from the characters after the year: "2019.03.14" gives "03".
        t.field(QStringLiteral("MC")).setAsString(data.mid(5, 2));
        t.field(QStringLiteral("DATA")).setAsString(data);
        t.field(QStringLiteral("OPIS1")).setAsString(trips ? QStringLiteral("Warszawa - Radom") : QStringLiteral("Paliwo"));
        if (trips) {
            // Trip kilometres cycle over 12.5..18.5 with i % 7, at a fixed rate, and the value is
            // stored rounded through Zaokraglij2.
            t.field(QStringLiteral("LKM")).setDouble(12.5 + i % 7);
            t.field(QStringLiteral("STAWKA")).setDouble(0.8358);
            t.field(QStringLiteral("WARTOSC")).setDouble(Zaokraglij2((12.5 + i % 7) * 0.8358));
        } else {
            t.field(QStringLiteral("NUMER")).setAsString(QStringLiteral("FV/%1").arg(i));
            // Cost values cycle over 97 values, from 10 up to 10 + 96 * 1.01 = 106.96.
            t.field(QStringLiteral("WARTOSC")).setDouble(10 + (i % 97) * 1.01);
        }
        t.post();
    }
    tx.commit();
}

// Builds a 2019 working directory with one vehicle and fills TRASA with 50000 trips and KOSZTY
// with 20000 costs for it; the table's first letter tells the two apart.
QString prepare(QTemporaryDir& dir)
{
    const QString path = dir.path() + u'/';
    const qint64 gauto = bench::installWithVehicle(path, QStringLiteral("WA 1"));
    StoreSession s;
    for (const char* name : {"TRASA", "KOSZTY"}) {
        Table t(s, QString::fromLatin1(name));
        t.setFileName(katalog::yearTablePath(path, QStringLiteral("2019"), QString::fromLatin1(name)));
        t.open();
        fill(t, name[0] == 'T' ? kTrips : kCosts, name[0] == 'T', gauto);
    }
    return path;
}

// The same sums by SQL: kilometres and values of the trips, values of the costs, per month.
double sqlSums(const QString& dir)
{
    // Opens each year table read-only through SQLite, groups the vehicle's rows by MC, and adds
    // every row's sums to one total, which main prints as check.
    double check = 0;
    for (const char* name : {"TRASA", "KOSZTY"}) {
        const QString file = katalog::yearTablePath(dir, QStringLiteral("2019"), QString::fromLatin1(name));
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFileInfo(file).absoluteFilePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        // The costs have no kilometres, so their query sums 0 in that column and keeps the same
        // shape as the trips' query.
        const QByteArray sql = QByteArray("SELECT MC, SUM(") + (name[0] == 'T' ? "LKM" : "0") + "), SUM(WARTOSC) FROM " + name +
                               " WHERE GAUTO = 1 GROUP BY MC";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        while (sqlite3_step(st) == SQLITE_ROW) check += sqlite3_column_double(st, 1) + sqlite3_column_double(st, 2);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    return check;
}

} // namespace

int main(int argc, char** argv)
{
    UstawLokalizacje();
    QCoreApplication app(argc, argv);
    // Repetitions from the first argument, at least 1, default 7.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // The fixed date 2019-12-01 makes every posting run see the same current day.
    FixedClock clock(QDate(2019, 12, 1));
    SilentMessagePort messages;
    SilentProgressPort progress;

    QTemporaryDir dir;
    const QString path = prepare(dir);
    // This context lives through the whole run and serves the printout and the final readout of
    // TSUMA.
    AppContext ctx(messages, progress, clock, {}, QCoreApplication::applicationDirPath(), path);
    UstawDzisiaj(ctx.state, clock);
    TDANE& dane = ctx.createDANE();

    std::vector<double> posting, sql, print;
    double check = 0;
    for (int r = 0; r < reps; ++r) {
        // A fresh program each time, so the run reads both registers from the files.
        AppContext fresh(messages, progress, clock, {}, QCoreApplication::applicationDirPath(), path);
        UstawDzisiaj(fresh.state, clock);
        TDANE& d = fresh.createDANE();
        QElapsedTimer t;
        t.start();
        // Only the posting run is timed; creating the fresh context is not.
        ksiegowanie::KBClick(d, ksiegowanie::Rodzaj::Biezace);
        posting.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        // The SQL sums are timed right after, on the same files the posting run has just read.
        check += sqlSums(path);
        sql.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    TDRUK& druk = ctx.DRUK();
    druk.TypWydruku = drBW;
    druk.Pl = drBRAK;
    // The printout goes to wydruk.txt in the temporary directory, whose size is reported at the
    // end.
    druk.PlikWyjsciowy = dir.filePath(QStringLiteral("wydruk.txt"));
    const QString row = QStringLiteral("|Październik     |       123,5 |     12345,5 |      103,22 |    10318,04 |      210,00 |     20999,00 |");
    for (int r = 0; r < reps; ++r) {
        QElapsedTimer t;
        t.start();
        // Bufor is reset before each START, so every repetition begins from the same settings.
        druk.Bufor = false;
        druk.START(QStringLiteral("Wydruk próbny"), false, 10000, 0, true);
        for (int i = 0; i < 10000; ++i) {
            druk.PISZ(row);
            // Postep is called once per line, so progress bookkeeping is part of the measured
            // cost.
            druk.Postep();
        }
        druk.STOP(true);  // without a window the preview stays in the engine
        // The time ends only after DRUKUJ has written the preview's content to the file.
        druk.DRUKUJ(druk.podglad());
        print.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    // TSUMA is refreshed before reading so the figures the posting runs wrote are seen; its last
    // record is the one the output labels December.
    dane.TSUMA.refresh();
    dane.TSUMA.last();
    std::printf("December cumulated: %s km, %s zł trips, %s zł costs\n", qPrintable(dane.TSUMA.field(QStringLiteral("PKMN")).asString()),
                qPrintable(dane.TSUMA.field(QStringLiteral("PWN")).asString()), qPrintable(dane.TSUMA.field(QStringLiteral("KEN")).asString()));
    // A ratio above 1 means the posting run is slower: 300 ms against 60 ms prints 5.00.
    const double p = median(posting), q = median(sql);
    std::printf("posting run, 50000 trips + 20000 costs: median %.1f ms; SQL sums per month: median %.1f ms; ratio %.2f (%d runs, check %.0f)\n",
                p, q, p / q, reps, check);
    // The size is of the file left by the last repetition.
    std::printf("10000-line printout to a \"Bez wycinania\" file: median %.1f ms (%d runs, %lld bytes)\n", median(print), reps,
                qint64(QFileInfo(druk.PlikWyjsciowy).size()));
    return 0;
}
