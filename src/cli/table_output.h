#pragma once

#include <QString>
#include <QStringList>

namespace dromak {
class Table;
}

namespace dromak::cli {

// Tables for scripts on standard output: TAB-separated UTF-8 lines, a header line first, the
// fields' own texts with TABs and line breaks taken out.
void printHeader(const QStringList& fields);
void printRecord(Table& table, const QStringList& fields);
// A row of the table's set by its position, without moving the cursor (a vehicle cursor that
// moves drags its registers along).
void printRow(const Table& table, int row, const QStringList& fields);

} // namespace dromak::cli
