/*
 * Opens, creates, saves and upgrades the program's table files on top of Table and StoreSession.
 * Opening resolves a path against the session's working directory, reports failures through the
 * MessagePort, offers to lift a read-only attribute, rebuilds a narrow company table and writes a
 * missing structure file. The two upgrades (PrzebudujFirme, UzupelnijPara) read the old records
 * into memory, build and fill a scratch table, close the old table and only then swap the files,
 * reopening the table afterwards. tableOpenError and missingFieldsProblem check a file against the
 * catalogue in a session of their own.
 */
#include "core/store/store_routines.h"

#include "core/app/kill_point.h"
#include "core/app/ports.h"
#include "core/app/session.h"
#include "core/store/batch_move.h"
#include "core/store/catalog.h"
#include "core/store/file_copy.h"
#include "core/store/store_session.h"
#include "core/store/structure_file.h"
#include "core/store/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace dromak {

// Joins by plain concatenation, so workingDir must carry its trailing separator: "/dane/" and
// "FIRMA" give "/dane/FIRMA". Empty and absolute paths come back unchanged, and so does any path
// when no working directory is set.
QString resolvePath(const SessionState& session, const QString& path)
{
    if (path.isEmpty() || !QDir::isRelativePath(path) || session.workingDir.isEmpty()) return path;
    return session.workingDir + path;
}

void WymusEdycje(Table& table)
{
    // Calling edit only when not already editing keeps a record that is being changed from being
    // put into edit a second time.
    if (!table.editing()) table.edit();
}

void ZapiszRekord(Table& table, MessagePort& port)
{
    // A closed table has nothing to post or flush.
    if (!table.isOpen()) return;
    if (table.editing()) {
        try {
            // A failed post is cancelled so the table leaves edit state; the failure ends in the
            // user's message and does not reach the caller.
            table.post();
        } catch (const StoreError&) {
            table.cancel();
            port.show(MessageKind::Error, QStringLiteral("Błąd zapisu"), {}, 1);
        }
    }
    // Runs whether or not anything was posted; an error thrown here is not caught.
    table.flushBuffers();
}

