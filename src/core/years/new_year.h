#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace dromak {

class MessagePort;
class StoreSession;
class Table;

// What a new year receives of each table: its path inside the year directory (upper case, the
// directory and the file name), whether its records are carried over, and the fields emptied in
// them (";"-separated).
struct WierszNowegoRoku {
    QString sciezka;
    bool kopiujRekordy;
    QString polaDoCzyszczenia;
};

// The rows of the program: vehicles, rates and dictionaries go with their records; the
// registers and the summary start empty.
const QList<WierszNowegoRoku>& tabelaNowegoRoku();
// The row for a table file (its full path): the last row whose path ends the upper-cased path;
// nullptr when none does (then everything is copied).
const WierszNowegoRoku* wierszDla(const QString& sciezkaPliku);

// Opens a new year directory from a source year: reproduces the directory tree, creates every
// table anew with the source's structure and carries over the records the table above says.
class OtwarcieRoku {
public:
    using Log = std::function<void(const QString&)>;
    OtwarcieRoku(StoreSession& session, MessagePort& port, Log log);

    // START: the data directory, the year to open and the year it is made from; the new year is
    // added to the end of listaLat. False when the user stopped it at the question about an
    // existing or impossible directory.
    bool otworz(QString katalog, const QString& nowyRok, const QString& zRoku, QStringList& listaLat);
    // Copies the tree skad into dokad, as the year opening does. Each table is built beside its
    // place and moved into it only when complete, so a cut run leaves whole tables or none; a
    // later run creates what is missing and rebuilds what an earlier cut left incomplete.
    void Kopiuj(const QString& skad, const QString& dokad);

private:
    bool utworz(Table& ts, const QString& to, bool copiesRecords, const QString& fieldsToClear);

    StoreSession& m_session;
    MessagePort& m_port;
    Log m_log;
};

} // namespace dromak
