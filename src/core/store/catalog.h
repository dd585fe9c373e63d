#pragma once

#include "core/store/table.h"
#include "core/store/value.h"

#include <QList>
#include <QString>

namespace dromak {

struct SessionState;

// One table of the program: its name (also the file's base name), fields in order, indexes in
// order, and how its fields are shown.
struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    QList<std::pair<QString, FieldDisplay>> display;

    [[nodiscard]] QString fileName() const { return name + QStringLiteral(".DB"); }
};

namespace katalog {

const TableDef& AUTO();
const TableDef& TRASA();
const TableDef& KOSZTY();
const TableDef& SUMA();
const TableDef& STAWKA();
const TableDef& OPISTRASA();
const TableDef& OPISCEL();
const TableDef& OPISKOSZT();
const TableDef& FIRMA();
// The parameter table, file WEX.DB in the working directory.
const TableDef& PARA();

// The tables of one accounting year, in the order they are opened.
const QList<const TableDef*>& yearTables();
// A table of the catalogue by its name, nullptr when there is none.
const TableDef* byName(const QString& name);

// Shows the table's fields the way the catalogue says (currency, display formats, edit masks).
void applyDisplay(Table& table, const TableDef& def);

// KatalogDanych + year + "/AUTO/": where a year's tables live.
QString yearDirectory(const QString& katalogDanych, const QString& year);
QString yearTablePath(const QString& katalogDanych, const QString& year, const QString& tableName);

} // namespace katalog

} // namespace dromak
