/*
 * Creates a 2019 working directory and adds one vehicle row to its AUTO table, returning the GAUTO
 * value the table holds after posting.
 */
#include "bench_dir.h"

#include "core/app/installation.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include <cstdio>
#include <cstdlib>

namespace dromak::bench {

qint64 installWithVehicle(const QString& path, const QString& pnr, const QString& naz1)
{
    QString error;
    // A directory that cannot be installed prints the error and exits with 1, so callers never go
    // on with a partial tree.
    if (!installWorkingDirectory(path, QStringLiteral("2019"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    StoreSession s;
    Table vehicles(s, QStringLiteral("AUTO"));
    vehicles.setFileName(katalog::yearTablePath(path, QStringLiteral("2019"), QStringLiteral("AUTO")));
    vehicles.open();
    vehicles.append();
    vehicles.field(QStringLiteral("PNR")).setAsString(pnr);
    if (!naz1.isEmpty()) vehicles.field(QStringLiteral("NAZ1")).setAsString(naz1);
    vehicles.field(QStringLiteral("POJ")).setInt(1600);
    vehicles.post();
    // GAUTO is read after post, so the number the store assigned to the new row is returned.
    return vehicles.field(QStringLiteral("GAUTO")).asInt();
}

} // namespace dromak::bench