namespace {

bool ownerCanWrite(const QString& file)
{
    // Only the owner's write bit counts; group and other bits are not looked at.
    return QFileInfo(file).permissions() & QFileDevice::WriteOwner;
}

// Gives the owner write permission on every file of the table (its name with any extension).
void clearReadOnly(const QString& dbFile, MessagePort& port)
{
    const QFileInfo info(dbFile);
    const QDir dir = info.absoluteDir();
    const QString base = info.completeBaseName();
    // The pattern lists every file named base with any extension, hidden ones included, so the
    // table's companion files are covered.
    for (const QFileInfo& f : dir.entryInfoList({base + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
        if (f.baseName().compare(base, Qt::CaseInsensitive) != 0) continue;
        QFile file(f.absoluteFilePath());
        // Adds the owner write bit to the existing permissions; the result is checked by reading
        // the permissions back, and each file that still lacks the bit produces its own message.
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        if (!ownerCanWrite(f.absoluteFilePath()))
            port.show(MessageKind::Plain, QStringLiteral("Próba automatycznej zmiany atrybutu niepowiodła się.\n"
                                                         "Proszę atrybuty bazy zmienic ręcznie."));
    }
}

void writeStructureFile(Table& table, const QString& strPath)
{
    QFile out(strPath);
    // NewOnly makes the open fail when the file already exists, so an existing structure file is
    // never overwritten; any failure here is silent.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
    // The definitions come from a cursor of their own, as the repair will read them.
    Table second(table.session(), table.name() + QStringLiteral("_STR"));
    second.setFileName(table.fileName());
    try {
        // If the table cannot be opened a second time, no structure text is written.
        second.open();
    } catch (const StoreError&) {
        out.close();
        return;
    }
    // The text is built from the field and index definitions that the second cursor reads from the
    // file.
    out.write(structureFileText(second.fieldDefs(), second.indexDefs()));
    out.close();
    second.close();
}

// Appends the records (texts in the order of fields) to the new table at path in one
// transaction and checks that all of them are there.
void fillTable(StoreSession& session, const QString& path, const QList<FieldDef>& fields,
               const QList<QStringList>& records)
{
    Table fresh(session, QFileInfo(path).completeBaseName().toUpper());
    fresh.setFileName(path);
    fresh.open();
    {
        // An exception from append or post leaves the transaction uncommitted, so its destructor
        // rolls back and the exception reaches the caller.
        Transaction tx(fresh);
        for (const QStringList& rec : records) {
            fresh.append();
            for (int i = 0; i < fields.size(); ++i) {
                try {
                    // Texts pair with fields by position, so each record must hold at least as
                    // many texts as there are fields.
                    fresh.field(fields[i].name).setAsString(rec[i]);
                } catch (const StoreError&) {
                    // A value the new field cannot take stays empty.
                }
            }
            fresh.post();
        }
        tx.commit();
    }
    // Refreshing rereads the file so the count reflects what was committed; for example, 3 records
    // posted but 2 counted raises WriteFailed naming path, 2 and 3.
    fresh.refresh();
    if (fresh.recordCount() != records.size())
        throw StoreError(engine_code::WriteFailed, QStringLiteral("Nowa tabela %1 ma %2 rekordów zamiast %3.")
                                                       .arg(path)
                                                       .arg(fresh.recordCount())
                                                       .arg(records.size()));
    fresh.close();
}

// Puts the closed table file from in the place of the closed table file to.
void replaceTableFile(const StoreSession& session, const QString& from, const QString& to)
{
    // A file open in this session has a live connection on it, so the swap is refused with Locked.
    if (session.isFileOpen(from) || session.isFileOpen(to))
        throw StoreError(engine_code::Locked, QStringLiteral("Tabela %1 jest otwarta.").arg(to));
    // A journal beside either file belongs to that file's unfinished write; SQLite would
    // apply it to whatever file carries the name afterwards.
    for (const QString& f : {from, to}) {
        if (QFileInfo::exists(f + QStringLiteral("-journal")))
            throw StoreError(engine_code::WriteFailed,
                             QStringLiteral("Tabela %1 ma niedokończony zapis (plik %1-journal).").arg(f));
    }
    QString why;
    // replaceFile reports its reason through why, which becomes the message of the raised error.
    if (!replaceFile(from, to, &why)) throw StoreError(engine_code::WriteFailed, why);
}

} // namespace

bool OtworzTabele(Table& table, const QString& path, const QString& opis, SessionState& session, MessagePort& port,
                  QString* problem)
{
    const QString full = resolvePath(session, path);
    // Registration comes before the open, so a path with a description is added to RejestrTabel
    // even when the open fails.
    if (!opis.isEmpty()) session.RejestrTabel.append(full);

    // Closing first lets a table object that is already open on another file be reused.
    table.close();
    // ".DB" is always appended, so path is given without an extension.
    table.setFileName(full + QStringLiteral(".DB"));
    try {
        table.open();
    } catch (const StoreError& e) {
        // The engine's reason is handed back even when no description is given and nothing is
        // shown.
        if (problem) *problem = e.message();
        if (!opis.isEmpty())
            port.show(MessageKind::Plain, QStringLiteral("Błąd otwarcia bazy : ") + opis + u'\n' +
                                              QStringLiteral("Baza : ") + path + QStringLiteral(".DB") + u'\n' +
                                              QStringLiteral("Użyj polecenia Narzędzia/Naprawa indeksów.") + u'\n' +
                                              QStringLiteral("Jeżeli bład się powtórzy odtwórz dane z ARCHIWUM"));
        return false;
    }

    // Checked on the opened file. With the owner write bit missing, the user is asked whether to
    // change the attribute; on No the table stays open as it is.
    if (!ownerCanWrite(table.fileName())) {
        const Answer a = port.ask(Message{MessageKind::Warning,
                                          QStringLiteral("Uwaga baza: ") + table.fileName() + u'\n' +
                                              QStringLiteral("jest w trybie Tylko Do Odczytu") + u'\n' +
                                              QStringLiteral("Czy zmienić automatycznie atrybut Bazy?"),
                                          {}, Answer::Yes | Answer::No, 0});
        if (a == Answer::Yes) {
            // The table is closed while the permissions of its files change. A failed reopen
            // returns false and leaves it closed, with no message and no problem text.
            table.close();
            clearReadOnly(table.fileName(), port);
            try {
                table.open();
            } catch (const StoreError&) {
                return false;
            }
        }
    }

    // Only a path ending in FIRMA, compared case-sensitively, is checked for a rebuild.
    // PrzebudujFirme shows its own failure message, so anything it throws is dropped here.
    if (full.endsWith(QStringLiteral("FIRMA"))) {
        try {
            PrzebudujFirme(table, port);
        } catch (const StoreError&) {
        }
    }

    // Structure files are written only for tables with a description, and only when none exists
    // yet; a failure to write one does not fail the open.
    if (opis.isEmpty()) return true;
    const QString strPath = full + QStringLiteral(".STR");
    if (QFileInfo::exists(strPath)) return true;
    writeStructureFile(table, strPath);
    return true;
}

bool UtworzTabele(Table& source, const QString& target, bool kopiujRekordy, const QString& poleDoCzyszczenia,
                  MessagePort& port)
{
    const QFileInfo info(target);
    // A dangling symbolic link does not exist but is still a link, so it is refused too, like any
    // existing file.
    if (info.exists() || info.isSymLink()) return false;

    QList<FieldDef> fields = source.fieldDefs();
    // Required flags are dropped so that copied records with empty values, and the fields emptied
    // below, can be posted.
    for (FieldDef& f : fields) f.required = false;
    StoreSession& session = source.session();
    try {
        session.createTable(target, info.completeBaseName().toUpper(), fields, source.indexDefs());
    } catch (const StoreError& e) {
        port.show(MessageKind::Plain, QStringLiteral("Nie mozna utworzyć tabeli") + u'\n' + target + u'\n' + e.message(),
                  QStringLiteral("Błąd"));
        return false;
    }
    killPoint("utworz-tabele");

    // The source's filter, index and master link are saved here so they can be put back after the
    // full copy.
    const bool wasFiltered = source.filtered();
    const QString indexName = source.indexName();
    Table* master = source.master();
    const auto link = source.masterLink();

    Table dest(session, info.completeBaseName().toUpper());
    dest.setFileName(target);
    if (kopiujRekordy) {
        try {
            // Filter, range, index and master are lifted so that batchAppendUpdate sees every
            // record of the source.
            source.setFiltered(false);
            source.cancelRange();
            source.setIndexName(QString());
            if (master) source.clearMaster();
            dest.open();
            batchAppendUpdate(source, dest);
        } catch (const StoreError& e) {
            // A table without the records it should hold is no table to keep.
            dest.close();
            // The partly filled file is removed, so the caller gets either a complete copy or no
            // table at all.
            removeScratchTable(target);
            port.show(MessageKind::Plain,
                      QStringLiteral("Nie mozna utworzyć tabeli") + u'\n' + target + u'\n' + e.message(),
                      QStringLiteral("Błąd"));
            return false;
        }
        // At most the first 300 names are used. Names are trimmed, and those that are not fields
        // of the new table are skipped: "NIP; X" empties NIP only.
        const QStringList names = poleDoCzyszczenia.split(u';').mid(0, 300);
        QList<int> toEmpty;
        for (const QString& n : names)
            if (const int i = dest.fieldIndex(n.trimmed()); i >= 0) toEmpty << i;
        // Emptying runs only when records were copied and at least one name matched; all records
        // change in one transaction, which rolls back on error.
        if (!toEmpty.isEmpty()) {
            try {
                Transaction tx(dest);
                dest.disableControls();
                for (dest.first(); !dest.eof(); dest.next()) {
                    dest.edit();
                    for (int i : std::as_const(toEmpty)) dest.field(i).clear();
                    dest.post();
                }
                dest.enableControls();
                tx.commit();
            } catch (const StoreError&) {
                dest.close();
                return false;
            }
        }
    }

    try {
        // Both the copying and the non-copying paths reach this restore; errors while restoring
        // are ignored.
        source.setFiltered(wasFiltered);
        source.setIndexName(indexName);
        // The master is set again only when the source had one and has none now.
        if (master && !source.master()) source.setMaster(master, link.first, link.second);
    } catch (const StoreError&) {
    }
    dest.close();
    return true;
}

void PrzebudujFirme(Table& firma, MessagePort& port)
{
    const TableDef& def = katalog::FIRMA();
    // A table with at least as many fields as the catalogue's FIRMA is taken as current and left
    // alone.
    if (firma.fieldCount() >= def.fields.size()) return;

    // Reads a field of the current record by name, giving an empty string when the old table lacks
    // that field.
    auto old = [&](const char* name) -> QString {
        const int i = firma.fieldIndex(QString::fromLatin1(name));
        return i < 0 ? QString() : firma.field(i).asString();
    };
    QList<QStringList> records;
    // All records are read into memory before anything is written, because the old table is closed
    // before the swap.
    for (firma.first(); !firma.eof(); firma.next()) {
        QStringList rec;
        for (const FieldDef& f : def.fields) {
            const QString n = f.name;
            QString v;
            // In the new layout the second and third bank, address and number fields start empty,
            // whatever the old table held under those names.
            if (n == u"BANK2" || n == u"BANK3" || n == u"ADRES2" || n == u"ADRES3" || n == u"NUM2" || n == u"NUM3") {
                v.clear();
            } else if (n == u"ADRES1") {
                v = old("ZAPAS1");
            } else if (n == u"NUM1") {
                const QString num2 = old("NUM2");
                // Joins the old NUM1, the old NUM2 cut into two pieces of 4 characters, and NUM3:
                // NUM1 "12", NUM2 "34567890" and NUM3 "1" give "12 3456 7890 1".
                v = old("NUM1") + u' ' + num2.left(4) + u' ' + num2.mid(4, 4) + u' ' + old("NUM3");
            } else if (n == u"URZAD") {
                // The old ARCHDATA value is preferred, and ZAPAS2 is used only when it is empty;
                // KAPITAL below follows the same rule with ARCHDNI and ZAPAS3.
                v = old("ARCHDATA").isEmpty() ? old("ZAPAS2") : old("ARCHDATA");
            } else if (n == u"KAPITAL") {
                v = old("ARCHDNI").isEmpty() ? old("ZAPAS3") : old("ARCHDNI");
            } else {
                // Any other field keeps the old value of the same name, or stays empty when the
                // old table lacks it.
                v = firma.fieldIndex(n) < 0 ? QString() : firma.field(n).asString();
            }
            rec << v;
        }
        records << rec;
    }

    const QString dbFile = firma.fileName();
    // The scratch file sits beside the table with ".nowy" appended; any leftover from an earlier
    // run is removed before the create.
    const QString temp = dbFile + QStringLiteral(".nowy");
    StoreSession& session = firma.session();
    // The new table is built and checked beside the old one and only then put in its place:
    // a crash at any moment leaves the old table or the complete new one.
    removeScratchTable(temp);
    try {
        session.createTable(temp, def.name, def.fields, def.indexes);
        killPoint("firma-nowa-utworzona");
        fillTable(session, temp, def.fields, records);
        killPoint("firma-nowa-wypelniona");
        // The table is closed only after the new file is complete and counted, because
        // replaceTableFile refuses files that are still open.
        firma.close();
        // The structure file describes the old fields; a new one is written at the next open.
        QFile::remove(dbFile.left(dbFile.size() - 3) + QStringLiteral(".STR"));
        replaceTableFile(session, temp, dbFile);
    } catch (const StoreError& e) {
        // On any failure the scratch file is removed and the old file stays in place; firma may
        // already be closed here, and the reopen below covers that case.
        removeScratchTable(temp);
        port.show(MessageKind::Error, QStringLiteral("Nie można przebudować tabeli firmy %1 do nowej budowy:\n%2\n"
                                                     "Tabela pozostała bez zmian.")
                                          .arg(dbFile, e.message()));
    }
    killPoint("firma-zamieniona");
    try {
        // The table is reopened in every case and positioned on its first record; when the reopen
        // fails, it stays closed without a message.
        firma.open();
    } catch (const StoreError&) {
        return;
    }
    firma.first();
}

void UzupelnijPara(Table& para, const SessionState& session, MessagePort& port)
{
    // A table that already has L5 is taken as upgraded.
    if (para.hasField(QStringLiteral("L5"))) return;

    QList<FieldDef> fields = para.fieldDefs();
    // Required flags are cleared, as in UtworzTabele, so the copied record can be posted with
    // empty values.
    for (FieldDef& f : fields) f.required = false;
    const FieldDef added[] = {{QStringLiteral("L4"), FieldType::Integer, 0, false},
                              {QStringLiteral("L5"), FieldType::Integer, 0, false},
                              {QStringLiteral("ADATA"), FieldType::Text, 10, false},
                              {QStringLiteral("ACYKL"), FieldType::Integer, 0, false}};
    for (const FieldDef& f : added) {
        // Names are compared ignoring case, so a field the table already has, in any case, is not
        // added a second time.
        const bool clash = std::any_of(fields.begin(), fields.end(), [&](const FieldDef& e) {
            return e.name.compare(f.name, Qt::CaseInsensitive) == 0;
        });
        if (!clash) fields << f;
    }

    // TEMP.DB is resolved against the working directory, so the scratch file is placed there and
    // not beside the table.
    const QString tempPath = resolvePath(session, QStringLiteral("TEMP.DB"));
    const QString paraFile = para.fileName();
    StoreSession& store = para.session();

    // The new record: the current one's values, the added fields set as a new version sets them.
    const std::pair<const char*, QString> newValues[] = {{"ADATA", session.Dzisiaj.left(8) + QStringLiteral("00")},
                                                         {"ACYKL", QStringLiteral("0")},
                                                         {"L4", QStringLiteral("0")},
                                                         {"L5", QStringLiteral("0")}};
    // Only the current record is carried over, so the rebuilt table holds exactly one record.
    QStringList record;
    for (const FieldDef& f : std::as_const(fields)) {
        QString v;
        try {
            if (const int i = para.fieldIndex(f.name); i >= 0) v = para.field(i).asString();
        } catch (const StoreError&) {
            // No current record: the copy gets the added fields only.
        }
        // ADATA gets the first eight characters of Dzisiaj followed by "00", and ACYKL, L4 and L5
        // get "0". These values override any value of the same name in the old record.
        for (const auto& [name, value] : newValues)
            if (f.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) v = value;
        record << v;
    }

    // Built and checked as TEMP.DB, then put in the place of the old file in one step.
    removeScratchTable(tempPath);
    try {
        // The table inside the file is named after the parameter file's base name in upper case,
        // not after TEMP.
        store.createTable(tempPath, QFileInfo(paraFile).completeBaseName().toUpper(), fields, para.indexDefs());
        killPoint("para-nowa-utworzona");
        fillTable(store, tempPath, fields, {record});
        killPoint("para-nowa-wypelniona");
        // Closed only once the new file is filled and counted, because the swap refuses open
        // files.
        para.close();
        replaceTableFile(store, tempPath, paraFile);
    } catch (const StoreError& e) {
        removeScratchTable(tempPath);
        port.show(MessageKind::Error, QStringLiteral("Nie można uzupełnić tabeli parametrów %1 o nowe pola:\n%2\n"
                                                     "Tabela pozostała bez zmian.")
                                          .arg(paraFile, e.message()));
    }
    killPoint("para-zamieniona");
    try {
        // Reopened after success and failure alike; a failed reopen silently leaves the table
        // closed.
        para.open();
    } catch (const StoreError&) {
    }
}

QString missingFieldsProblem(const Table& table, const QString& tableName)
{
    // A name the catalogue does not know yields no problem.
    const TableDef* def = katalog::byName(tableName);
    if (!def) return {};
    // Reserve fields are never read or written; a table of an older version may lack them.
    static const QRegularExpression reserve(QStringLiteral("^([LAB][0-9]|STAWKA[3-5]|ZAPAS[2-4]|ZL[12])$"));
    QStringList missing;
    for (const FieldDef& f : def->fields)
        if (table.fieldIndex(f.name) < 0 && !reserve.match(f.name).hasMatch()) missing << f.name;
    if (missing.isEmpty()) return {};
    if (missing.size() == 1)
        return QStringLiteral("Tabela %1 (%2) nie ma pola %3, którego potrzebuje program; ma starszą budowę.")
            .arg(def->name, table.fileName(), missing.first());
    return QStringLiteral("Tabela %1 (%2) nie ma pól %3, których potrzebuje program; ma starszą budowę.")
        .arg(def->name, table.fileName(), missing.join(QStringLiteral(", ")));
}

std::optional<StoreError> tableOpenError(const QString& dbFile)
{
    // A session of its own keeps this check apart from the program's session; the table and its
    // connection go away when the function returns.
    StoreSession scratch;
    Table t(scratch, QFileInfo(dbFile).completeBaseName().toUpper());
    t.setFileName(dbFile);
    try {
        t.open();
    } catch (const StoreError& e) {
        // The engine's own error from the open is returned unchanged.
        return e;
    }
    // The catalogue entry is looked up by the table's name, which is the upper-cased base name of
    // the file: "firma.db" gives FIRMA.
    const QString missing = missingFieldsProblem(t, t.name());
    if (missing.isEmpty()) return std::nullopt;
    return StoreError(engine_code::UnknownField, missing);
}

} // namespace dromak
