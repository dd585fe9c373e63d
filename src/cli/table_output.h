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

} // namespace dromak::cli
