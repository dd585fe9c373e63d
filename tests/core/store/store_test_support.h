/*
 * Provides the shared fixtures for the table engine tests: definitions for a trip register keyed
 * on vehicle and entry number, and a two-field vehicle table. StoreTest gives each test a
 * temporary directory and a StoreSession. createTrips and createVehicles write tables there and
 * return the path, which openTable then opens on a Table. addTrip, addVehicle and column drive a
 * Table through append/post and first/next. sqliteRows and sqliteCount open the same file
 * read-only with plain SQLite, so tests can check what really reached the file.
 */
#pragma once

// Small helpers shared by the table engine tests: a register shaped like the trip register, a
// vehicle table to act as its master, and a way to read a file with plain SQLite.

#include "core/store/store_error.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace dromak::store_test {

// Converts a UTF-8 literal into a QString, so the Polish names and words in the tests keep their
// letters.
inline QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Every field type the engine knows.
inline QList<FieldDef> tripFields()
{
    return {
        {u8("GAUTO"), FieldType::Integer, 0, true},
        {u8("LP"), FieldType::Integer, 0, true},
        {u8("AUTO"), FieldType::AutoInc, 0, false},
        {u8("DATA"), FieldType::Text, 10, false},
        {u8("MC"), FieldType::Integer, 0, false},
        {u8("OPIS1"), FieldType::Text, 30, false},
        {u8("STAWKA"), FieldType::Floating, 0, false},
        {u8("WARTOSC"), FieldType::Money, 0, false},
        {u8("LKM"), FieldType::Integer, 0, false},
        {u8("L1"), FieldType::Logical, 0, false},
    };
}

// The unnamed primary index is unique on GAUTO then LP (fields joined by ';'), so the default
// order is by vehicle, then entry; Dinx orders by vehicle, then DATA, and carries no flags.
inline QList<IndexDef> tripIndexes()
{
    return {
        {QString(), u8("GAUTO;LP"), IxPrimary | IxUnique},
        {u8("Dinx"), u8("GAUTO;DATA"), 0},
    };
}

// GAUTO is AutoInc here, and addVehicle never sets it.
inline QList<FieldDef> vehicleFields()
{
    return {
        {u8("GAUTO"), FieldType::AutoInc, 0, false},
        {u8("NAZWA"), FieldType::Text, 20, false},
    };
}

inline QList<IndexDef> vehicleIndexes()
{
    return {{QString(), u8("GAUTO"), IxPrimary | IxUnique}};
}

class StoreTest : public ::testing::Test {
protected:
    // If the temporary directory could not be made, every path() would be unusable, so the test
    // stops at once.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    [[nodiscard]] QString path(const QString& file) const { return m_dir.filePath(file); }

    // The table inside the file is named TRASA whatever the file is called; sqliteCount is later
    // given that name.
    QString createTrips(const QString& file = u8("TRASA.DB"))
    {
        const QString p = path(file);
        m_session.createTable(p, u8("TRASA"), tripFields(), tripIndexes());
        return p;
    }

    QString createVehicles(const QString& file = u8("AUTO.DB"))
    {
        const QString p = path(file);
        m_session.createTable(p, u8("AUTO"), vehicleFields(), vehicleIndexes());
        return p;
    }

    // Lists hidden entries and subdirectories too, sorted by name, so any side file left next to a
    // table shows up.
    [[nodiscard]] QStringList filesInDir() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    // Declared before m_session, so the session is destroyed first and the directory is removed
    // only after it.
    QTemporaryDir m_dir;
    StoreSession m_session;
};

// Sets the file and the exclusive flag before open().
inline void openTable(Table& t, const QString& file, bool exclusive = false)
{
    t.setFileName(file);
    t.setExclusive(exclusive);
    t.open();
}

// Appends and posts one trip; the other fields stay empty.
inline void addTrip(Table& t, qint64 gauto, qint64 lp, const QString& data = {}, qint64 mc = 1,
                    const QString& opis = {})
{
    t.append();
    // With a master set, GAUTO is left alone and the gauto argument is ignored.
    if (!t.master()) t.field(u8("GAUTO")).setInt(gauto);
    t.field(u8("LP")).setInt(lp);
    // An empty string skips the setter instead of writing empty text.
    if (!data.isEmpty()) t.field(u8("DATA")).setAsString(data);
    t.field(u8("MC")).setInt(mc);
    if (!opis.isEmpty()) t.field(u8("OPIS1")).setAsString(opis);
    t.post();
}

inline void addVehicle(Table& t, const QString& name)
{
    t.append();
    t.field(u8("NAZWA")).setAsString(name);
    t.post();
}

// The values of one field over the whole set, in the cursor's order.
inline QStringList column(Table& t, const QString& fieldName)
{
    QStringList out;
    // Starting with first() makes the result independent of where the cursor stood; the cursor
    // ends at eof.
    t.first();
    while (!t.eof()) {
        out << t.field(fieldName).asString();
        t.next();
    }
    return out;
}

// Rows of a query run by plain SQLite, every column as text ("NULL" for an empty one).
inline QList<QStringList> sqliteRows(const QString& file, const QString& sql)
{
    QList<QStringList> rows;
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(file);
    // sqlite3_open_v2 can return a handle even when it fails; the handle carries the error message
    // and must still be closed.
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "sqlite3_open_v2: " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray q = sql.toUtf8();
    if (sqlite3_prepare_v2(db, q.constData(), int(q.size()), &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "prepare " << q.constData() << ": " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // sqlite3_column_text returns null for a NULL value, shown here as NULL; other
                // types come back as their text form.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row << (text ? QString::fromUtf8(text) : u8("NULL"));
            }
            rows << row;
        }
    }
    // Runs after both outcomes of prepare; a failed prepare leaves st null, which sqlite3_finalize
    // accepts.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

inline int sqliteCount(const QString& file, const QString& table)
{
    // The table name is double-quoted for SQL. -1 means the query failed, because count(*)
    // otherwise always yields exactly one row.
    const auto rows = sqliteRows(file, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
    return rows.isEmpty() ? -1 : rows.first().first().toInt();
}

} // namespace dromak::store_test
