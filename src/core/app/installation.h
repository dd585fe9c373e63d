#pragma once

#include <QString>

namespace dromak {

// Prepares a working directory the program can start in: the parameter table, the company
// table with one record whose data directory is this directory, and the year's directory with
// all its tables, the rate table holding the official per-kilometre rates. Only what is missing
// is created; nothing that exists is overwritten. False with a Polish explanation in *error
// when the directory cannot be prepared.
[[nodiscard]] bool installWorkingDirectory(const QString& directory, const QString& year, QString* error = nullptr);

// Creates the tables of one accounting year in KatalogDanych + year + "/AUTO/" (the ones
// missing there), the rate table with the official rates.
[[nodiscard]] bool createYearTables(const QString& katalogDanych, const QString& year, QString* error = nullptr);

} // namespace dromak
