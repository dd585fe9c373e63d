// Times the printed trip register of one month with 2,000 trips written to a PDF file, as the
// command line and the preview's "Zapisz PDF" produce it: reading the entries, laying out the
// pages, painting them, storing the last page number. Each part is also timed on its own.

#include "core/app/installation.h"
#include "core/app/ports.h"
#include "core/app/session.h"
#include "core/app/utils.h"
#include "core/print/register_listing.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "report/register_printout.h"
#include "report/register_reports.h"
#include "report/report_painter.h"

#include "bench_dir.h"
#include "median.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace dromak;
using dromak::bench::median;

namespace {

// The number of trips written into March; kRuns fixes the repetitions, with no argument read.
constexpr int kTrips = 2000;
constexpr int kRuns = 7;

qint64 prepare(const QString& path)
{
    const qint64 gauto = bench::installWithVehicle(path, QStringLiteral("WA 12345"), QStringLiteral("Jan Kowalski"));
    StoreSession s;

    Table suma(s, QStringLiteral("SUMA"));
    suma.setFileName(katalog::yearTablePath(path, QStringLiteral("2019"), QStringLiteral("SUMA")));
    suma.open();
    for (int m = 1; m <= 12; ++m) {
        suma.append();
        suma.field(QStringLiteral("GAUTO")).setInt(gauto);
        suma.field(QStringLiteral("MC")).setAsString(FormatujMaske(QStringLiteral("99"), m));
        suma.field(QStringLiteral("PKMN")).setDouble(1234.5 * m);
        suma.field(QStringLiteral("PWN")).setDouble(1031.8 * m);
        suma.field(QStringLiteral("ILSTR")).setInt(40 * m);
        suma.post();
    }

    const QStringList routes{QStringLiteral("Warszawa - Radom"), QStringLiteral("Radom - Kielce - Kraków"),
                             QStringLiteral("Siedziba firmy - Urząd Skarbowy"),
                             QStringLiteral("Łódź - Piotrków")};
    const QStringList aims{QStringLiteral("Spotkanie z klientem"), QStringLiteral("Zakup materiałów"),
                           QStringLiteral("Serwis u kontrahenta")};
    Table t(s, QStringLiteral("TRASA"));
    t.setFileName(katalog::yearTablePath(path, QStringLiteral("2019"), QStringLiteral("TRASA")));
    t.open();
    Transaction tx(t);
    for (int i = 0; i < kTrips; ++i) {
        // Kilometres cycle over 10..299: i 1 gives 47, i 8 gives 10 + 296 % 290 = 16.
        const double km = 10 + (i * 37) % 290;
        t.append();
        t.field(QStringLiteral("GAUTO")).setInt(gauto);
        t.field(QStringLiteral("LP")).setInt(i + 1);
        t.field(QStringLiteral("MC")).setAsString(QStringLiteral("03"));
        t.field(QStringLiteral("DATA"))
            .setAsString(QStringLiteral("2019.03.%1").arg(1 + i * 31 / kTrips, 2, 10, QChar(u'0')));
        t.field(QStringLiteral("OPIS1")).setAsString(routes[i % routes.size()]);
        // OPIS2 on every third trip and UWAGI1 on every fifth, so the entries differ in height as
        // they are laid out.
        if (i % 3 == 0) t.field(QStringLiteral("OPIS2")).setAsString(routes[(i + 1) % routes.size()]);
        t.field(QStringLiteral("CEL1")).setAsString(aims[i % aims.size()]);
        if (i % 5 == 0) t.field(QStringLiteral("UWAGI1")).setAsString(QStringLiteral("objazd"));
        t.field(QStringLiteral("LKM")).setDouble(km);
        t.field(QStringLiteral("STAWKA")).setDouble(0.8358);
        t.field(QStringLiteral("WARTOSC")).setDouble(Zaokraglij2(km * 0.8358));
        t.post();
    }
    tx.commit();
    return gauto;
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is set, so the benchmark runs without a display while
    // QGuiApplication still allows painting.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.path() + u'/';
    const qint64 gauto = prepare(path);
    // A session pointed at the temporary directory and year 2019 is all the printout needs here;
    // no AppContext is created.
    SessionState s;
    s.KatalogDanych = path;
    s.BiezacyRok = QStringLiteral("2019");
    s.workingDir = path;
    SilentMessagePort port;
    const QString pdf = path + QStringLiteral("ewidencja.pdf");

    std::vector<double> whole, read, layout, paint;
    int pages = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const report::WynikWydruku w =
            report::DrukujRejestrDoPdf(s, port, RodzajRejestru::Ewidencja, gauto, QStringLiteral("03"), pdf,
                                       QStringLiteral("Dromak"), QDate(2019, 4, 1));
        whole.push_back(double(t.nsecsElapsed()) / 1e9);
        // A failed printout or fewer than 200 pages ends the run with 1 and the reported error.
        if (!w.ok || w.strony < 200) {
            std::fprintf(stderr, "printout failed: %s\n", qPrintable(w.blad));
            return 1;
        }
        pages = w.strony;

        // The same work in its parts.
        t.restart();
        // The parts repeat the whole printout's steps one by one: gathering the register data for
        // month 03, laying it out, writing the PDF over the same file.
        TabeleRejestru tabele(s, RodzajRejestru::Ewidencja, gauto, QStringLiteral("03"));
        // A copy of the session with month 03 selected, so the shared session stays as it was for
        // the next run.
        SessionState month = s;
        month.WybranyMiesiac = QStringLiteral("03");
        const auto dane =
            ZbierzDaneRejestru(RodzajRejestru::Ewidencja, month, tabele.pojazdy(), tabele.rejestr(),
                               tabele.para(), QStringLiteral("Dromak"), QDate(2019, 4, 1));
        read.push_back(double(t.nsecsElapsed()) / 1e9);
        t.restart();
        RegisterListing listing(RodzajRejestru::Ewidencja);
        const report::Layout l = report::UlozRejestr(*dane, listing);
        layout.push_back(double(t.nsecsElapsed()) / 1e9);
        t.restart();
        // A failed write ends the run with 1 without a message.
        if (!report::writePdf(l, pdf)) return 1;
        paint.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    const double m = median(whole);
    std::printf("trip register, %d trips, %d pages, PDF %.1f MB, median of %d runs\n", kTrips, pages,
                double(QFileInfo(pdf).size()) / 1e6, kRuns);
    // Pages per second divide the page count by the median: 250 pages in 0.5 s print 500.
    std::printf("  whole printout: %.3f s (%.0f pages/s)\n", m, pages / m);
    std::printf("  read entries:   %.3f s\n", median(read));
    std::printf("  layout:         %.3f s\n", median(layout));
    std::printf("  paint PDF:      %.3f s\n", median(paint));
    return 0;
}
