// Times switching the vehicle in the main window: the registers re-read, the month buttons
// recoloured and the window repainted. Run on a working directory prepared with
//   dromak-cli init DIR --przyklad 20 5000 2000
// as: dromak_bench_main_window DIR [switches]

#include "core/app/app_context.h"
#include "core/app/clock.h"
#include "core/app/console_ports.h"
#include "core/app/data_module.h"
#include "core/app/locale.h"
#include "core/app/utils.h"
#include "ui/app/main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    dromak::UstawLokalizacje();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Without a working directory the usage line is printed and the program ends with 2.
    if (args.size() < 2) {
        std::fprintf(stderr, "Użycie: %s KATALOG_ROBOCZY [liczba_zmian]\n", argv[0]);
        return 2;
    }
    // The number of switches comes from the second argument, 40 by default.
    const int switches = args.size() > 2 ? args[2].toInt() : 40;
    dromak::SystemClock clock;
    dromak::ConsoleMessagePort messages;
    dromak::SilentProgressPort progress;
    dromak::AppContext ctx(messages, progress, clock, {}, QCoreApplication::applicationDirPath(), args[1]);
    dromak::UstawDzisiaj(ctx.state, clock);
    dromak::TDANE& dane = ctx.createDANE();
    dromak::ui::TWEXF window(ctx);
    window.resize(1400, 900);
    window.show();
    // One pass of the event loop before timing, so the window's first showing and painting are not
    // counted.
    QApplication::processEvents();

    std::vector<double> ms;
    for (int i = 0; i < switches; ++i) {
        QElapsedTimer t;
        t.start();
        // Even steps move forward and odd steps back, so the run moves between two neighbouring
        // vehicles instead of walking through the table.
        if (i % 2 == 0)
            dane.TAUTO.next();
        else
            dane.TAUTO.prior();
        // repaint paints at once; processEvents then handles whatever the switch queued, so both
        // count in the time.
        window.repaint();
        QApplication::processEvents();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // After sorting, the first, middle and last entries are the minimum, the median (the upper
    // middle one for an even count) and the maximum.
    std::sort(ms.begin(), ms.end());
    std::printf("vehicles %d, trips of the current vehicle %d shown %d, switches %d\n", dane.TAUTO.recordCount(),
                dane.NTRASA.recordCount(), dane.TTRASA.recordCount(), switches);
    std::printf("vehicle switch: min %.1f ms, median %.1f ms, max %.1f ms\n", ms.front(), ms[ms.size() / 2],
                ms.back());
    return 0;
}
