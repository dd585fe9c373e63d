/*
 * Wraps one SQLite connection to a table file: opening checks that the file exists and holds the
 * engine's metadata table before any setting can write to it, then `configure()` fixes the
 * journal, sync and locking modes. Statements are prepared once and cached by their SQL text for
 * the connection's life. Transactions nest as a depth counter, where the outer level is a real
 * transaction and inner levels are savepoints. Every write first checks that SQLite has not
 * silently rolled the transaction back. The auto-increment counter is read lazily into
 * `m_autoInc`, and is written back to `dromak_meta` only at the outermost commit.
 */
#include "core/store/connection.h"

#include <QFileInfo>

namespace dromak::store_detail {

namespace {

QString sqliteText(sqlite3* db)
{
    // A null handle means `sqlite3_open_v2` could not even allocate the connection, so there is no
    // handle to ask for a message.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("brak pamięci");
}

int engineCodeFor(int rc)
{
    // Extended result codes carry the primary code in the low byte, e.g. SQLITE_CONSTRAINT_UNIQUE
    // (2067) & 0xff gives SQLITE_CONSTRAINT (19). The full `rc` is still compared below to tell
    // key violations from other constraints.
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        return (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
                   ? engine_code::KeyViolation
                   : engine_code::WriteFailed;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return engine_code::Locked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return engine_code::ReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return engine_code::Corrupt;
    case SQLITE_CANTOPEN:
        return engine_code::OpenFailed;
    default:
        return engine_code::General;
    }
}

} // namespace

QString quoteId(const QString& name)
{
    QString q = name;
    // Example: `a"b` becomes `"a""b"`, so any name can be used as an identifier.
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

void bindValue(sqlite3_stmt* s, int index, const Value& v)
{
    if (const auto* i = std::get_if<qint64>(&v)) {
        sqlite3_bind_int64(s, index, *i);
    } else if (const auto* d = std::get_if<double>(&v)) {
        sqlite3_bind_double(s, index, *d);
    } else if (const auto* t = std::get_if<QString>(&v)) {
        const QByteArray u = t->toUtf8();
        // `u` dies at the end of this branch, so SQLITE_TRANSIENT makes SQLite take its own copy.
        sqlite3_bind_text(s, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(s, index);
    }
}

void bindValueInPlace(sqlite3_stmt* s, int index, const Value& v)
{
    // The length is in bytes, two per UTF-16 unit; SQLITE_STATIC points SQLite straight into the
    // caller's string.
    if (const auto* t = std::get_if<QString>(&v))
        sqlite3_bind_text16(s, index, t->utf16(), int(t->size() * 2), SQLITE_STATIC);
    else
        bindValue(s, index, v);
}

Value columnValue(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, column);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // Blobs are read as text as well. Calling `sqlite3_column_text` before
        // `sqlite3_column_bytes` makes the byte count describe the UTF-8 form.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(s, column));
    }
    default:
        // SQL NULL maps to the empty variant.
        return std::monostate{};
    }
}

