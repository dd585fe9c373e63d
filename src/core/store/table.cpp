/*
 * Implements a cursor over one table of a SQLite file. On open it reads the structure from the
 * meta tables, then loads the whole record set into memory, ordered by the chosen index and
 * limited by the master link and any key range. The cursor moves over the loaded rows, or over the
 * rows a filter accepts. Edits go into a buffer and are written back with one INSERT or UPDATE.
 * The written row is then placed in the in-memory set, so most changes need no reload. Snapshots
 * of the file's change counters let refreshes skip reading when nothing was written. Moves are
 * passed on to detail tables through scrolled(). Notifications can be held back while controls are
 * disabled.
 */
#include "core/store/table.h"

#include "core/app/locale.h"
#include "core/store/connection.h"
#include "core/store/store_session.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dromak {

using namespace store_detail;

namespace {

// Returned by reference when there is no row to read, so it has to outlive every call.
const Value kNull{};

StoreError notOpen(const QString& name)
{
    return StoreError(engine_code::NotOpen, QStringLiteral("Tabela %1 jest zamknięta.").arg(name));
}

// The comma expression stores the result and reports success. Any other text returns false and
// leaves out unchanged.
bool parseBool(const QString& text, bool& out)
{
    const QString t = text.trimmed().toUpper();
    if (t == u"TRUE" || t == u"T" || t == u"1" || t == u"TAK") return out = true, true;
    if (t == u"FALSE" || t == u"F" || t == u"0" || t == u"NIE") return out = false, true;
    return false;
}

// Display formats in the style "### ### ##0.00": the decimals after the point, digits grouped
// when the format groups them.
QString formatWithDisplay(const AppLocale& loc, double d, const QString& format)
{
    // Example: "### ### ##0.00" has its point at index 11 of 14 characters, which gives 14 - 11 -
    // 1 = 2 decimals. Its whole part contains spaces, so digits are grouped. A format without a
    // point gives 0 decimals.
    const qsizetype point = format.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
    const QString whole = point < 0 ? format : format.left(point);
    const bool group = whole.contains(u' ') || whole.contains(u',');
    return loc.formatFixed(d, decimals, group);
}

// Rules run while we walk the details may link, unlink or even destroy cursors.
QList<QPointer<Table>> guarded(const std::vector<Table*>& tables)
{
    QList<QPointer<Table>> out;
    out.reserve(qsizetype(tables.size()));
    for (Table* t : tables) out << t;
    return out;
}

// Guards a pointer member for the time of a call.
class EvalGuard {
public:
    // The destructor puts the previous pointer back even when the call throws, so nested
    // evaluations restore one another in order.
    EvalGuard(const std::vector<Value>*& slot, const std::vector<Value>* v) : m_slot(slot), m_old(slot) { slot = v; }
    ~EvalGuard() { m_slot = m_old; }
    EvalGuard(const EvalGuard&) = delete;
    EvalGuard& operator=(const EvalGuard&) = delete;

private:
    const std::vector<Value>*& m_slot;
    const std::vector<Value>* m_old;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Field

const QString& Field::name() const { return m_table->fieldDefs()[m_index].name; }
FieldType Field::type() const { return m_table->fieldDefs()[m_index].type; }
int Field::size() const { return m_table->fieldDefs()[m_index].size; }
// Goes through currentValue, so the result depends on the table's state: the row under filter
// evaluation, the key buffer, the edit buffer, or the current row.
const Value& Field::value() const { return m_table->currentValue(m_index); }
bool Field::isNull() const { return dromak::isNull(value()); }

namespace {

// Null and unparsable text both give 0.0. Text is parsed with the application locale, not the C
// locale.
double valueAsDouble(const Value& v)
{
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<qint64>(&v)) return double(*i);
    if (const auto* s = std::get_if<QString>(&v)) return AppLocale::instance().parseFloat(*s).value_or(0.0);
    return 0.0;
}

// Text counts as true only when parseBool both recognises it and reads it as true. Null and
// unknown text are false.
bool valueAsBool(const Value& v)
{
    if (const auto* i = std::get_if<qint64>(&v)) return *i != 0;
    if (const auto* d = std::get_if<double>(&v)) return *d != 0.0;
    if (const auto* s = std::get_if<QString>(&v)) {
        bool b = false;
        return parseBool(*s, b) && b;
    }
    return false;
}

} // namespace

QString Field::asString() const { return m_table->textOf(m_index, value()); }

qint64 Field::asInt() const
{
    const Value& v = value();
    if (const auto* i = std::get_if<qint64>(&v)) return *i;
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (const auto* d = std::get_if<double>(&v)) return qint64(std::llround(*d));
    // Unparsable text gives 0 instead of an error.
    if (const auto* s = std::get_if<QString>(&v)) return AppLocale::instance().parseInt(*s).value_or(0);
    return 0;
}

double Field::asDouble() const { return valueAsDouble(value()); }
bool Field::asBool() const { return valueAsBool(value()); }
QString Field::displayText() const { return m_table->displayTextOf(m_index, value()); }

// Null values and field indexes out of range give an empty string. For Floating and Money fields a
// display format wins, then the currency flag (2 decimals, no grouping), then plain locale
// formatting.
QString Table::textOf(int fieldIndex, const Value& v) const
{
    if (dromak::isNull(v) || fieldIndex < 0 || fieldIndex >= fieldCount()) return {};
    const AppLocale& loc = AppLocale::instance();
    switch (m_fields[fieldIndex].type) {
    case FieldType::Logical:
        return valueAsBool(v) ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Floating:
    case FieldType::Money: {
        const double d = valueAsDouble(v);
        const FieldDisplay& disp = fieldDisplay(fieldIndex);
        if (!disp.displayFormat.isEmpty()) return formatWithDisplay(loc, d, disp.displayFormat);
        if (disp.currency) return loc.formatFixed(d, 2, false);
        return loc.formatFloat(d);
    }
    default:
        break;
    }
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    if (const auto* i = std::get_if<qint64>(&v)) return QString::number(*i);
    // Reached only for a double, because null was returned early and strings and integers were
    // handled above.
    return loc.formatFloat(std::get<double>(v));
}

// Differs from textOf only for Floating or Money fields that have no display format and the
// currency flag set; those get the locale's currency form.
QString Table::displayTextOf(int fieldIndex, const Value& v) const
{
    if (dromak::isNull(v) || fieldIndex < 0 || fieldIndex >= fieldCount()) return {};
    const FieldType type = m_fields[fieldIndex].type;
    const FieldDisplay& disp = fieldDisplay(fieldIndex);
    if ((type == FieldType::Floating || type == FieldType::Money) && disp.displayFormat.isEmpty() && disp.currency)
        return AppLocale::instance().formatCurrency(valueAsDouble(v));
    return textOf(fieldIndex, v);
}

void Field::setValue(const Value& v) { m_table->assign(m_index, v); }

void Field::setAsString(const QString& text)
{
    // Empty text is stored as null, so clearing an editor empties the field.
    m_table->assign(m_index, text.isEmpty() ? Value() : Value(text));
}

// ---------------------------------------------------------------------------------------
// Table: file and structure

Table::Table(StoreSession& session, QString name, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_name(std::move(name))
{
    setObjectName(m_name);
    // Attaching after the members are set lets the session see a fully named table.
    m_session.attach(this);
}

Table::~Table()
{
    // Unlinks this table from its master's detail list and orphans its own details, so none of
    // them keeps a pointer to this table.
    if (m_master) {
        auto& d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    for (Table* d : m_details) d->m_master = nullptr;
    if (m_conn) m_session.release(m_conn);
    m_conn = nullptr;
    m_session.detach(this);
}

void Table::setFileName(const QString& path)
{
    // A new path closes an open table; setting the same path again leaves it open.
    if (isOpen() && path != m_fileName) close();
    m_fileName = path;
}

void Table::requireOpen() const
{
    if (m_state == State::Inactive) throw notOpen(m_name);
}

void Table::open()
{
    if (isOpen()) return;
    if (m_fileName.isEmpty())
        throw StoreError(engine_code::OpenFailed, QStringLiteral("Tabela %1 nie ma pliku.").arg(m_name));
    // Structure is read only after the connection is acquired. The details are relinked as well,
    // because field indexes resolved earlier may differ in this file.
    m_conn = m_session.acquire(m_fileName, m_exclusive);
    try {
        loadMeta();
        updateOrderKey();
        resolveMasterLink();
        for (Table* d : m_details) d->resolveMasterLink();
    } catch (const StoreError& e) {
        m_session.release(m_conn);
        m_conn = nullptr;
        // Open, lock and unknown-index errors pass through unchanged. Any other failure is
        // rethrown with an extra entry naming the file as not a valid table.
        if (e.code() == engine_code::OpenFailed || e.code() == engine_code::UnknownIndex ||
            e.code() == engine_code::Locked)
            throw;
        QList<ErrorEntry> entries = e.entries();
        entries << ErrorEntry{engine_code::OpenFailed,
                              QStringLiteral("Plik %1 nie jest tabelą programu lub jest uszkodzony.").arg(m_fileName)};
        throw StoreError(entries);
    }
    // The table becomes Browse before the rows are read, and falls back to Inactive if the read
    // fails. Either way a failed open holds no connection.
    m_state = State::Browse;
    m_rows.clear();
    m_visible.clear();
    try {
        if (m_loadOnDemand)
            deferLoad();
        else
            reload(0, 0);
    } catch (...) {
        m_state = State::Inactive;
        m_session.release(m_conn);
        m_conn = nullptr;
        throw;
    }
    // Only BOF is set here; placeCursor has already set EOF from whether the set is empty.
    m_bof = true;
    Q_EMIT opened();
    Q_EMIT stateChanged();
    notifyData();
    scrolled();
}

void Table::close()
{
    if (!isOpen()) return;
    // Everything is reset before the signals go out, so handlers see a fully closed table. A
    // pending edit is dropped, not posted.
    m_deferred = false;
    m_state = State::Inactive;
    m_rows.clear();
    m_visible.clear();
    m_buffer.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_stale = false;
    if (m_conn) m_session.release(m_conn);
    m_conn = nullptr;
    Q_EMIT closed();
    Q_EMIT stateChanged();
    notifyData();
    // Closing drops pending changes, the details' too: posting here could fail inside a
    // destructor that closes the session.
    for (const QPointer<Table>& d : guarded(m_details)) {
        if (!d || !d->isOpen()) continue;
        d->cancel();
        // With this master closed, masterValue gives nothing, so each detail's set comes back
        // empty.
        d->masterScrolled();
    }
}

// Rebuilds all structure from the meta tables. Field lookup is by upper-cased name, so names match
// regardless of case, and a later duplicate name replaces an earlier one. A missing table name, a
// name that is not text, an empty field list, or a listed column missing from the data table is
// reported as SQLITE_CORRUPT.
void Table::loadMeta()
{
    m_fields.clear();
    m_indexes.clear();
    m_fieldByName.clear();
    m_autoIncField = -1;
    {
        StmtUse q(m_conn->prepare(QStringLiteral("SELECT value FROM dromak_meta WHERE key='table'")));
        const int rc = sqlite3_step(q.get());
        // No row at all means the meta table lacks its entry, which is reported as corruption
        // rather than as a plain end of data.
        if (rc != SQLITE_ROW) m_conn->fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
        const Value v = columnValue(q.get(), 0);
        if (!std::holds_alternative<QString>(v)) m_conn->fail(SQLITE_CORRUPT);
        m_sqlName = std::get<QString>(v);
    }
    {
        StmtUse q(m_conn->prepare(QStringLiteral("SELECT name, type, size, required FROM dromak_fields ORDER BY pos")));
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            FieldDef f;
            f.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)));
            f.type = FieldType(sqlite3_column_int(q.get(), 1));
            f.size = sqlite3_column_int(q.get(), 2);
            f.required = sqlite3_column_int(q.get(), 3) != 0;
            // If several fields are AutoInc, the last one is the one used.
            if (f.type == FieldType::AutoInc) m_autoIncField = int(m_fields.size());
            m_fieldByName.insert(f.name.toUpper(), int(m_fields.size()));
            m_fields << f;
        }
        if (rc != SQLITE_DONE) m_conn->fail(rc);
    }
    {
        StmtUse q(m_conn->prepare(QStringLiteral("SELECT name, fields, options FROM dromak_indexes ORDER BY pos")));
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            IndexDef ix;
            ix.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)));
            ix.fields = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1)));
            ix.options = unsigned(sqlite3_column_int(q.get(), 2));
            m_indexes << ix;
        }
        if (rc != SQLITE_DONE) m_conn->fail(rc);
    }
    if (m_fields.isEmpty()) m_conn->fail(SQLITE_CORRUPT);
    // Statement texts are made once per open: posting many records must not rebuild them.
    m_quoted.clear();
    QStringList marks;
    for (const FieldDef& f : std::as_const(m_fields)) {
        m_quoted << quoteId(f.name);
        marks << QStringLiteral("?");
    }
    m_insertSql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                      .arg(quoteId(m_sqlName), m_quoted.join(u','), marks.join(u','));
    // The data table must be there with every listed column.
    {
        // The table name is bound rather than pasted into the text. Column names are upper-cased
        // to match field names regardless of case.
        StmtUse q(m_conn->prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)")));
        bindValue(q.get(), 1, m_sqlName);
        QSet<QString> columns;
        while (sqlite3_step(q.get()) == SQLITE_ROW)
            columns.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0))).toUpper());
        for (const FieldDef& f : std::as_const(m_fields))
            if (!columns.contains(f.name.toUpper())) m_conn->fail(SQLITE_CORRUPT);
    }
    // Display settings and change handlers are kept by name and reapplied here, so settings made
    // before open, or before a reopen, still take effect. Money fields default to currency display
    // unless a stored setting overrides it.
    m_display.assign(size_t(m_fields.size()), FieldDisplay{});
    m_onChange.assign(size_t(m_fields.size()), ChangeHandler{});
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString key = m_fields[i].name.toUpper();
        m_display[size_t(i)].currency = m_fields[i].type == FieldType::Money;
        if (auto it = m_displayByName.find(key); it != m_displayByName.end()) m_display[size_t(i)] = *it;
        if (auto it = m_onChangeByName.find(key); it != m_onChangeByName.end()) m_onChange[size_t(i)] = *it;
    }
}

