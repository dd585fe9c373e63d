/*
 * Writes tables to standard output as TAB-joined UTF-8 lines, passing each value through
 * impexp::doPliku first. printRecord reads the table's current record field by field. printRow
 * reads one view row by position and field index, so the cursor stays where it is.
 */
#include "cli/table_output.h"

#include "core/maintenance/export_import.h"
#include "core/store/table.h"

#include <cstdio>

namespace dromak::cli {

namespace {

void printLine(const QStringList& values)
{
    std::fputs((values.join(u'\t') + u'\n').toUtf8().constData(), stdout);
}

} // namespace

void printHeader(const QStringList& fields)
{
    printLine(fields);
}

void printRecord(Table& table, const QStringList& fields)
{
    QStringList values;
    for (const QString& f : fields) values << impexp::doPliku(table.field(f).asString());
    printLine(values);
}

void printRow(const Table& table, int row, const QStringList& fields)
{
    QStringList values;
    for (const QString& f : fields) {
        const int i = table.fieldIndex(f);
        values << impexp::doPliku(table.textOf(i, table.viewValue(row, i)));
    }
    printLine(values);
}

} // namespace dromak::cli