Connection::Connection(const QString& path, bool exclusive) : m_path(path), m_exclusive(exclusive)
{
    // These checks come before opening so the user gets a specific reason instead of SQLite's
    // generic one.
    const QFileInfo info(path);
    if (!info.exists())
        throw StoreError(engine_code::OpenFailed, QStringLiteral("Plik nie istnieje: %1").arg(path));
    if (info.isDir())
        throw StoreError(engine_code::OpenFailed, QStringLiteral("To jest katalog, nie tabela: %1").arg(path));
    if (!info.isReadable())
        throw StoreError(engine_code::OpenFailed, QStringLiteral("Brak dostępu do pliku: %1").arg(path));

    const QByteArray p = QFile::encodeName(path);
    // No SQLITE_OPEN_CREATE flag, so a missing file fails here rather than being created.
    const int rc = sqlite3_open_v2(p.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The message is built before closing because it is read from the handle being closed.
        StoreError e(engine_code::OpenFailed, QStringLiteral("Nie można otworzyć pliku %1: %2").arg(path, sqliteText(m_db)));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw e;
    }
    try {
        requireOwnFile();
        configure();
    } catch (...) {
        // Cached statements must be finalized before `sqlite3_close`, which refuses to close a
        // connection that still has them.
        m_statements.clear();
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

std::unique_ptr<Connection> Connection::create(const QString& path)
{
    // `exists` follows links, so a dangling symlink reports false; `isSymLink` catches that case
    // too.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw StoreError(engine_code::WriteFailed, QStringLiteral("Plik już istnieje: %1").arg(path));
    // The private constructor skips the existence and metadata checks, since the new file is
    // empty. `m_exclusive` stays false, so `configure` takes no exclusive lock.
    std::unique_ptr<Connection> c(new Connection);
    c->m_path = path;
    const QByteArray p = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(p.constData(), &c->m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        StoreError e(engine_code::WriteFailed, QStringLiteral("Nie można utworzyć pliku %1: %2").arg(path, sqliteText(c->m_db)));
        sqlite3_close(c->m_db);
        c->m_db = nullptr;
        throw e;
    }
    c->configure();
    return c;
}

Connection::~Connection()
{
    if (!m_db) return;
    // Levels are unwound one at a time. `rollback` lowers `m_depth` before running any SQL, so
    // each pass makes progress. A throw ends the loop because a destructor must not throw.
    while (m_depth > 0) {
        try {
            rollback();
        } catch (...) {
            break;
        }
    }
    m_statements.clear();
    sqlite3_close(m_db);
}

// Looks before touching anything: setting the journal mode or taking the exclusive lock would
// write to an empty or foreign file that we are about to refuse anyway.
void Connection::requireOwnFile()
{
    // Set before the first read: an exclusive open gives up at once on a busy file, while a shared
    // open waits up to 3 s.
    sqlite3_busy_timeout(m_db, m_exclusive ? 0 : 3000);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='dromak_meta'",
                                -1, &raw, nullptr);
    const StmtPtr q(raw);
    // `rc` ends up holding either the prepare error or the step result.
    if (rc == SQLITE_OK) rc = sqlite3_step(q.get());
    if (rc != SQLITE_ROW) {
        // Another program holding the file is not damage: the hint to repair it would mislead.
        if (engineCodeFor(rc) == engine_code::Locked) throw error(rc);
        // SQLite's entry is kept and the OpenFailed entry goes last, so `code()` of the thrown
        // error reports OpenFailed.
        QList<ErrorEntry> entries = error(rc).entries();
        entries << ErrorEntry{engine_code::OpenFailed,
                              QStringLiteral("Plik %1 nie jest tabelą programu lub jest uszkodzony.").arg(m_path)};
        throw StoreError(entries);
    }
    // A count of 0 means no `dromak_meta` table: a valid SQLite file, but not a table of this
    // program.
    if (sqlite3_column_int(q.get(), 0) == 0)
        throw StoreError(engine_code::OpenFailed, QStringLiteral("Plik %1 nie jest tabelą programu.").arg(m_path));
}

void Connection::configure()
{
    // Extended codes let `engineCodeFor` tell unique and primary-key violations apart from other
    // constraint failures.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, m_exclusive ? 0 : 3000);
    // A rollback journal: after a clean close nothing but the table file is left beside it.
    exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    if (m_exclusive) {
        // In exclusive locking mode, locks taken are held until the connection closes. The empty
        // transaction below only serves to acquire the lock.
        exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        // Take the lock now, so an open that cannot be exclusive fails at once.
        const int rc = sqlite3_exec(m_db, "BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // Clears whatever half-state a failed BEGIN or COMMIT left; its own result is ignored
            // because the open fails anyway.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw StoreError(engine_code::Locked,
                             QStringLiteral("Tabela %1 jest używana przez inny program.").arg(m_path));
        }
    }
}

sqlite3_stmt* Connection::prepare(const QString& sql)
{
    // The cache key is the exact SQL text, and one text always yields the same handle, so two
    // simultaneous uses of one text share a statement.
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        // Checked on cache hits too, since the transaction may have been lost after the statement
        // was first prepared.
        if (!sqlite3_stmt_readonly(it->second.get())) requireLiveTransaction();
        return it->second.get();
    }
    sqlite3_stmt* raw = nullptr;
    const QByteArray u = sql.toUtf8();
    // SQLITE_PREPARE_PERSISTENT hints that the statement will be kept and reused for a long time.
    const int rc = sqlite3_prepare_v3(m_db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    StmtPtr stmt(raw);
    // Checked only after `stmt` owns the handle, so a throw here still finalizes it.
    if (!sqlite3_stmt_readonly(raw)) requireLiveTransaction();
    return m_statements.emplace(sql, std::move(stmt)).first->second.get();
}

void Connection::exec(const QString& sql)
{
    // Any text is refused once the transaction is lost, reads included, since `exec` cannot tell
    // what the text does.
    requireLiveTransaction();
    char* msg = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    // The message is freed unread; `fail` takes the text from the handle instead.
    sqlite3_free(msg);
    if (rc != SQLITE_OK) fail(rc);
}

StoreError Connection::error(int rc, const QString& context) const
{
    QList<ErrorEntry> entries;
    // The context entry goes first and the engine entry last, so `code()` yields the engine code.
    if (!context.isEmpty()) entries << ErrorEntry{engine_code::General, context};
    const int code = engineCodeFor(rc);
    QString text = sqliteText(m_db);
    if (code == engine_code::KeyViolation) text = QStringLiteral("Naruszenie klucza.");
    if (code == engine_code::Locked)
        text = QStringLiteral("Tabela %1 jest używana przez inny program; spróbuj ponownie, gdy ją zwolni.").arg(m_path);
    entries << ErrorEntry{code, text};
    return StoreError(entries);
}

void Connection::fail(int rc, const QString& context) const
{
    throw error(rc, context);
}