bool Table::readOnlyFile() const
{
    const QFileInfo info(m_fileName);
    // A file that does not exist is not reported as read-only.
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

void Table::flushBuffers()
{
    // Inside a transaction nothing is on disk before its commit; flushing pages there would
    // only write them twice.
    if (!m_conn || m_conn->transactionDepth() > 0) return;
    const int rc = sqlite3_db_cacheflush(m_conn->db());
    if (rc != SQLITE_OK) m_conn->fail(rc, QStringLiteral("Zapis tabeli %1 na dysk").arg(m_name));
}

int Table::fieldIndex(const QString& name) const
{
    // Returns -1 for unknown names. Before the first open the name map is empty, so every name is
    // unknown.
    return m_fieldByName.value(name.toUpper(), -1);
}

Field Table::field(const QString& name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw StoreError(engine_code::UnknownField,
                         QStringLiteral("Tabela %1 nie ma pola %2.").arg(m_name, name));
    return Field(this, i);
}

void Table::setFieldDisplay(const QString& name, FieldDisplay display)
{
    // The by-name entry survives reopening. The by-index entry is updated only when the field is
    // known now.
    m_displayByName.insert(name.toUpper(), display);
    const int i = fieldIndex(name);
    if (i >= 0) m_display[size_t(i)] = std::move(display);
}

const FieldDisplay& Table::fieldDisplay(int index) const
{
    static const FieldDisplay none;
    // Indexes outside the current fields get a shared default instead of failing.
    return index >= 0 && size_t(index) < m_display.size() ? m_display[size_t(index)] : none;
}

void Table::setOnChange(const QString& fieldName, ChangeHandler handler)
{
    m_onChangeByName.insert(fieldName.toUpper(), handler);
    const int i = fieldIndex(fieldName);
    if (i >= 0) m_onChange[size_t(i)] = std::move(handler);
}

// Needs exclusive access. Every listed field must exist, and text fields of a case-insensitive
// index are indexed with NOCASE. A name already used counts as a duplicate only between indexes
// with the same primary flag. An unnamed index becomes the primary unique one.
void Table::addIndex(const IndexDef& index)
{
    requireOpen();
    if (!m_exclusive)
        throw StoreError(engine_code::Locked,
                         QStringLiteral("Indeks można dodać tylko do tabeli otwartej na wyłączność."));
    const QStringList names = index.fieldList();
    if (names.isEmpty())
        throw StoreError(engine_code::UnknownField, QStringLiteral("Indeks bez pól w tabeli %1.").arg(m_name));
    QStringList cols;
    for (const QString& n : names) {
        const int fi = fieldIndex(n);
        if (fi < 0)
            throw StoreError(engine_code::UnknownField, QStringLiteral("Tabela %1 nie ma pola %2.").arg(m_name, n));
        QString col = quoteId(m_fields[fi].name);
        if (index.caseInsensitive() && m_fields[fi].type == FieldType::Text) col += QStringLiteral(" COLLATE NOCASE");
        cols << col;
    }
    for (const IndexDef& ix : std::as_const(m_indexes)) {
        if (ix.name.compare(index.name, Qt::CaseInsensitive) == 0 && ix.primary() == index.primary())
            throw StoreError(engine_code::General,
                             QStringLiteral("Indeks %1 już istnieje w tabeli %2.").arg(index.name, m_name));
    }
    IndexDef stored = index;
    if (stored.name.isEmpty()) stored.options |= IxPrimary | IxUnique;
    const bool unique = stored.options & (IxPrimary | IxUnique);
    // The SQLite index is named after the data table and the index, for example table T and index
    // BYDATE give T$BYDATE.
    const QString sqlIndex = quoteId(m_sqlName + u'$' + stored.name);
    // The CREATE INDEX and the meta row commit together, so the file never lists an index it lacks
    // or the reverse.
    Transaction tx(*this);
    const int rc = sqlite3_exec(m_conn->db(),
                                QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                                    .arg(unique ? QStringLiteral("UNIQUE ") : QString(), sqlIndex, quoteId(m_sqlName),
                                         cols.join(QStringLiteral(", ")))
                                    .toUtf8()
                                    .constData(),
                                nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) m_conn->fail(rc, QStringLiteral("Indeks %1 tabeli %2").arg(stored.name, m_name));
    {
        StmtUse q(m_conn->prepare(QStringLiteral(
            "INSERT INTO dromak_indexes(pos, name, fields, options) "
            "VALUES((SELECT IFNULL(MAX(pos), -1) + 1 FROM dromak_indexes), ?, ?, ?)")));
        bindValue(q.get(), 1, stored.name);
        bindValue(q.get(), 2, stored.fields);
        sqlite3_bind_int(q.get(), 3, int(stored.options));
        if (int r = sqlite3_step(q.get()); r != SQLITE_DONE) m_conn->fail(r);
    }
    tx.commit();
    // The in-memory list changes only after the commit, so a failure leaves the structure as it
    // was.
    m_indexes << stored;
    updateOrderKey();
    reload(bookmark(), m_pos);
    notifyData();
}

void Table::dropAllIndexes()
{
    requireOpen();
    if (!m_exclusive)
        throw StoreError(engine_code::Locked,
                         QStringLiteral("Indeksy można usunąć tylko w tabeli otwartej na wyłączność."));
    QStringList names;
    {
        StmtUse q(m_conn->prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL")));
        bindValue(q.get(), 1, m_sqlName);
        while (sqlite3_step(q.get()) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)));
    }
    Transaction tx(*this);
    for (const QString& n : std::as_const(names)) m_conn->exec(QStringLiteral("DROP INDEX %1").arg(quoteId(n)));
    m_conn->exec(QStringLiteral("DELETE FROM dromak_indexes"));
    tx.commit();
    m_indexes.clear();
    // The chosen index name is cleared with the list. Otherwise updateOrderKey would throw for an
    // index that no longer exists; instead the order falls back to entry order.
    m_indexName.clear();
    updateOrderKey();
    reload(bookmark(), m_pos);
    notifyData();
}

