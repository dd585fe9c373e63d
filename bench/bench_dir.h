#pragma once

#include <QString>

namespace dromak::bench {

// Installs a working directory for 2019 at path with one vehicle of 1600 cm3 and returns the
// vehicle's number; a directory that cannot be installed ends the run.
qint64 installWithVehicle(const QString& path, const QString& pnr, const QString& naz1 = {});

} // namespace dromak::bench
