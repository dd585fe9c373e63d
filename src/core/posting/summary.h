#pragma once

#include "core/print/table_printout.h"

#include <QString>

namespace dromak {

class TDANE;

// The monthly summary of the current vehicle, as its window shows and prints it.
namespace zestawienie {

// The summary grid's columns with their widths in pixels, titles and group headers.
[[nodiscard]] QList<PrintedColumn> kolumny();
// "Zestawienie z Ewidencji Pojazdu :" with the vehicle's registration number and owner.
[[nodiscard]] QString tytul(TDANE& dane);
// Prints the summary rows (TSUMA) as a text table through the text engine.
void drukuj(TDANE& dane, PrintedGrid grid);

} // namespace zestawienie

} // namespace dromak