// Returns an empty string when the check reports only "ok". Otherwise it returns every problem
// line, plus the connection's error message if the check itself stopped early.
QString Table::integrityProblem()
{
    requireOpen();
    QStringList problems;
    StmtUse q(m_conn->prepare(QStringLiteral("PRAGMA integrity_check")));
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)));
        if (line != u"ok") problems << line;
    }
    if (rc != SQLITE_DONE) problems << QString::fromUtf8(sqlite3_errmsg(m_conn->db()));
    return problems.join(u'\n');
}

// ---------------------------------------------------------------------------------------
// Table: the set

void Table::updateOrderKey()
{
    m_order = OrderKey{};
    const IndexDef* chosen = nullptr;
    for (const IndexDef& ix : std::as_const(m_indexes)) {
        // Without a chosen name the first primary index orders the set; with a name, the first
        // index matching it case-insensitively does.
        if (m_indexName.isEmpty() ? ix.primary() : ix.name.compare(m_indexName, Qt::CaseInsensitive) == 0) {
            chosen = &ix;
            break;
        }
    }
    if (!chosen) {
        if (!m_indexName.isEmpty())
            throw StoreError(engine_code::UnknownIndex,
                             QStringLiteral("Tabela %1 nie ma indeksu %2.").arg(m_name, m_indexName));
        return;  // no primary index: the order of entry
    }
    for (const QString& n : chosen->fieldList()) {
        const int fi = fieldIndex(n);
        // Listed fields that the table does not have are skipped, so the key can be shorter than
        // the index.
        if (fi < 0) continue;
        m_order.fields.push_back(fi);
        m_order.nocase.push_back(chosen->caseInsensitive() && m_fields[fi].type == FieldType::Text);
    }
}

// Gives nothing when the master is missing, closed, unlinked, inserting, empty, or on a null link
// value. In each of these cases the detail shows no records.
std::optional<Value> Table::masterValue() const
{
    if (!m_master || !m_master->isOpen() || m_masterField < 0) return std::nullopt;
    if (m_master->state() == State::Insert) return std::nullopt;  // a new master has nothing yet
    if (m_master->recordCount() == 0) return std::nullopt;
    const Value& v = m_master->currentValue(m_masterField);
    if (isNull(v)) return std::nullopt;
    return v;
}

