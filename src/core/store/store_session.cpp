/*
 * Keeps one shared connection per table file, keyed by canonical path. It counts the tables using
 * each connection and hands them out through acquire and release, refusing a second open when
 * either side asked for exclusive use. Tables register through attach and detach so that close can
 * shut them all. Creating, deleting and renaming files check this registry first. Transaction
 * holds a shared pointer to its connection, so the connection outlives its last table until the
 * transaction ends, and a rollback refreshes every cursor on that connection.
 */
#include "core/store/store_session.h"

#include "core/store/connection.h"
#include "core/store/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace dromak {

using namespace store_detail;

StoreSession::StoreSession() = default;

StoreSession::~StoreSession()
{
    // The destructor closes every attached table and drops the connections.
    close();
}

bool StoreSession::probe(QString* problem)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES(1); SELECT a FROM t;", nullptr, nullptr,
                          nullptr);
    if (rc != SQLITE_OK && problem)
        *problem = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sqlite3_open_v2");
    // sqlite3_close accepts a null handle, so this runs on every path.
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

void StoreSession::close()
{
    // Closing a master runs its details' rules, which may close or destroy other cursors.
    QList<QPointer<Table>> tables;
    // A QPointer becomes null when its table is destroyed, so tables removed by an earlier close
    // are skipped and not used.
    for (Table* t : std::as_const(m_tables)) tables << t;
    for (const QPointer<Table>& t : std::as_const(tables))
        if (t) t->close();
    // Clearing the map drops the session's share of every connection; a Transaction still sharing
    // one keeps it alive.
    m_connections.clear();
    m_active = false;
}

QString StoreSession::key(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist yet, so such a path keys by its
    // cleaned absolute form: "dane/../A.DB" under "/w" gives "/w/A.DB".
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool StoreSession::isFileOpen(const QString& path) const
{
    return m_connections.contains(key(path));
}

Connection* StoreSession::acquire(const QString& path, bool exclusive)
{
    // Any acquire marks the session active again after a close.
    m_active = true;
    const QString k = key(path);
    auto it = m_connections.find(k);
    if (it != m_connections.end()) {
        // A second open is refused when either the new request or the existing holder is
        // exclusive; otherwise the connection is shared and its use count raised.
        if (exclusive || it->get()->exclusive())
            throw StoreError(engine_code::Locked, QStringLiteral("Tabela %1 jest już otwarta.").arg(path));
        ++it->get()->useCount;
        return it->get();
    }
    auto c = std::make_shared<Connection>(path, exclusive);
    c->useCount = 1;
    m_connections.insert(k, c);
    return c.get();
}

void StoreSession::release(Connection* c)
{
    if (!c) return;
    // The connection leaves the map only when its last user releases it. The map is searched by
    // pointer because the caller has no key.
    if (--c->useCount > 0) return;
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->get() == c) {
            m_connections.erase(it);
            return;
        }
    }
}

std::shared_ptr<Connection> StoreSession::share(Connection* c) const
{
    // Returns the session's own shared pointer, or an empty one for a connection the session does
    // not hold.
    for (const auto& held : m_connections)
        if (held.get() == c) return held;
    return {};
}

namespace {

QString sqlType(FieldType t)
{
    // Floating and Money share REAL; Integer, Logical and AutoInc share INTEGER; Unknown and any
    // other value fall through to BLOB.
    switch (t) {
    case FieldType::Text:
        return QStringLiteral("TEXT");
    case FieldType::Floating:
    case FieldType::Money:
        return QStringLiteral("REAL");
    case FieldType::Integer:
    case FieldType::Logical:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Unknown:
        break;
    }
    return QStringLiteral("BLOB");
}

} // namespace

