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
// One line of a file, with its number in the file (the first line is 1).
struct Linia {
    int numer = 0;
    QString tekst;
};
// The lines of a file's bytes (see zTekstuPliku for the encoding) without their line ends, which
// may be CR LF, LF or CR; lines holding nothing but blanks and TABs are left out.
QList<Linia> linie(const QByteArray& data);
// The rows of an import, the table prepared as an import needs it: its primary order (entries
// are found by their key) and no range.
QList<Mapowanie> wierszeImportu(Table& table);
// The values of a line: the texts before each TAB (at most 100); what follows the last TAB is
// not a value.
QStringList wartosci(const QString& line);
// A value as it goes into a file: TAB becomes ":", line breaks go.
QString doPliku(QString value);

// Writes the table's records in its current order and selection, numbers in general form so
// that no digit is lost. False with *blad set (a Polish message) when the file cannot be written
// whole; a file that stood there before is then left as it was.
bool eksportuj(Table& table, const QList<Mapowanie>& rows, const QString& file, QString* blad);

// Reads the header of a file into the mapping (a column named as a field is that field's, the
// others keep the row's field); true when every key field has a column to come from.
bool czytajNaglowek(const Table& table, QList<Mapowanie>& rows, const QString& file, QString* blad);

struct OpcjeImportu {
    // Months 1 to this one are posted: no entry of theirs may change and none may come in.
    int zaksiegowanyDo = 0;
    ProgressPort* progress = nullptr;  // line by line
};

struct WynikImportu {
    enum class Stan {
        Wykonany,   // every line is in
        Przerwany,  // stopped at a line the table refused; the lines before it are in
        Odrzucony,  // a line broke a rule of the register; nothing is in
        BladPliku,  // the file could not be read
    };
    Stan stan = Stan::BladPliku;
    int dodane = 0;
    int poprawione = 0;
    bool przemianowany = false;  // the file now carries "z" before its name
    QString nowaNazwa;
};

// Imports the records of a file: each line is found by its key and updated, or inserted; the
// field rules of the table run as the values are set. A line the table refuses stops the import
// there, the lines before it stay in; a line that touches a posted month, holds an amount or
// kilometres out of their bounds or a date that no calendar has, leaves the whole file out. Every
// refusal is shown, naming the line. A completed import renames the file with "z" before its
// name; when that fails the user is warned that the import itself was done.
WynikImportu importuj(Table& table, const QList<Mapowanie>& rows, const QString& file, MessagePort& port,
                      const OpcjeImportu& opcje = {});
// What a completed import did, for the user: "Zaimportowano wierszy: 3 (dodano 1, poprawiono 2)."
QString podsumowanie(const WynikImportu& wynik);

// The directory both file dialogs open in: the first line of "ImpExp.txt" in the data directory.
QString zapamietanyKatalog(const QString& katalogDanych);
// Remembers the directory of the last file used.
bool zapamietajKatalog(const QString& katalogDanych, const QString& ostatniaSciezka);

} // namespace impexp

} // namespace dromak