bool Table::matchesMaster(const std::vector<Value>& values) const
{
    if (!m_master) return true;
    const auto mv = masterValue();
    // The detail link field must equal the master's value exactly; text is compared with case.
    return mv && m_detailField >= 0 && compareValues(values[size_t(m_detailField)], *mv, false) == 0;
}

// Compares only as many order fields as the key has values. With order (A, B) and key [5], every
// row whose A is 5 compares equal whatever its B.
int Table::comparePrefix(const std::vector<Value>& values, const QList<Value>& key) const
{
    const size_t n = std::min(size_t(key.size()), m_order.fields.size());
    for (size_t i = 0; i < n; ++i) {
        const int c = compareValues(values[size_t(m_order.fields[i])], key[qsizetype(i)], m_order.nocase[i]);
        if (c != 0) return c;
    }
    return 0;
}

bool Table::inRange(const std::vector<Value>& values) const
{
    if (!m_range) return true;
    // Both bounds are inclusive and use the same prefix rule, so a shorter bound covers every row
    // that shares its prefix.
    return comparePrefix(values, m_range->from) >= 0 && comparePrefix(values, m_range->to) <= 0;
}

int Table::compareRows(const Row& a, const Row& b) const
{
    for (size_t i = 0; i < m_order.fields.size(); ++i) {
        const size_t f = size_t(m_order.fields[i]);
        const int c = compareValues(a.values[f], b.values[f], m_order.nocase[i]);
        if (c != 0) return c;
    }
    // rowid breaks ties, which gives a total order matching the ORDER BY …, rowid used by reload.
    // The binary searches over m_rows rely on that match.
    return a.rowid < b.rowid ? -1 : (a.rowid > b.rowid ? 1 : 0);
}

int Table::sortedPosition(const Row& row) const
{
    // upper_bound places a row after any row that compares equal. With the rowid tie-break, that
    // only matters for a row compared with itself.
    auto it = std::upper_bound(m_rows.begin(), m_rows.end(), row,
                               [this](const Row& a, const Row& b) { return compareRows(a, b) < 0; });
    return int(it - m_rows.begin());
}

bool Table::accepts(const std::vector<Value>& values)
{
    if (!m_filtered || !m_filter) return true;
    // The filter reads fields through currentValue, which the guard points at these candidate
    // values for the duration of the call.
    EvalGuard guard(m_evalRow, &values);
    return m_filter(*this);
}

void Table::rebuildVisible(bool evaluate)
{
    m_visible.clear();
    // Without a filter m_visible stays empty.
    if (!m_filtered) return;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // When evaluate is false, the accepted flags already stored on each row are reused instead
        // of running the filter again.
        if (evaluate) m_rows[i].accepted = accepts(m_rows[i].values);
        if (m_rows[i].accepted) m_visible.push_back(int(i));
    }
}

void Table::reload(Bookmark keep, int fallbackPos)
{
    m_rows.clear();
    const size_t n = size_t(m_fields.size());
    std::optional<Value> mv;
    // A detail whose link field is unknown, or whose master gives no value, gets an empty set
    // without any query. mv is assigned only when a master and a link field exist.
    const bool empty = m_master && (m_detailField < 0 || !(mv = masterValue()));
    m_shownMasterValue = empty ? std::nullopt : mv;
    if (!empty) {
        QStringList cols;
        for (const FieldDef& f : std::as_const(m_fields)) cols << quoteId(f.name);
        QString sql = QStringLiteral("SELECT rowid, %1 FROM %2").arg(cols.join(u','), quoteId(m_sqlName));
        // Only master-linked records are fetched. The key range is applied while rows are read,
        // not in SQL.
        if (m_master) sql += QStringLiteral(" WHERE %1 = ?").arg(quoteId(m_fields[m_detailField].name));
        QStringList order;
        for (size_t i = 0; i < m_order.fields.size(); ++i)
            order << quoteId(m_fields[m_order.fields[i]].name) +
                         (m_order.nocase[i] ? QStringLiteral(" COLLATE NOCASE") : QString());
        order << QStringLiteral("rowid");
        sql += QStringLiteral(" ORDER BY ") + order.join(u',');
        StmtUse q(m_conn->prepare(sql));
        if (m_master) bindValue(q.get(), 1, *mv);
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            Row row;
            row.rowid = sqlite3_column_int64(q.get(), 0);
            row.values.resize(n);
            for (size_t i = 0; i < n; ++i) row.values[i] = columnValue(q.get(), int(i) + 1);
            if (m_range && !inRange(row.values)) continue;
            m_rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) m_conn->fail(rc, QStringLiteral("Odczyt tabeli %1").arg(m_name));
    }
    // The snapshot is taken right after reading, so later writes by anyone make unchangedSinceLoad
    // false.
    takeSnapshot();
    rebuildVisible(true);
    placeCursor(keep, fallbackPos);
}

void Table::deferLoad()
{
    m_rows.clear();
    m_visible.clear();
    m_pos = -1;
    // Without a snapshot or shown master value, the next refresh or master move reads the file
    // instead of trusting an empty set.
    m_snapshot.reset();
    m_shownMasterValue.reset();
    m_deferred = true;
}

void Table::loadDeferred()
{
    // The flag is cleared even when the table has been closed meanwhile, so a closed table never
    // tries to load.
    m_deferred = false;
    if (!isOpen()) return;
    reload(0, 0);
    m_bof = true;
}

void Table::placeCursor(Bookmark keep, int fallbackPos)
{
    int pos = -1;
    if (keep != 0) {
        // Looks for the kept record among visible rows. When it is not visible any more, the
        // fallback position is used after clamping.
        for (int i = 0, c = visibleCount(); i < c; ++i)
            if (m_rows[size_t(rowOf(i))].rowid == keep) {
                pos = i;
                break;
            }
    }
    if (pos < 0) pos = fallbackPos;
    setPosition(pos);
    m_bof = m_eof = visibleCount() == 0;
}

Table::Snapshot Table::fileState() const
{
    Snapshot now;
    // This connection's change count, its rollback count and SQLite's data_version together change
    // whenever this connection or another one commits to the file, or when a rollback happens.
    now.totalChanges = sqlite3_total_changes64(m_conn->db());
    now.rollbacks = m_conn->rollbackCount();
    StmtUse q(m_conn->prepare(QStringLiteral("PRAGMA data_version")));
    if (sqlite3_step(q.get()) == SQLITE_ROW) now.dataVersion = sqlite3_column_int64(q.get(), 0);
    return now;
}

void Table::takeSnapshot()
{
    m_snapshot = fileState();
}

bool Table::unchangedSinceLoad() const
{
    // Without a snapshot, as after deferLoad, the set is always treated as changed.
    return m_snapshot && *m_snapshot == fileState();
}

void Table::setPosition(int pos)
{
    const int count = visibleCount();
    if (count == 0) {
        m_pos = -1;
        return;
    }
    // Example with 5 visible rows: position 9 becomes 4 and -1 becomes 0. An empty set gives -1.
    m_pos = std::clamp(pos, 0, count - 1);
}

int Table::recordCount() const
{
    return isOpen() ? visibleCount() : 0;
}

int Table::recNo() const
{
    ensureLoaded();
    return m_pos;
}

const Value& Table::currentValue(int fieldIndex) const
{
    ensureLoaded();
    // The order of checks sets the priority: the row under filter evaluation, then the key buffer,
    // then the edit buffer, then the stored current row.
    if (m_evalRow) return (*m_evalRow)[size_t(fieldIndex)];
    if (m_state == State::SetKey) return m_keyBuffer[size_t(fieldIndex)];
    if (m_state == State::Edit || m_state == State::Insert) return m_buffer[size_t(fieldIndex)];
    if (m_state == State::Inactive || m_pos < 0) return kNull;
    return m_rows[size_t(rowOf(m_pos))].values[size_t(fieldIndex)];
}

