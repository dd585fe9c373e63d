#pragma once

// Internal to the table engine: one SQLite connection per table file, shared by every cursor
// of the session that has the file open.

#include "core/store/store_error.h"
#include "core/store/value.h"

#include <sqlite3.h>

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>

namespace dromak::store_detail {

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Resets a cached statement when the scope using it ends, whatever the way out.
class StmtUse {
public:
    explicit StmtUse(sqlite3_stmt* s) : m_s(s) {}
    ~StmtUse()
    {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;
    [[nodiscard]] sqlite3_stmt* get() const { return m_s; }

private:
    sqlite3_stmt* m_s;
};

void bindValue(sqlite3_stmt* s, int index, const Value& v);
// Binds text without copying it: the value must outlive the statement's step.
void bindValueInPlace(sqlite3_stmt* s, int index, const Value& v);
[[nodiscard]] Value columnValue(sqlite3_stmt* s, int column);

// Quotes an identifier for SQL ("name" with inner quotes doubled).
[[nodiscard]] QString quoteId(const QString& name);

class Connection {
public:
    // Opens an existing table file; never creates one.
    Connection(const QString& path, bool exclusive);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Creates a new database file (fails when something exists at path).
    static std::unique_ptr<Connection> create(const QString& path);

    [[nodiscard]] sqlite3* db() const { return m_db; }
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] bool exclusive() const { return m_exclusive; }
    [[nodiscard]] bool readOnly() const { return sqlite3_db_readonly(m_db, "main") == 1; }

    // A prepared statement kept for the connection's lifetime.
    sqlite3_stmt* prepare(const QString& sql);
    void exec(const QString& sql);
    // One statement, prepared once and kept.
    void run(const QString& sql);
    [[nodiscard]] StoreError error(int rc, const QString& context = {}) const;
    [[noreturn]] void fail(int rc, const QString& context = {}) const;

    // The outermost transaction takes the write lock at once; nested ones are savepoints.
    void begin();
    void commit();
    void rollback();
    [[nodiscard]] int transactionDepth() const { return m_depth; }
    [[nodiscard]] quint64 rollbackCount() const { return m_rollbacks; }
    // True when SQLite rolled back the open transaction by itself after an error.
    [[nodiscard]] bool transactionLost() const;
    // Refuses to write once the transaction is lost: each statement would commit on its own.
    void requireLiveTransaction() const;

    // The auto-increment counter: taken from the file, held while a transaction runs and
    // written back with its commit.
    qint64 nextAutoInc();
    void raiseAutoInc(qint64 atLeastNext);

    int useCount = 0;  // cursors of the session using the connection

private:
    Connection() = default;
    void requireOwnFile();
    void configure();
    void writeAutoInc();

    sqlite3* m_db = nullptr;
    QString m_path;
    bool m_exclusive = false;
    int m_depth = 0;
    quint64 m_rollbacks = 0;
    qint64 m_autoInc = -1;  // cached next value inside a transaction, -1 when not cached
    bool m_autoIncDirty = false;
    std::unordered_map<QString, StmtPtr> m_statements;
};

} // namespace dromak::store_detail
