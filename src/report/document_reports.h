#pragma once

#include "core/print/documents.h"
#include "report/report.h"
#include "report/report_layout.h"

#include <QStringList>

#include <memory>

namespace dromak::report {

// The three fixed documents, each one title band that fills a page. Typed and read texts are
// labels of their own name ("e1".."e13" on the fill-in documents, the field names on the title
// page), each in a box of its own: what is too long is cut at the box's edge, never over the
// text beside it. The raised "3" after "cm" is a label named "potega", standing in the gap its
// line leaves for it.

// The title page of the register, A4 landscape, with the vehicle's data and the margins it
// carries.
[[nodiscard]] std::unique_ptr<Report> TWexd5(const DaneStronyTytulowej& dane);
// The employee's monthly declaration, A4 portrait; fields e1 to e9 empty.
[[nodiscard]] std::unique_ptr<Report> TWexd1();
// The contract between employer and employee, A4 portrait; fields e1 to e13 empty.
[[nodiscard]] std::unique_ptr<Report> TWexD2();
// The fill-in document of that kind (TWexd1 or TWexD2).
[[nodiscard]] std::unique_ptr<Report> FormularzDokumentu(Dokument d);

// Field eN := texts[N-1], unchanged (no trimming); fields past the list keep their text.
void WpiszTeksty(Report& report, const QStringList& texts);

// The title page laid out.
[[nodiscard]] Layout UlozStroneTytulowa(const DaneStronyTytulowej& dane);

// The width of a text in the font, in millimetres, as it is painted.
[[nodiscard]] double szerokoscTekstu(const QString& text, const FontSpec& font);
// Whether the text fits its item's box in one line.
[[nodiscard]] bool miesciSie(const Item& item, const QString& text);

} // namespace dromak::report
