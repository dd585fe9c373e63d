#pragma once

#include "core/store/value.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace dromak {

class Table;
namespace store_detail {
class Connection;
}

// The engine session: the one place that holds the open table files. Closing it closes every
// table opened through it; file-level work (create, delete, rename) goes through it too.
class StoreSession {
public:
    StoreSession();
    ~StoreSession();
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

    // Tells whether the engine works at all: an in-memory database must open and answer.
    [[nodiscard]] static bool probe(QString* problem = nullptr);

    void close();  // closes every table of the session
    void reopen() { m_active = true; }
    [[nodiscard]] bool active() const { return m_active; }

    // Creates a table file with the given name for its table, fields and indexes. Raises
    // StoreError when a file exists at the path or it cannot be written.
    void createTable(const QString& path, const QString& tableName, const QList<FieldDef>& fields,
                     const QList<IndexDef>& indexes);
    // Deletes the table file; never touches a rollback journal beside it, which SQLite needs
    // to repair an interrupted write.
    void deleteTable(const QString& path);
    // Renames the file and the table inside it.
    void renameTable(const QString& from, const QString& to);
    [[nodiscard]] bool isFileOpen(const QString& path) const;

    // Internal to the engine.
    store_detail::Connection* acquire(const QString& path, bool exclusive);
    void release(store_detail::Connection* c);
    // Keeps a connection alive past the close of its last table (a transaction still on it).
    [[nodiscard]] std::shared_ptr<store_detail::Connection> share(store_detail::Connection* c) const;
    void attach(Table* t) { m_tables.append(t); }
    void detach(Table* t) { m_tables.removeAll(t); }
    [[nodiscard]] const QList<Table*>& tables() const { return m_tables; }

private:
    static QString key(const QString& path);

    bool m_active = true;
    QHash<QString, std::shared_ptr<store_detail::Connection>> m_connections;
    QList<Table*> m_tables;
};

// A transaction on one table file, rolled back unless committed. Nested transactions on the
// same file are savepoints of the outer one.
class Transaction {
public:
    explicit Transaction(Table& table);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    StoreSession& m_session;  // the table itself may be gone when the guard ends
    std::shared_ptr<store_detail::Connection> m_conn;
    bool m_done = false;
};

} // namespace dromak
