/*
 * Copies every row of the source's SQL table into the target's in one pass. A column list built
 * from the target's fields decides what is read, and a primary-key lookup chooses for each row
 * between an UPDATE by rowid and an INSERT. The target's auto-increment counter is then raised
 * past the highest value copied. All writes run inside one transaction on the target, committed
 * only after the read loop ends with SQLITE_DONE, and the target cursor is refreshed at the end.
 */
#include "core/store/batch_move.h"

#include "core/store/connection.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

namespace dromak {

using namespace store_detail;

void batchAppendUpdate(Table& source, Table& target)
{
    Connection* src = source.connection();
    Connection* dst = target.connection();
    if (!src || !dst)
        throw StoreError(engine_code::NotOpen, QStringLiteral("Kopiowanie wymaga otwartych tabel."));
    // Puts the target into browse mode before any row is written under it.
    target.checkBrowseMode();

    const QList<FieldDef>& tf = target.fieldDefs();
    QStringList srcCols;
    // Holds positions in srcCols, not source field indexes: target fields A, B, C with a source
    // that has only A and C give 0, -1, 1.
    std::vector<int> fromSource;  // target field -> source column, -1 when the source lacks it
    for (const FieldDef& f : tf) {
        const int si = source.fieldIndex(f.name);
        fromSource.push_back(si < 0 ? -1 : int(srcCols.size()));
        if (si >= 0) srcCols << quoteId(source.fieldDefs()[si].name);
    }
    QStringList keyFields;
    for (const IndexDef& ix : target.indexDefs())
        if (ix.primary()) keyFields = ix.fieldList();
    std::vector<int> keyIdx;
    QStringList keyWhere;
    for (const QString& k : std::as_const(keyFields)) {
        keyIdx.push_back(target.fieldIndex(k));
        // IS rather than = so that a NULL key field matches a NULL in the target.
        keyWhere << quoteId(k) + QStringLiteral(" IS ?");
    }
    QStringList cols, marks, sets;
    int autoInc = -1;
    for (int i = 0; i < tf.size(); ++i) {
        cols << quoteId(tf[i].name);
        marks << QStringLiteral("?");
        sets << quoteId(tf[i].name) + QStringLiteral("=?");
        if (tf[i].type == FieldType::AutoInc) autoInc = i;
    }
    const QString table = quoteId(target.sqlName());

    Transaction tx(target);
    StmtUse read(src->prepare(QStringLiteral("SELECT %1 FROM %2")
                                  .arg(srcCols.isEmpty() ? QStringLiteral("NULL") : srcCols.join(u','),
                                       quoteId(source.sqlName()))));
    sqlite3_stmt* find = keyIdx.empty() ? nullptr
                                        : dst->prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2")
                                                           .arg(table, keyWhere.join(QStringLiteral(" AND "))));
    sqlite3_stmt* ins =
        dst->prepare(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, cols.join(u','), marks.join(u',')));
    sqlite3_stmt* upd = dst->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(table, sets.join(u',')));
    qint64 maxAuto = 0;
    std::vector<Value> values(size_t(tf.size()));
    int rc;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
        for (int i = 0; i < tf.size(); ++i) {
            const int c = fromSource[size_t(i)];
            Value v = c < 0 ? Value{} : columnValue(read.get(), c);
            // Every field except the auto-increment is converted to the target's field type. The
            // auto-increment keeps its source value so that it travels with the record.
            values[size_t(i)] = i == autoInc ? v : target.convertForField(i, v);
        }
        if (autoInc >= 0) {
            Value& a = values[size_t(autoInc)];
            // A copied integer raises maxAuto. An auto-increment that arrives as anything else,
            // such as a missing field, is given the target's next value.
            if (const auto* n = std::get_if<qint64>(&a))
                maxAuto = std::max(maxAuto, *n);
            else
                a = dst->nextAutoInc();
        }
        // Holds a rowid. 0 means the key was not found, which selects the INSERT.
        qint64 existing = 0;
        if (find) {
            StmtUse f(find);
            for (size_t k = 0; k < keyIdx.size(); ++k) bindValue(find, int(k) + 1, values[size_t(keyIdx[k])]);
            const int frc = sqlite3_step(find);
            if (frc == SQLITE_ROW)
                existing = sqlite3_column_int64(find, 0);
            else if (frc != SQLITE_DONE)
                dst->fail(frc);
        }
        sqlite3_stmt* w = existing ? upd : ins;
        StmtUse use(w);
        for (size_t i = 0; i < values.size(); ++i) bindValue(w, int(i) + 1, values[i]);
        // The UPDATE takes one parameter per field, followed by the rowid.
        if (existing) sqlite3_bind_int64(w, int(values.size()) + 1, existing);
        const int wrc = sqlite3_step(w);
        if (wrc != SQLITE_DONE) dst->fail(wrc, QStringLiteral("Kopiowanie do tabeli %1").arg(target.name()));
    }
    if (rc != SQLITE_DONE) src->fail(rc, QStringLiteral("Odczyt tabeli %1").arg(source.name()));
    // Called with one more than the highest copied value: when the copied values end at 40, it
    // passes 41.
    if (maxAuto > 0) dst->raiseAutoInc(maxAuto + 1);
    tx.commit();
    // Refreshed only after the commit, so the cursor shows the copied rows.
    target.refresh();
}

} // namespace dromak
