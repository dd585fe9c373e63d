#pragma once

#include "report/report_layout.h"

#include <QString>

class QPainter;
class QPrinter;

namespace dromak::report {

// Draws one laid-out page on a painter whose origin is the paper's top left corner; the scale
// comes from the painter's device.
void paintPage(QPainter& painter, const Layout& layout, const PageLayout& page);

// Paper A4 in the layout's orientation, painted from the paper's edge (our margins are in the
// layout), and the document's title as the print job's name.
void setUpPrinter(QPrinter& printer, const Layout& layout);

// Paints the pages the printer asks for (all of them, or its from-to range). False when the
// printer could not be started.
bool printLayout(QPrinter& printer, const Layout& layout);

// Writes the document as a PDF file, whole or not at all (a file that was there stays as it
// was). False, with the Polish reason in error, when it cannot be written. Where the file may
// go is the caller's to check (odmowaPlikuWyjsciowego).
[[nodiscard]] bool writePdf(const Layout& layout, const QString& path, QString* error = nullptr);

} // namespace dromak::report
