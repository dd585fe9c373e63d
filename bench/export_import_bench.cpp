// Times exporting 50,000 trips of one vehicle and importing them into an empty year, as the
// export and import of the program run them. Medians of the given repetitions.

#include "core/app/app_context.h"
#include "core/app/clock.h"
#include "core/app/data_module.h"
#include "core/app/demo_data.h"
#include "core/app/installation.h"
#include "core/app/locale.h"
#include "core/app/month_state.h"
#include "core/app/ports.h"
#include "core/app/utils.h"
#include "core/maintenance/export_import.h"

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

int main(int argc, char** argv)
{
    UstawLokalizacje();
    QCoreApplication app(argc, argv);
    // Repetitions from the first argument, at least 1, default 3.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    FixedClock clock(QDate(2019, 6, 1));
    SilentMessagePort port;
    SilentProgressPort progress;
    std::vector<double> exp, imp;
    // Each repetition creates its own temporary tree, so the import always lands in a freshly
    // installed year and no file from an earlier run is left.
    for (int r = 0; r < reps; ++r) {
        QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/dromak-ie-XXXXXX"));
        const QString from = tmp.path() + QStringLiteral("/z/");
        const QString to = tmp.path() + QStringLiteral("/do/");
        QString error;
        // The source year gets one vehicle with 50000 trips; the target gets one vehicle and no
        // trips. Any failure prints its error and ends the run with 1.
        if (!installWorkingDirectory(from, QStringLiteral("2019"), &error) ||
            !fillDemoData(from, QStringLiteral("2019"), {1, 50000, 0}, &error) ||
            !installWorkingDirectory(to, QStringLiteral("2019"), &error) ||
            !fillDemoData(to, QStringLiteral("2019"), {1, 0, 0}, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const QString file = tmp.path() + QStringLiteral("/trasy.txt");
        {
            // Each context lives only in its own block, so the source's is destroyed before the
            // target's is created.
            AppContext ctx(port, progress, clock, {}, QCoreApplication::applicationDirPath(), from);
            UstawDzisiaj(ctx.state, clock);
            TDANE& dane = ctx.createDANE();
            // Both sides set the same selected month before applying the filter, so the export and
            // the import see the register under the same selection.
            ctx.state.WybranyMiesiac = QStringLiteral("13");
            miesiace::zastosujFiltr(dane);
            QElapsedTimer t;
            t.start();
            // Only the export call is timed; building the context and applying the filter are not.
            impexp::eksportuj(dane.TTRASA, impexp::wiersze(dane.TTRASA, true), file, nullptr);
            exp.push_back(double(t.nsecsElapsed()) / 1e9);
        }
        {
            AppContext ctx(port, progress, clock, {}, QCoreApplication::applicationDirPath(), to);
            UstawDzisiaj(ctx.state, clock);
            TDANE& dane = ctx.createDANE();
            ctx.state.WybranyMiesiac = QStringLiteral("13");
            miesiace::zastosujFiltr(dane);
            QElapsedTimer t;
            t.start();
            // The import time covers building the mappings, reading the file's header into them
            // and importing the lines.
            QList<Mapowanie> rows = impexp::wiersze(dane.TTRASA, false);
            impexp::czytajNaglowek(dane.TTRASA, rows, file, nullptr);
            const impexp::WynikImportu wynik = impexp::importuj(dane.TTRASA, rows, file, port);
            // Added and corrected lines together; any total other than 50000 is reported on
            // stderr, but the run goes on and its time still counts.
            const int n = wynik.dodane + wynik.poprawione;
            imp.push_back(double(t.nsecsElapsed()) / 1e9);
            if (n != 50000) std::fprintf(stderr, "imported %d lines\n", n);
        }
    }
    std::printf("export of 50000 trips: median %.3f s (%d runs)\n", median(exp), reps);
    std::printf("import of 50000 lines: median %.3f s (%d runs)\n", median(imp), reps);
    return 0;
}
