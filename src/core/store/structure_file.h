#pragma once

#include "core/store/value.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace dromak {

// The structure description file (".STR") of a table: its field and index definitions as text
// lines in Windows-1250 with CR LF, read back by the index repair.
[[nodiscard]] QByteArray structureFileText(const QList<FieldDef>& fields, const QList<IndexDef>& indexes);

// The index lines of a structure file: names with spaces removed, field lists as written.
[[nodiscard]] QList<IndexDef> readStructureIndexes(const QByteArray& text);

} // namespace dromak