void StoreSession::createTable(const QString& path, const QString& tableName, const QList<FieldDef>& fields,
                               const QList<IndexDef>& indexes)
{
    // A table without fields is refused before any file is created.
    if (fields.isEmpty())
        throw StoreError(engine_code::WriteFailed, QStringLiteral("Tabela bez pól: %1").arg(path));
    auto c = Connection::create(path);
    try {
        // The schema tables and meta rows are all written in one transaction, so a failure leaves
        // nothing committed.
        c->begin();
        c->exec(QStringLiteral("CREATE TABLE dromak_meta(key TEXT PRIMARY KEY, value)"));
        c->exec(QStringLiteral("CREATE TABLE dromak_fields(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                               "type INTEGER NOT NULL, size INTEGER NOT NULL, required INTEGER NOT NULL)"));
        c->exec(QStringLiteral("CREATE TABLE dromak_indexes(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                               "fields TEXT NOT NULL, options INTEGER NOT NULL)"));
        {
            StmtUse q(c->prepare(QStringLiteral("INSERT INTO dromak_meta(key, value) VALUES(?, ?)")));
            // The meta rows record the table's name, format 1 and an autoinc value of 1.
            const std::pair<QString, Value> meta[] = {{QStringLiteral("table"), tableName},
                                                      {QStringLiteral("format"), qint64(1)},
                                                      {QStringLiteral("autoinc"), qint64(1)}};
            for (const auto& [k, v] : meta) {
                bindValue(q.get(), 1, k);
                bindValue(q.get(), 2, v);
                if (int rc = sqlite3_step(q.get()); rc != SQLITE_DONE) c->fail(rc);
                sqlite3_reset(q.get());
            }
        }
        QStringList columns;
        {
            StmtUse q(c->prepare(QStringLiteral("INSERT INTO dromak_fields VALUES(?, ?, ?, ?, ?)")));
            int pos = 0;
            for (const FieldDef& f : fields) {
                columns << quoteId(f.name) + u' ' + sqlType(f.type);
                // Fields are numbered from 0 in their given order, which is also the order of the
                // data table's columns.
                sqlite3_bind_int(q.get(), 1, pos++);
                bindValue(q.get(), 2, f.name);
                sqlite3_bind_int(q.get(), 3, int(f.type));
                sqlite3_bind_int(q.get(), 4, f.size);
                sqlite3_bind_int(q.get(), 5, f.required ? 1 : 0);
                if (int rc = sqlite3_step(q.get()); rc != SQLITE_DONE) c->fail(rc);
                sqlite3_reset(q.get());
            }
        }
        c->exec(QStringLiteral("CREATE TABLE %1(%2)").arg(quoteId(tableName), columns.join(QStringLiteral(", "))));
        c->commit();
    } catch (...) {
        // The connection is released before the file is removed, so a failed create leaves no file
        // behind.
        c.reset();
        QFile::remove(path);
        throw;
    }
    // The connection is closed before indexes are added, because those go through an exclusive
    // Table that opens the file afresh.
    c.reset();
    // Indexes go through the same code as a later index repair.
    if (indexes.isEmpty()) return;
    // A scratch session gives the exclusive open its own registry, so the open is not checked
    // against the caller's session.
    StoreSession scratch;
    Table t(scratch, tableName);
    t.setFileName(path);
    t.setExclusive(true);
    try {
        t.open();
        for (const IndexDef& ix : indexes) t.addIndex(ix);
        t.close();
    } catch (...) {
        t.close();
        scratch.close();
        QFile::remove(path);
        throw;
    }
}

void StoreSession::deleteTable(const QString& path)
{
    if (isFileOpen(path))
        throw StoreError(engine_code::Locked, QStringLiteral("Tabela %1 jest otwarta.").arg(path));
    const QFileInfo info(path);
    // A missing file is no error; a dangling link is removed like a file.
    if (!info.exists() && !info.isSymLink()) return;
    if (info.isDir() || !QFile::remove(path))
        throw StoreError(engine_code::WriteFailed, QStringLiteral("Nie można usunąć pliku %1").arg(path));
}

void StoreSession::renameTable(const QString& from, const QString& to)
{
    if (isFileOpen(from) || isFileOpen(to))
        throw StoreError(engine_code::Locked, QStringLiteral("Tabela %1 jest otwarta.").arg(from));
    // An existing target is refused rather than overwritten.
    if (QFileInfo::exists(to))
        throw StoreError(engine_code::WriteFailed, QStringLiteral("Plik już istnieje: %1").arg(to));
    // A pending journal is refused because the rename would separate it from its file.
    if (QFileInfo::exists(from + QStringLiteral("-journal")))
        throw StoreError(engine_code::WriteFailed,
                         QStringLiteral("Tabela %1 ma niedokończony zapis; otwórz ją najpierw.").arg(from));
    const QString newName = QFileInfo(to).completeBaseName().toUpper();
    {
        // The exclusive connection is scoped so that it is closed before the file itself is
        // renamed.
        Connection c(from, true);
        QString oldName;
        {
            StmtUse q(c.prepare(QStringLiteral("SELECT value FROM dromak_meta WHERE key='table'")));
            // A file without the table row keeps oldName empty, and then only the file is renamed.
            if (sqlite3_step(q.get()) == SQLITE_ROW) oldName = std::get<QString>(columnValue(q.get(), 0));
        }
        // Renaming a.db to b.db changes the stored name from A to B; when the names already match,
        // the transaction is skipped.
        if (!oldName.isEmpty() && oldName != newName) {
            c.begin();
            c.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteId(oldName), quoteId(newName)));
            StmtUse q(c.prepare(QStringLiteral("UPDATE dromak_meta SET value=? WHERE key='table'")));
            bindValue(q.get(), 1, newName);
            if (int rc = sqlite3_step(q.get()); rc != SQLITE_DONE) c.fail(rc);
            c.commit();
        }
    }
    if (!QFile::rename(from, to))
        throw StoreError(engine_code::WriteFailed, QStringLiteral("Nie można zmienić nazwy %1 na %2").arg(from, to));
}

Transaction::Transaction(Table& table) : m_session(table.session()), m_conn(m_session.share(table.connection()))
{
    // share finds the session's pointer to the table's connection; a closed table has none and is
    // refused with NotOpen.
    if (!m_conn) throw StoreError(engine_code::NotOpen, QStringLiteral("Tabela %1 jest zamknięta.").arg(table.name()));
    m_conn->begin();
}

Transaction::~Transaction()
{
    if (m_done) return;
    try {
        // Rollback errors are swallowed so that the destructor does not throw.
        m_conn->rollback();
    } catch (...) {
    }
    // Cursors on the file may hold rows that no longer exist. Refreshing runs rules, and a
    // rule may open or close cursors: walk a guarded copy of the list.
    QList<QPointer<Table>> tables;
    for (Table* t : m_session.tables()) tables << t;
    for (const QPointer<Table>& t : std::as_const(tables)) {
        // Only cursors on this transaction's connection are refreshed, and an error in one cursor
        // does not stop the rest.
        if (!t || t->connection() != m_conn.get()) continue;
        try {
            t->refreshAfterRollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    // m_done is set only after commit returns, so a failed commit still rolls back in the
    // destructor.
    m_conn->commit();
    m_done = true;
}

} // namespace dromak
