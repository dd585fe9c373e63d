#pragma once

#include <QString>

#include <functional>

namespace dromak {

class TDANE;

// Rebuilds the indexes of the registered tables from their structure files: the companion files
// of each table go (never the table, its memo, its structure file or a rollback journal), the
// table is opened alone, checked, its indexes dropped and created again in the order the
// structure file lists them. Every table is closed meanwhile and opened again afterwards.
// The log gets one line per step, ending with "KONIEC". False when the user said no.
bool NaprawaIndeksow(TDANE& dane, const std::function<void(const QString&)>& log,
                     const std::function<void(const QString&)>& replaceLastLine);

// Whether a file beside a table stays during the repair: the data, memo and structure files, a
// program sharing the name, and SQLite's journals.
[[nodiscard]] bool zostajePrzyNaprawie(const QString& fileName);

} // namespace dromak
