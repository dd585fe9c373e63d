#pragma once

#include <QString>
#include <QStringList>

namespace dromak {

class Table;

// The seat address fields of the company table, in the order the window shows them. Each has a
// residence twin named with "Z" in front (ULICA and ZULICA).
[[nodiscard]] const QStringList& polaAdresuSiedziby();

// The provinces offered by both province boxes; any other text may still be typed.
[[nodiscard]] const QStringList& listaWojewodztw();

// Run when a seat address field has been left: the record goes into editing, the residence
// twin takes the seat value if it is still empty, and the post office fills the district,
// commune and town of both addresses where they are still empty.
void uzupelnijAdres(Table& firma, const QString& poleSiedziby);

} // namespace dromak