void Connection::run(const QString& sql)
{
    StmtUse q(prepare(sql));
    const int rc = sqlite3_step(q.get());
    // SQLITE_ROW is accepted and any row is ignored; `StmtUse` resets the statement on the way
    // out.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(rc);
}

bool Connection::transactionLost() const
{
    // Some errors (a full disk, an I/O error) make SQLite roll back the whole transaction by
    // itself; from then on every statement would commit on its own.
    return m_depth > 0 && sqlite3_get_autocommit(m_db) != 0;
}

void Connection::requireLiveTransaction() const
{
    if (!transactionLost()) return;
    throw StoreError(engine_code::WriteFailed,
                     QStringLiteral("Zapis do tabeli %1 został przerwany i wycofany; nic z niego nie zostało zapisane.")
                         .arg(m_path));
}

void Connection::begin()
{
    if (m_depth == 0) {
        // The write lock is taken at the start: two writers wait for each other here instead of
        // failing later when a reader's lock cannot be upgraded. A read-only file takes no lock.
        run(readOnly() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        requireLiveTransaction();
        // Savepoints are named after the depth they create. Example: at depth 1 this opens
        // `dromak_2`, which `commit` and `rollback` at depth 2 refer to.
        run(QStringLiteral("SAVEPOINT dromak_%1").arg(m_depth + 1));
    }
    ++m_depth;
}

void Connection::commit()
{
    if (m_depth == 0) return;
    // Nothing of a transaction SQLite has already rolled back may reach the file, the
    // counter least of all: the guards unwind it by their rollbacks.
    requireLiveTransaction();
    if (m_depth == 1) {
        // The counter is written inside the transaction, so it commits or rolls back together with
        // the rows that used it.
        writeAutoInc();
        run(QStringLiteral("COMMIT"));
        // The cache is dropped, so the next transaction rereads the stored value.
        m_autoInc = -1;
    } else {
        run(QStringLiteral("RELEASE dromak_%1").arg(m_depth));
    }
    // Lowered only after success: if COMMIT throws, the depth stays and the caller's rollback
    // still has a level to unwind.
    --m_depth;
}

void Connection::rollback()
{
    if (m_depth == 0) return;
    const bool lost = transactionLost();
    const int depth = m_depth;
    // Bookkeeping happens before any SQL runs, so even a throwing rollback leaves the depth
    // lowered.
    --m_depth;
    ++m_rollbacks;
    if (m_depth == 0) {
        m_autoInc = -1;
        m_autoIncDirty = false;
    }
    // After a lost transaction, every level only unwinds the counter. Once the depth reaches 0,
    // `transactionLost` turns false again.
    if (lost) return;
    // Inside an outer transaction the counter stays where it is: numbers handed out by the
    // part rolled back are skipped, never reused.
    if (depth == 1) {
        run(QStringLiteral("ROLLBACK"));
    } else {
        const QString name = QStringLiteral("dromak_%1").arg(depth);
        // ROLLBACK TO keeps the savepoint open, and RELEASE then removes it from SQLite's stack.
        run(QStringLiteral("ROLLBACK TO %1").arg(name));
        run(QStringLiteral("RELEASE %1").arg(name));
    }
}

qint64 Connection::nextAutoInc()
{
    if (m_autoInc < 0) {
        StmtUse q(prepare(QStringLiteral("SELECT value FROM dromak_meta WHERE key='autoinc'")));
        // A missing row starts numbering at 1; a stored value below 1 is also raised to 1.
        // Example: stored 41 returns 41, leaves 42 cached and marks it dirty.
        m_autoInc = sqlite3_step(q.get()) == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : 1;
        if (m_autoInc < 1) m_autoInc = 1;
    }
    const qint64 v = m_autoInc++;
    m_autoIncDirty = true;
    return v;
}

void Connection::raiseAutoInc(qint64 atLeastNext)
{
    if (m_autoInc < 0) {
        StmtUse q(prepare(QStringLiteral("SELECT value FROM dromak_meta WHERE key='autoinc'")));
        m_autoInc = sqlite3_step(q.get()) == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : 1;
    }
    // The counter only moves up. Example: with 10 cached, 25 sets it to 25 and marks it dirty,
    // while 5 changes nothing.
    if (atLeastNext > m_autoInc) {
        m_autoInc = atLeastNext;
        m_autoIncDirty = true;
    }
}

void Connection::writeAutoInc()
{
    // Nothing is written when no number was handed out or raised in this transaction.
    if (!m_autoIncDirty || m_autoInc < 0) return;
    StmtUse q(prepare(QStringLiteral("INSERT OR REPLACE INTO dromak_meta(key, value) VALUES('autoinc', ?)")));
    sqlite3_bind_int64(q.get(), 1, m_autoInc);
    const int rc = sqlite3_step(q.get());
    if (rc != SQLITE_DONE) fail(rc);
    m_autoIncDirty = false;
}

} // namespace dromak::store_detail
