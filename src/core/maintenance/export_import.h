#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace dromak {

class MessagePort;
class ProgressPort;
class Table;

// One row of the mapping between the table's fields and the file's columns.
struct Mapowanie {
    QString poleBazy;   // the field's display name
    QString polePliku;  // export: the column written; import: the column read
    QString pole;       // the field read or written
    bool klucz = false; // import: a field of the primary key
};

// Export and import of a register as TAB-separated Windows-1250 text with CR LF, one header
// line of column names, every name and value followed by a TAB.
namespace impexp {

// The rows the window starts from: every field of the table in field order; export names each
// column as its field, import marks the key fields "klucz".
QList<Mapowanie> wiersze(const Table& table, bool eksport);
// The lines of a file's bytes without their line ends: Windows-1250, or UTF-8 when the file says
// so or is valid UTF-8 beyond plain ASCII.
QStringList linie(const QByteArray& data);
// The rows of an import, the table prepared as an import needs it: its primary order (entries
// are found by their key) and no range.
QList<Mapowanie> wierszeImportu(Table& table);
// The values of a line: the texts before each TAB (at most 100); what follows the last TAB is
// not a value.
QStringList wartosci(const QString& line);
// A value as it goes into a file: TAB becomes ":", line breaks go.
QString doPliku(QString value);

// Writes the table's records in its current order and selection. False with *blad set when the
// file cannot be written.
bool eksportuj(Table& table, const QList<Mapowanie>& rows, const QString& file, QString* blad);

// Reads the header of a file into the mapping (a column named as a field is that field's, the
// others keep the row's field); true when every key field has a column to come from.
bool czytajNaglowek(const Table& table, QList<Mapowanie>& rows, const QString& file, QString* blad);

// Imports the records of a file: each line is found by its key and updated, or inserted; the
// field rules of the table run as the values are set. Stops at the first line the table refuses,
// with the message shown. The file is then renamed with "z" before its name. Returns the number
// of lines imported, -1 when the file could not be read. Progress goes line by line to the port
// given.
int importuj(Table& table, const QList<Mapowanie>& rows, const QString& file, MessagePort& port,
             ProgressPort* progress = nullptr);

// The directory both file dialogs open in: the first line of "ImpExp.txt" in the data directory.
QString zapamietanyKatalog(const QString& katalogDanych);
// Remembers the directory of the last file used.
bool zapamietajKatalog(const QString& katalogDanych, const QString& ostatniaSciezka);

} // namespace impexp

} // namespace dromak
