// Times archiving and restoring a data directory of five years of 20 vehicles with 5,000 trips
// each, against `cp -r` of the same tree in the same run. Medians of the given repetitions.

#include "core/app/app_context.h"
#include "core/app/clock.h"
#include "core/app/data_module.h"
#include "core/app/demo_data.h"
#include "core/app/installation.h"
#include "core/app/locale.h"
#include "core/app/ports.h"
#include "core/app/utils.h"
#include "core/maintenance/archive.h"

#include "median.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dromak;
using dromak::bench::median;

namespace {

// Always says yes: the restore's question is part of what is measured.
class YesPort final : public MessagePort {
public:
    // Offers Yes when the message has a Yes button and falls back to Ok otherwise, so any
    // confirmation the archive or restore asks for goes on without a person.
    Answer ask(const Message& m) override { return hasButton(m.buttons, Answer::Yes) ? Answer::Yes : Answer::Ok; }
};

// Adds up the sizes of the regular files under dir, descending into subdirectories; directories
// themselves add nothing. The total turns the medians into MB/s.
qint64 treeBytes(const QString& dir)
{
    qint64 total = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) total += QFileInfo(it.next()).size();
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    UstawLokalizacje();
    QCoreApplication app(argc, argv);
    // Repetitions come from the first argument, clamped to at least 1 (a non-numeric argument
    // makes atoi give 0, which becomes 1); the default is 3.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/dromak-arch-XXXXXX"));
    const QString data = tmp.path() + QStringLiteral("/dane/");
    // Five years, 2015 to 2019, each installed and then filled with 20 vehicles of 5000 trips. The
    // first failure prints its error and ends the run with 1.
    for (int y = 2015; y < 2020; ++y) {
        QString error;
        const QString year = QString::number(y);
        if (!installWorkingDirectory(data, year, &error) || !fillDemoData(data, year, {20, 5000, 0}, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    // The size is taken before any archive or restore, so every MB/s figure refers to the tree as
    // generated.
    const double mb = double(treeBytes(data)) / (1024.0 * 1024.0);
    FixedClock clock(QDate(2019, 6, 1));
    YesPort port;
    SilentProgressPort progress;
    AppContext ctx(port, progress, clock, {}, QCoreApplication::applicationDirPath(), data);
    UstawDzisiaj(ctx.state, clock);
    TDANE& dane = ctx.createDANE();
    const QString archive = tmp.path() + QStringLiteral("/archiwum/");
    std::vector<double> arch, rest, cp;
    // The archive directory is removed first, so each Archiwizuj writes into an empty place. Each
    // restore reads the archive just written in the same repetition.
    for (int r = 0; r < reps; ++r) {
        QDir(archive).removeRecursively();
        QElapsedTimer t;
        t.start();
        Archiwizuj(dane, archive);
        arch.push_back(double(t.nsecsElapsed()) / 1e9);
        t.restart();
        Odtwarzaj(dane, archive);
        rest.push_back(double(t.nsecsElapsed()) / 1e9);
        const QString copy = tmp.path() + QStringLiteral("/kopia");
        // The copy is removed first because cp -r into an existing directory puts the tree inside
        // it instead of replacing it.
        QDir(copy).removeRecursively();
        t.restart();
        // QProcess::execute blocks until cp ends, so the time includes starting the process.
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), data, copy});
        cp.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    // The ratios divide by the cp median: an archive of 0.6 s against cp at 0.3 s prints 2.00x.
    const double a = median(arch), r = median(rest), c = median(cp);
    std::printf("data directory: 5 years x 20 vehicles x 5000 trips, %.1f MB\n", mb);
    std::printf("archive:  median %.3f s, %.0f MB/s (%.2fx cp -r)\n", a, mb / a, a / c);
    std::printf("restore:  median %.3f s, %.0f MB/s (%.2fx cp -r)\n", r, mb / r, r / c);
    std::printf("cp -r:    median %.3f s, %.0f MB/s\n", c, mb / c);
    return 0;
}