Bookmark Table::bookmark() const
{
    ensureLoaded();
    // Zero means no record. A record being inserted has no rowid yet, so it has no bookmark.
    if (!isOpen() || m_pos < 0 || m_state == State::Insert) return 0;
    return m_rows[size_t(rowOf(m_pos))].rowid;
}

bool Table::bookmarkValid(Bookmark b) const
{
    for (int i = 0, c = visibleCount(); i < c; ++i)
        if (m_rows[size_t(rowOf(i))].rowid == b) return true;
    return false;
}

bool Table::gotoBookmark(Bookmark b)
{
    // prepareMove may post a pending edit, which can move rows, so the search runs afterwards.
    prepareMove();
    for (int i = 0, c = visibleCount(); i < c; ++i) {
        if (m_rows[size_t(rowOf(i))].rowid == b) {
            m_pos = i;
            m_bof = m_eof = false;
            scrolled();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Table: navigation

void Table::prepareMove()
{
    // Moving first leaves key entry and settles any pending edit, here and in every open detail,
    // before positions change.
    ensureLoaded();
    requireOpen();
    if (m_state == State::SetKey) m_state = State::Browse;
    checkBrowseMode();
    for (const QPointer<Table>& d : guarded(m_details))
        if (d && d->isOpen()) d->prepareMove();
}

void Table::first()
{
    prepareMove();
    setPosition(0);
    m_bof = true;
    // BOF is always set, but EOF only for an empty set.
    m_eof = visibleCount() == 0;
    scrolled();
}

void Table::last()
{
    prepareMove();
    setPosition(visibleCount() - 1);
    m_eof = true;
    m_bof = visibleCount() == 0;
    scrolled();
}

void Table::next()
{
    prepareMove();
    // At the last row, or with no row, the cursor stays put, EOF is set and no scroll is
    // announced.
    if (m_pos >= 0 && m_pos + 1 < visibleCount()) {
        ++m_pos;
        m_bof = m_eof = false;
        scrolled();
    } else {
        m_eof = true;
    }
}

void Table::prior()
{
    prepareMove();
    if (m_pos > 0) {
        --m_pos;
        m_bof = m_eof = false;
        scrolled();
    } else {
        m_bof = true;
    }
}

void Table::moveTo(int pos)
{
    prepareMove();
    // Moving to the current position, or within an empty set, sends no notifications.
    if (visibleCount() == 0 || pos == m_pos) return;
    setPosition(pos);
    m_bof = m_eof = false;
    scrolled();
}

void Table::refresh()
{
    requireOpen();
    ensureLoaded();
    checkBrowseMode();
    const Bookmark before = bookmark();
    // Nothing written to the file since the set was read: only the filter may see it otherwise.
    if (!m_stale && unchangedSinceLoad() && (!m_master || sameMasterShown())) {
        rebuildVisible(true);
        placeCursor(before, m_pos);
    } else {
        reload(before, m_pos);
    }
    notifyData();
    // Scrolling is announced when the current record changed, or when there are details, since
    // they may need to follow new data.
    if (bookmark() != before || !m_details.empty()) scrolled();
}

void Table::refreshAfterRollback()
{
    if (!isOpen()) return;
    // A rollback while editing must not drop the typed values, so the reread waits until post or
    // cancel calls rereadIfStale.
    if (editing()) {
        m_stale = true;
        return;
    }
    refresh();
}

void Table::rereadIfStale()
{
    if (!m_stale) return;
    m_stale = false;
    reload(bookmark(), m_pos);
    notifyData();
}

void Table::scrolled()
{
    // Details follow first, then the current-record signal, then the after-scroll handler, so the
    // handler sees details already on the new master record.
    for (const QPointer<Table>& d : guarded(m_details))
        if (d && d->isOpen()) d->masterScrolled();
    notifyCurrent();
    if (m_afterScroll) m_afterScroll(*this);
}

bool Table::sameMasterShown() const
{
    const std::optional<Value> now = masterValue();
    // Two missing values count as the same master, and two present values must compare equal.
    return m_shownMasterValue.has_value() == now.has_value() &&
           (!now || compareValues(*m_shownMasterValue, *now, false) == 0);
}

void Table::masterScrolled()
{
    // Most moves of the master post the details first; a refresh, a post or a new filter of the
    // master does not, and typed changes are never dropped.
    checkBrowseMode();
    // Load-on-demand details just drop their rows and wait, unless an edit is still open. Rows are
    // loaded later, when needed.
    if (m_loadOnDemand && !editing()) {
        deferLoad();
        notifyData();
        scrolled();
        return;
    }
    if (sameMasterShown()) {
        // The same master record again: stay where we were, and read only what changed.
        if (!m_stale && unchangedSinceLoad()) {
            rebuildVisible(true);
            placeCursor(bookmark(), m_pos);
        } else {
            reload(bookmark(), m_pos);
        }
    } else {
        // A different master record starts the detail at its first row.
        reload(0, 0);
        m_bof = true;
    }
    notifyData();
    scrolled();
}

void Table::disableControls()
{
    ++m_disableCount;
}

void Table::enableControls()
{
    // Calls nest: two disables need two enables. Example: disable twice, enable once, and nothing
    // is emitted yet. At the last enable the held-back signals go out once each; held-back data
    // emits both dataChanged and currentChanged.
    if (m_disableCount > 0 && --m_disableCount == 0) {
        const bool state = m_pendingState, data = m_pendingData;
        m_pendingState = m_pendingData = false;
        if (state) Q_EMIT stateChanged();
        if (data) {
            Q_EMIT dataChanged();
            Q_EMIT currentChanged();
        }
    }
}

void Table::notifyState()
{
    if (m_disableCount > 0) {
        m_pendingState = true;
        return;
    }
    Q_EMIT stateChanged();
}

void Table::notifyField(int fieldIndex)
{
    if (m_disableCount > 0) {
        m_pendingData = true;
        return;
    }
    Q_EMIT recordChanged(fieldIndex);
}

void Table::notifyData()
{
    if (m_disableCount > 0) {
        m_pendingData = true;
        return;
    }
    Q_EMIT dataChanged();
}

void Table::notifyCurrent()
{
    if (m_disableCount > 0) {
        m_pendingData = true;
        return;
    }
    Q_EMIT currentChanged();
}

// ---------------------------------------------------------------------------------------
// Table: editing

void Table::edit()
{
    requireOpen();
    if (editing()) return;
    if (m_state == State::SetKey) m_state = State::Browse;
    // Editing an empty set starts an insert instead.
    if (visibleCount() == 0) {
        insert();
        return;
    }
    m_buffer = m_rows[size_t(rowOf(m_pos))].values;
    // m_changed records which fields were assigned, and doPost writes only those columns.
    m_changed.assign(m_buffer.size(), false);
    m_modified = false;
    m_state = State::Edit;
    notifyState();
}

void Table::insert()
{
    startInsert(false);
}

void Table::append()
{
    startInsert(true);
}

// The row of the new record is settled before anyone is told about it.
void Table::startInsert(bool atEnd)
{
    prepareMove();
    m_posBeforeInsert = m_pos;
    // Insert places the new row at the cursor, or at 0 when the set is empty (m_pos -1). Append
    // places it after the last visible row.
    m_insertPos = atEnd ? visibleCount() : std::max(m_pos, 0);
    m_buffer.assign(size_t(m_fields.size()), Value{});
    m_changed.assign(m_buffer.size(), false);
    m_modified = false;
    m_state = State::Insert;
    if (m_master && m_detailField >= 0) {
        if (const auto mv = masterValue()) {
            // A new detail record gets its master's link value and counts it as changed.
            // m_modified stays false, so a record with no other input is cancelled rather than
            // posted by checkBrowseMode.
            m_buffer[size_t(m_detailField)] = convertForField(m_detailField, *mv);
            m_changed[size_t(m_detailField)] = true;
        }
    }
    notifyState();
    notifyData();
    // The new-record handler runs after the state and data signals, so its assignments are
    // ordinary edits of the insert buffer.
    if (m_onNewRecord) m_onNewRecord(*this);
    scrolled();
}

void Table::cancel()
{
    if (!editing()) {
        // Outside editing, cancel only ends key entry.
        if (m_state == State::SetKey) m_state = State::Browse;
        return;
    }
    const bool wasInsert = m_state == State::Insert;
    m_state = State::Browse;
    m_buffer.clear();
    m_modified = false;
    notifyState();
    rereadIfStale();
    if (wasInsert) {
        // A cancelled insert returns to the row the cursor was on before it, clamped to the
        // current set.
        setPosition(m_posBeforeInsert);
        notifyData();
        scrolled();
    } else {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_changed[size_t(i)]) notifyField(i);
    }
}

void Table::checkBrowseMode()
{
    if (!editing()) return;
    // Connected editors can write their pending text here. A handler may also post or cancel
    // itself, so the state is checked again.
    Q_EMIT updateRecordRequested();
    if (!editing()) return;
    if (m_modified)
        post();
    else
        cancel();
}

// Null passes through unchanged. Blank text becomes null for numeric and logical fields. Text that
// does not parse, non-finite numbers and integers outside 32 bits throw InvalidValue. Logical
// values are stored as integer 0 or 1.
Value Table::convertForField(int fieldIndex, const Value& v) const
{
    if (isNull(v)) return v;
    const FieldDef& f = m_fields[fieldIndex];
    const AppLocale& loc = AppLocale::instance();
    auto invalid = [&](const QString& shown) {
        return StoreError(engine_code::InvalidValue,
                          QStringLiteral("\u201E%1\u201D nie jest poprawną wartością pola %2.").arg(shown, f.name));
    };
    const auto* text = std::get_if<QString>(&v);
    switch (f.type) {
    case FieldType::Text: {
        QString s;
        if (text)
            s = *text;
        else if (const auto* i = std::get_if<qint64>(&v))
            s = QString::number(*i);
        else
            s = loc.formatFloat(std::get<double>(v));
        // The length is counted in UTF-16 units. Example: size 3 and "abcd" gives "abc".
        if (f.size > 0 && s.size() > f.size) {
            // Cut on whole characters: half of a surrogate pair is no text at all.
            qsizetype keep = f.size;
            // s.at(keep) exists because the string is longer than keep. If a pair would be split,
            // both halves are dropped.
            if (s.at(keep - 1).isHighSurrogate() && s.at(keep).isLowSurrogate()) --keep;
            s.truncate(keep);
        }
        if (s.isEmpty()) return Value{};
        return s;
    }
    case FieldType::Integer:
    case FieldType::AutoInc: {
        qint64 r = 0;
        if (text) {
            if (text->trimmed().isEmpty()) return Value{};
            const auto p = loc.parseInt(*text);
            if (!p) throw invalid(*text);
            r = *p;
        } else if (const auto* i = std::get_if<qint64>(&v)) {
            r = *i;
        } else {
            const double d = std::get<double>(v);
            // Doubles whose magnitude exceeds 2147483647 are rejected before rounding. Example:
            // 3.6 rounds to 4.
            if (!std::isfinite(d) || std::fabs(d) > 2147483647.0) throw invalid(loc.formatFloat(d));
            r = std::llround(d);
        }
        if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
            throw invalid(QString::number(r));
        return r;
    }
    case FieldType::Logical: {
        if (text) {
            if (text->trimmed().isEmpty()) return Value{};
            bool b = false;
            if (!parseBool(*text, b)) throw invalid(*text);
            return qint64(b ? 1 : 0);
        }
        if (const auto* i = std::get_if<qint64>(&v)) return qint64(*i != 0 ? 1 : 0);
        return qint64(std::get<double>(v) != 0.0 ? 1 : 0);
    }
    case FieldType::Floating:
    case FieldType::Money: {
        double d = 0;
        if (text) {
            if (text->trimmed().isEmpty()) return Value{};
            const auto p = loc.parseFloat(*text);
            if (!p) throw invalid(*text);
            d = *p;
        } else if (const auto* i = std::get_if<qint64>(&v)) {
            d = double(*i);
        } else {
            d = std::get<double>(v);
        }
        // A number that was not text has no input text to show, so "?" stands in the message.
        if (!std::isfinite(d)) throw invalid(text ? *text : QStringLiteral("?"));
        return d;
    }
    case FieldType::Unknown:
        break;
    }
    // Fields of unknown type keep the value as given.
    return v;
}

void Table::assign(int fieldIndex, Value v)
{
    requireOpen();
    if (m_state == State::SetKey) {
        // Key entry converts the value but skips edit mode, the modified flag and the change
        // handlers.
        m_keyBuffer[size_t(fieldIndex)] = convertForField(fieldIndex, v);
        return;
    }
    if (!editing())
        throw StoreError(engine_code::NotEditing,
                         QStringLiteral("Tabela %1 nie jest w trybie edycji.").arg(m_name));
    if (m_fields[fieldIndex].type == FieldType::AutoInc)
        throw StoreError(engine_code::InvalidValue,
                         QStringLiteral("Pole %1 nadaje tabela, nie można go zmienić.").arg(m_fields[fieldIndex].name));
    m_buffer[size_t(fieldIndex)] = convertForField(fieldIndex, v);
    m_changed[size_t(fieldIndex)] = true;
    m_modified = true;
    notifyField(fieldIndex);
    // A copy: the rule may replace the rules or reopen the table while it runs.
    const ChangeHandler h = m_onChange[size_t(fieldIndex)];
    // A rule that keeps setting its own field would never end; a few levels are plenty.
    if (h && m_changeDepth < 16) {
        ++m_changeDepth;
        try {
            h(Field(this, fieldIndex));
        } catch (...) {
            --m_changeDepth;
            throw;
        }
        --m_changeDepth;
    }
}

void Table::post()
{
    requireOpen();
    if (!editing()) return;
    Q_EMIT updateRecordRequested();
    if (!editing()) return;
    // The post check runs for every insert and for modified edits. A non-empty message refuses the
    // post with that text.
    if (m_postCheck && (m_state == State::Insert || m_modified)) {
        if (const QString why = m_postCheck(*this); !why.isEmpty()) throw StoreError(engine_code::InvalidValue, why);
    }
    try {
        doPost();
    } catch (const StoreError& e) {
        // The error handler can turn the failure into PostAbandoned, which carries the original
        // error.
        if (m_onPostError && m_onPostError(*this, e) == PostErrorAction::Abandon) throw PostAbandoned(e);
        throw;
    }
}

void Table::doPost()
{
    const bool wasInsert = m_state == State::Insert;
    // An unmodified edit is cancelled, not written.
    if (!wasInsert && !m_modified) {
        cancel();
        return;
    }
    Row row;
    const int oldRow = wasInsert ? -1 : rowOf(m_pos);
    const size_t n = m_buffer.size();
    // One statement is atomic by itself; the savepoint keeps the counter and the row together
    // when no transaction of the caller does.
    const bool own = m_conn->transactionDepth() == 0;
    // The set stays current after our own write when nothing else wrote since it was read.
    const bool wasCurrent = !m_stale && unchangedSinceLoad();
    // The connection's transaction is begun here only when none is open. Inside the caller's
    // transaction the write commits or rolls back with it.
    if (own) m_conn->begin();
    try {
        if (wasInsert) {
            // The AutoInc number is taken inside the transaction, so a failed insert rolls it back
            // with the row. On failure the buffer field is reset to null, so a retry takes a fresh
            // number.
            if (m_autoIncField >= 0) m_buffer[size_t(m_autoIncField)] = m_conn->nextAutoInc();
            StmtUse q(m_conn->prepare(m_insertSql));
            for (size_t i = 0; i < n; ++i) bindValueInPlace(q.get(), int(i) + 1, m_buffer[i]);
            const int rc = sqlite3_step(q.get());
            if (rc != SQLITE_DONE) m_conn->fail(rc, QStringLiteral("Zapis do tabeli %1").arg(m_name));
            row.rowid = sqlite3_last_insert_rowid(m_conn->db());
        } else {
            row.rowid = m_rows[size_t(oldRow)].rowid;
            QStringList sets;
            std::vector<size_t> idx;
            // Example: with changes to fields 1 and 3, the UPDATE sets those two columns, binds
            // them as parameters 1 and 2, and binds the rowid as parameter 3.
            for (size_t i = 0; i < n; ++i)
                if (m_changed[i]) {
                    sets << m_quoted[i] + QStringLiteral("=?");
                    idx.push_back(i);
                }
            StmtUse q(m_conn->prepare(
                QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(quoteId(m_sqlName), sets.join(u','))));
            for (size_t k = 0; k < idx.size(); ++k) bindValueInPlace(q.get(), int(k) + 1, m_buffer[idx[k]]);
            sqlite3_bind_int64(q.get(), int(idx.size()) + 1, row.rowid);
            const int rc = sqlite3_step(q.get());
            if (rc != SQLITE_DONE) m_conn->fail(rc, QStringLiteral("Zapis do tabeli %1").arg(m_name));
            // No changed row means another writer deleted the record after it was read.
            if (sqlite3_changes(m_conn->db()) == 0)
                throw StoreError(engine_code::NoRecord,
                                 QStringLiteral("Rekord tabeli %1 został w międzyczasie usunięty.").arg(m_name));
        }
        if (own) m_conn->commit();
    } catch (...) {
        if (wasInsert && m_autoIncField >= 0) m_buffer[size_t(m_autoIncField)] = Value{};
        if (own) {
            try {
                // Errors from the rollback itself are swallowed, so the original error reaches the
                // caller.
                m_conn->rollback();
            } catch (...) {
            }
        }
        // After a failure the state and buffer are unchanged, so the typed values stay for
        // correction and another post.
        throw;
    }
    row.values = std::move(m_buffer);
    m_buffer.clear();
    m_state = State::Browse;
    m_modified = false;
    placeRow(std::move(row), oldRow, wasInsert ? m_posBeforeInsert : m_pos);
    // The snapshot is renewed only if the set was current before this write. A write by someone
    // else in between still forces the next refresh to reread.
    if (wasCurrent) takeSnapshot();
    rereadIfStale();
    notifyState();
    notifyData();
    // Inserts, and tables with details, announce a scroll so details follow the record; other
    // edits only refresh the current record.
    if (wasInsert || !m_details.empty()) scrolled();
    else notifyCurrent();
}

// Puts a written row where the set's order wants it, or drops it when the set does not show
// it any more; the cursor follows the row when it stays visible.
void Table::placeRow(Row&& row, int oldRowIndex, int fallbackPos)
{
    // An edit that leaves the record where the order has it is the common case (a loop over a
    // register saving rates or values): replace the row where it stands.
    if (oldRowIndex >= 0 && matchesMaster(row.values) && inRange(row.values)) {
        // The row keeps its place only if it still sorts strictly between its neighbours. Rows
        // with the same key are told apart by rowid.
        const size_t i = size_t(oldRowIndex);
        const bool afterPrev = i == 0 || compareRows(m_rows[i - 1], row) < 0;
        const bool beforeNext = i + 1 >= m_rows.size() || compareRows(row, m_rows[i + 1]) < 0;
        if (afterPrev && beforeNext) {
            row.accepted = accepts(row.values);
            const bool visibilityChanged = m_filtered && row.accepted != m_rows[i].accepted;
            m_rows[i] = std::move(row);
            int pos = oldRowIndex;
            if (m_filtered) {
                if (visibilityChanged) rebuildVisible(false);
                // m_visible holds row indexes in ascending order, so lower_bound on the row index
                // gives its visible position. A row now rejected by the filter has none.
                pos = m_rows[i].accepted
                          ? int(std::lower_bound(m_visible.begin(), m_visible.end(), oldRowIndex) - m_visible.begin())
                          : -1;
            }
            setPosition(pos >= 0 ? pos : fallbackPos);
            m_bof = m_eof = visibleCount() == 0;
            return;
        }
    }
    // Otherwise the row is taken out and put back at its sorted place. A row that no longer
    // matches the master or the range stays out, and the cursor falls back to the given position.
    if (oldRowIndex >= 0) m_rows.erase(m_rows.begin() + oldRowIndex);
    int at = -1;
    if (matchesMaster(row.values) && inRange(row.values)) {
        row.accepted = accepts(row.values);
        at = sortedPosition(row);
        m_rows.insert(m_rows.begin() + at, std::move(row));
    }
    int pos = -1;
    if (m_filtered) {
        rebuildVisible(false);
        if (at >= 0 && m_rows[size_t(at)].accepted) {
            pos = int(std::lower_bound(m_visible.begin(), m_visible.end(), at) - m_visible.begin());
        }
    } else {
        pos = at;
    }
    setPosition(pos >= 0 ? pos : fallbackPos);
    m_bof = m_eof = visibleCount() == 0;
}

void Table::remove()
{
    requireOpen();
    // Deleting during an insert just discards the new record.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // An open edit is cancelled and its changes are lost. The record as stored is what gets
    // deleted.
    if (m_state == State::Edit) cancel();
    if (visibleCount() == 0 || m_pos < 0)
        throw StoreError(engine_code::NoRecord, QStringLiteral("Brak rekordu do usunięcia w tabeli %1.").arg(m_name));
    const int r = rowOf(m_pos);
    const bool wasCurrent = !m_stale && unchangedSinceLoad();
    // No transaction is opened here. The DELETE statement is atomic on its own.
    StmtUse q(m_conn->prepare(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(quoteId(m_sqlName))));
    sqlite3_bind_int64(q.get(), 1, m_rows[size_t(r)].rowid);
    const int rc = sqlite3_step(q.get());
    if (rc != SQLITE_DONE) m_conn->fail(rc, QStringLiteral("Usuwanie z tabeli %1").arg(m_name));
    m_rows.erase(m_rows.begin() + r);
    if (wasCurrent) takeSnapshot();
    rebuildVisible(false);
    // Keeping the index puts the cursor on the next record, or on the new last record when the
    // deleted one was last.
    setPosition(m_pos);
    m_bof = m_eof = visibleCount() == 0;
    notifyData();
    scrolled();
}

// ---------------------------------------------------------------------------------------
// Table: filter, master, index, keys, ranges

void Table::setFilter(FilterHandler filter)
{
    m_filter = std::move(filter);
}

void Table::setFiltered(bool on)
{
    if (on == m_filtered) return;
    // On a closed table only the flag is stored; the filter is applied when rows are next loaded.
    if (!isOpen()) {
        m_filtered = on;
        return;
    }
    checkBrowseMode();
    m_filtered = on;
    rebuildVisible(true);
    setPosition(0);
    m_bof = true;
    m_eof = visibleCount() == 0;
    notifyData();
    scrolled();
}

void Table::setMaster(Table* master, const QString& masterField, const QString& detailField)
{
    if (m_master) {
        auto& d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    m_master = master;
    m_masterField = -1;
    m_detailField = -1;
    if (m_master) {
        m_master->m_details.push_back(this);
        // Field indexes resolve only for open tables. The names are kept, so resolveMasterLink
        // fixes them when the tables open.
        m_masterField = m_master->isOpen() ? m_master->fieldIndex(masterField) : -1;
        m_detailField = isOpen() ? fieldIndex(detailField) : -1;
        m_masterLinkFields = {masterField, detailField};
    } else {
        m_masterLinkFields = {};
    }
    if (isOpen()) {
        resolveMasterLink();
        checkBrowseMode();
        reload(0, 0);
        notifyData();
        scrolled();
    }
}

void Table::resolveMasterLink()
{
    if (!m_master) return;
    m_masterField = m_master->fieldIndex(m_masterLinkFields.first);
    m_detailField = fieldIndex(m_masterLinkFields.second);
}

void Table::setIndexName(const QString& name)
{
    if (!isOpen()) {
        m_indexName = name;
        return;
    }
    checkBrowseMode();
    const QString old = m_indexName;
    m_indexName = name;
    // An unknown name restores the previous index and order before the error reaches the caller.
    try {
        updateOrderKey();
    } catch (...) {
        m_indexName = old;
        updateOrderKey();
        throw;
    }
    reload(bookmark(), m_pos);
    notifyData();
    scrolled();
}

int Table::keyFieldCount() const
{
    // Counts the fields listed by the first primary index, including names the table may lack.
    for (const IndexDef& ix : m_indexes)
        if (ix.primary()) return int(ix.fieldList().size());
    return 0;
}

bool Table::findKey(const QList<Value>& values)
{
    prepareMove();
    QList<Value> key;
    const size_t n = std::min(size_t(values.size()), m_order.fields.size());
    try {
        // A value that cannot be converted cannot match any row, so the search reports false
        // without raising an error.
        for (size_t i = 0; i < n; ++i) key << convertForField(m_order.fields[i], values[qsizetype(i)]);
    } catch (const StoreError&) {
        return false;
    }
    // Binary search for the first visible row not below the key. It relies on the rows being in
    // order-key order. An empty key matches the first row, if there is one.
    int lo = 0, hi = visibleCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (comparePrefix(m_rows[size_t(rowOf(mid))].values, key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= visibleCount() || comparePrefix(m_rows[size_t(rowOf(lo))].values, key) != 0) return false;
    m_pos = lo;
    m_bof = m_eof = false;
    scrolled();
    return true;
}

bool Table::locate(const QString& fieldName, const Value& value, bool caseInsensitive)
{
    prepareMove();
    const int fi = fieldIndex(fieldName);
    // Unlike a bad value, an unknown field name is reported as an error.
    if (fi < 0) throw StoreError(engine_code::UnknownField, QStringLiteral("Tabela %1 nie ma pola %2.").arg(m_name, fieldName));
    Value wanted;
    try {
        wanted = convertForField(fi, value);
    } catch (const StoreError&) {
        return false;
    }
    const bool text = m_fields[fi].type == FieldType::Text;
    // Linear search over visible rows in their current order, stopping at the first match.
    for (int i = 0, c = visibleCount(); i < c; ++i) {
        const Value& v = m_rows[size_t(rowOf(i))].values[size_t(fi)];
        bool same;
        if (text && caseInsensitive) {
            // For case-insensitive text a null compares as an empty string, so it matches an empty
            // search value.
            const QString a = isNull(v) ? QString() : std::get<QString>(v);
            const QString b = isNull(wanted) ? QString() : std::get<QString>(wanted);
            same = a.compare(b, Qt::CaseInsensitive) == 0;
        } else {
            same = compareValues(v, wanted, false) == 0;
        }
        if (same) {
            m_pos = i;
            m_bof = m_eof = false;
            scrolled();
            return true;
        }
    }
    return false;
}

void Table::setKey()
{
    requireOpen();
    checkBrowseMode();
    // Key entry starts with all fields null. Values written to m_keyBuffer through assign while in
    // SetKey form the search key for gotoKey.
    m_keyBuffer.assign(size_t(m_fields.size()), Value{});
    m_state = State::SetKey;
}

bool Table::gotoKey()
{
    requireOpen();
    if (m_state != State::SetKey) return false;
    QList<Value> key;
    // The key takes one value per order field, in key order. Fields that were not set stay null.
    for (int f : m_order.fields) key << m_keyBuffer[size_t(f)];
    m_state = State::Browse;
    return findKey(key);
}

void Table::setRange(const QList<Value>& from, const QList<Value>& to)
{
    requireOpen();
    checkBrowseMode();
    Range r;
    // Bounds are converted per order field, and values beyond the key's length are ignored. A
    // conversion error throws before the range is replaced.
    for (qsizetype i = 0; i < from.size() && size_t(i) < m_order.fields.size(); ++i)
        r.from << convertForField(m_order.fields[size_t(i)], from[i]);
    for (qsizetype i = 0; i < to.size() && size_t(i) < m_order.fields.size(); ++i)
        r.to << convertForField(m_order.fields[size_t(i)], to[i]);
    m_range = r;
    reload(0, 0);
    m_bof = true;
    notifyData();
    scrolled();
}

void Table::cancelRange()
{
    if (!m_range) return;
    m_range.reset();
    if (!isOpen()) return;
    checkBrowseMode();
    reload(bookmark(), m_pos);
    notifyData();
    scrolled();
}

// ---------------------------------------------------------------------------------------
// Table: views

int Table::viewRowCount() const
{
    // While inserting, views show one extra row for the record being entered.
    return recordCount() + (m_state == State::Insert ? 1 : 0);
}

int Table::viewCurrentRow() const
{
    ensureLoaded();
    return m_state == State::Insert ? m_insertPos : m_pos;
}

const Value& Table::viewValue(int row, int fieldIndex) const
{
    if (m_state == State::Insert) {
        if (row == m_insertPos) return m_buffer[size_t(fieldIndex)];
        // Rows after the inserted one shift by one. Example: with the insert at row 2, view row 3
        // shows visible row 2.
        if (row > m_insertPos) --row;
    } else if (m_state == State::Edit && row == m_pos) {
        return m_buffer[size_t(fieldIndex)];
    }
    if (row < 0 || row >= visibleCount()) return kNull;
    return m_rows[size_t(rowOf(row))].values[size_t(fieldIndex)];
}

Bookmark Table::viewBookmark(int row) const
{
    if (m_state == State::Insert) {
        // The row being inserted has no bookmark.
        if (row == m_insertPos) return 0;
        if (row > m_insertPos) --row;
    }
    if (row < 0 || row >= visibleCount()) return 0;
    return m_rows[size_t(rowOf(row))].rowid;
}

void Table::moveToViewRow(int row)
{
    if (row == viewCurrentRow()) return;
    // Posting the record being edited may move rows about: go to the record the row showed.
    const Bookmark target = viewBookmark(row);
    // Going by bookmark lands on the intended record even if posting the current one moved rows.
    // Without a bookmark the view row is mapped back to a visible position.
    if (target != 0 && gotoBookmark(target)) return;
    if (m_state == State::Insert && row > m_insertPos) --row;
    moveTo(row);
}

} // namespace dromak
