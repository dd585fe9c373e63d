#pragma once

#include "core/store/store_error.h"
#include "core/store/value.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dromak {

class StoreSession;
class Table;
namespace store_detail {
class Connection;
}

// Handle of one field of a cursor. Reads come from the record the cursor stands on (or the one
// being edited); writes need edit or insert state.
class Field {
public:
    Field(Table* table, int index) : m_table(table), m_index(index) {}

    [[nodiscard]] int index() const { return m_index; }
    [[nodiscard]] const QString& name() const;
    [[nodiscard]] FieldType type() const;
    [[nodiscard]] int size() const;
    [[nodiscard]] bool readOnly() const { return type() == FieldType::AutoInc; }

    [[nodiscard]] const Value& value() const;
    [[nodiscard]] bool isNull() const;
    // Empty reads as "" or 0. Text of numbers uses the application locale (decimal comma).
    [[nodiscard]] QString asString() const;
    [[nodiscard]] qint64 asInt() const;
    [[nodiscard]] double asDouble() const;
    [[nodiscard]] bool asBool() const;
    // The text shown in grids: currency, display format and the like.
    [[nodiscard]] QString displayText() const;

    void setValue(const Value& v);
    // Empty text clears the field; text a number field cannot take raises InvalidValue and
    // leaves the field as it was.
    void setAsString(const QString& text);
    void setInt(qint64 v) { setValue(Value(v)); }
    void setDouble(double v) { setValue(Value(v)); }
    void setBool(bool v) { setValue(Value(qint64(v ? 1 : 0))); }
    void clear() { setValue(Value()); }

private:
    Table* m_table;
    int m_index;
};

// How a field is shown: currency ("12,50 zł"), a display format such as "### ### ##0.00", an
// edit mask such as "9999.99.99".
struct FieldDisplay {
    bool currency = false;
    QString displayFormat;
    QString editMask;
    QString displayLabel;
};

using Bookmark = qint64;

enum class PostErrorAction { Fail, Abandon };

// A cursor over one table file: the set of records it shows (restricted by its master, key
// range and filter, ordered by its current index), the record it stands on and its edit state.
// The active set is held in memory; every write goes straight to the file.
class Table : public QObject {
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert, SetKey };

    Table(StoreSession& session, QString name, QObject* parent = nullptr);
    ~Table() override;

    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] StoreSession& session() const { return m_session; }

    // --- file -------------------------------------------------------------------------
    void setFileName(const QString& path);
    [[nodiscard]] const QString& fileName() const { return m_fileName; }
    void setExclusive(bool exclusive) { m_exclusive = exclusive; }
    [[nodiscard]] bool exclusive() const { return m_exclusive; }
    void open();   // raises StoreError; the table stays closed then
    void close();  // pending changes are dropped
    [[nodiscard]] bool isOpen() const { return m_state != State::Inactive; }
    [[nodiscard]] bool readOnlyFile() const;
    void flushBuffers();

    // --- structure --------------------------------------------------------------------
    [[nodiscard]] const QList<FieldDef>& fieldDefs() const { return m_fields; }
    [[nodiscard]] const QList<IndexDef>& indexDefs() const { return m_indexes; }
    [[nodiscard]] QString sqlName() const { return m_sqlName; }
    [[nodiscard]] int fieldCount() const { return int(m_fields.size()); }
    [[nodiscard]] int fieldIndex(const QString& name) const;  // -1 when there is none
    [[nodiscard]] bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    [[nodiscard]] Field field(const QString& name);            // raises UnknownField
    [[nodiscard]] Field field(int index) { return Field(this, index); }
    void setFieldDisplay(const QString& name, FieldDisplay display);
    [[nodiscard]] const FieldDisplay& fieldDisplay(int index) const;
    // A value of the field as text (what Field::asString gives) and as shown in grids (what
    // Field::displayText gives), for any value, not only the current record's.
    [[nodiscard]] QString textOf(int fieldIndex, const Value& value) const;
    [[nodiscard]] QString displayTextOf(int fieldIndex, const Value& value) const;
    // Adds an index to an exclusively open table.
    void addIndex(const IndexDef& index);
    // Drops every index of the table file (exclusive open only); the structure lists lose them.
    void dropAllIndexes();
    // SQLite's own check of the file; empty when the file is sound.
    [[nodiscard]] QString integrityProblem();

    // --- navigation -------------------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    [[nodiscard]] bool eof() const
    {
        ensureLoaded();
        return m_eof;
    }
    [[nodiscard]] bool bof() const
    {
        ensureLoaded();
        return m_bof;
    }
    [[nodiscard]] int recordCount() const;
    [[nodiscard]] bool isEmpty() const { return recordCount() == 0; }
    [[nodiscard]] int recNo() const;  // 0-based position in the set, -1 without a record
    void moveTo(int recNo);
    // Re-reads the set from the file (what other cursors wrote), staying on the same record.
    void refresh();
    [[nodiscard]] Bookmark bookmark() const;  // 0 without a record
    [[nodiscard]] bool bookmarkValid(Bookmark b) const;
    bool gotoBookmark(Bookmark b);
    // Grid loops: while disabled, views are not told about every move.
    void disableControls();
    void enableControls();
    [[nodiscard]] bool controlsDisabled() const { return m_disableCount > 0; }

    // A cursor read on demand (a second cursor used only by commands) does not read its set
    // when it opens or its master moves, only when something first looks at it.
    void setLoadOnDemand(bool on) { m_loadOnDemand = on; }

    // --- editing ----------------------------------------------------------------------
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool editing() const { return m_state == State::Edit || m_state == State::Insert; }
    [[nodiscard]] bool modified() const { return m_modified; }
    void edit();    // on an empty set this inserts, as users of the data expect
    void insert();  // a new record at the current position
    void append();  // a new record at the end
    void post();
    void cancel();
    void remove();  // deletes the current record; fails on an empty set
    // Posts a modified record, cancels an untouched one.
    void checkBrowseMode();

    // --- rules ------------------------------------------------------------------------
    using ChangeHandler = std::function<void(Field)>;
    void setOnChange(const QString& fieldName, ChangeHandler handler);
    using FilterHandler = std::function<bool(Table&)>;
    void setFilter(FilterHandler filter);
    void setFiltered(bool on);
    [[nodiscard]] bool filtered() const { return m_filtered; }
    using ScrollHandler = std::function<void(Table&)>;
    void setAfterScroll(ScrollHandler handler) { m_afterScroll = std::move(handler); }
    using PostErrorHandler = std::function<PostErrorAction(Table&, const StoreError&)>;
    void setOnPostError(PostErrorHandler handler) { m_onPostError = std::move(handler); }
    // A last look at a new or changed record before it is written, whatever asked for the post
    // (a save, a move of the cursor or of its master): a non-empty answer refuses the post with
    // that text, and the record stays in editing with all it holds.
    using PostCheck = std::function<QString(Table&)>;
    void setPostCheck(PostCheck check) { m_postCheck = std::move(check); }
    using NewRecordHandler = std::function<void(Table&)>;
    void setOnNewRecord(NewRecordHandler handler) { m_onNewRecord = std::move(handler); }

    // --- master and detail ------------------------------------------------------------
    // Shows only the records whose detailField equals the master's masterField.
    void setMaster(Table* master, const QString& masterField, const QString& detailField);
    void clearMaster() { setMaster(nullptr, {}, {}); }
    [[nodiscard]] Table* master() const { return m_master; }
    // The master's field and this table's field the link joins.
    [[nodiscard]] const std::pair<QString, QString>& masterLink() const { return m_masterLinkFields; }

    // --- indexes, keys, ranges --------------------------------------------------------
    void setIndexName(const QString& name);  // "" = primary
    [[nodiscard]] const QString& indexName() const { return m_indexName; }
    [[nodiscard]] int keyFieldCount() const;  // fields of the primary index
    // Positions on the first record whose leading index fields equal the values.
    bool findKey(const QList<Value>& values);
    // Positions on the first record whose field equals the value.
    bool locate(const QString& fieldName, const Value& value, bool caseInsensitive);
    void setKey();    // key state: field writes go to the search key
    bool gotoKey();   // finds the key set in key state
    void setRange(const QList<Value>& from, const QList<Value>& to);
    void cancelRange();
    [[nodiscard]] bool hasRange() const { return m_range.has_value(); }

    // --- views (grids) ----------------------------------------------------------------
    // Rows as a view shows them: the set plus a record being inserted.
    [[nodiscard]] int viewRowCount() const;
    [[nodiscard]] int viewCurrentRow() const;
    [[nodiscard]] const Value& viewValue(int row, int fieldIndex) const;
    [[nodiscard]] Bookmark viewBookmark(int row) const;
    void moveToViewRow(int row);

    // The value as the field stores it: text cut to the field's size, numbers read from text
    // through the application locale. Raises InvalidValue for what the field cannot take.
    [[nodiscard]] Value convertForField(int fieldIndex, const Value& v) const;

    // Internal to the engine.
    [[nodiscard]] store_detail::Connection* connection() const { return m_conn; }
    // After a rollback: re-reads the set now, or when the record being edited is done with.
    void refreshAfterRollback();
    const Value& currentValue(int fieldIndex) const;
    void assign(int fieldIndex, Value v);

Q_SIGNALS:
    void dataChanged();          // the set changed as a whole
    void currentChanged();       // another record became current
    void recordChanged(int fieldIndex);  // a field of the current record changed
    void stateChanged();
    // A post is about to write the record: bound editors hand over the text being typed.
    void updateRecordRequested();
    void opened();
    void closed();

private:
    struct Row {
        Bookmark rowid = 0;
        std::vector<Value> values;
        bool accepted = true;  // by the filter, when it is on
    };
    struct Range {
        QList<Value> from, to;
    };
    struct OrderKey {
        std::vector<int> fields;
        std::vector<bool> nocase;
    };

    void requireOpen() const;
    void requireBrowseForMove();
    void loadMeta();
    void reload(Bookmark keep, int fallbackPos);
    void placeCursor(Bookmark keep, int fallbackPos);
    // What the file looked like when the set was read: changes through this connection,
    // rollbacks, and commits of other connections.
    struct Snapshot {
        qint64 totalChanges = 0;
        quint64 rollbacks = 0;
        qint64 dataVersion = 0;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    [[nodiscard]] Snapshot fileState() const;
    void takeSnapshot();
    [[nodiscard]] bool unchangedSinceLoad() const;
    [[nodiscard]] bool sameMasterShown() const;
    [[nodiscard]] bool accepts(const std::vector<Value>& values);
    [[nodiscard]] bool inRange(const std::vector<Value>& values) const;
    [[nodiscard]] bool matchesMaster(const std::vector<Value>& values) const;
    [[nodiscard]] int compareRows(const Row& a, const Row& b) const;
    [[nodiscard]] int comparePrefix(const std::vector<Value>& values, const QList<Value>& key) const;
    [[nodiscard]] int sortedPosition(const Row& row) const;
    void updateOrderKey();
    [[nodiscard]] std::optional<Value> masterValue() const;
    void setPosition(int pos);   // position in m_visible, clamped
    void scrolled();             // after-scroll rule and views
    void masterScrolled();       // called by the master when it moves
    void doPost();
    void startInsert(bool atEnd);
    void placeRow(Row&& row, int oldRowIndex, int fallbackPos);
    void notifyData();
    void notifyCurrent();
    void notifyState();
    void rereadIfStale();
    void notifyField(int fieldIndex);
    void prepareMove();
    void resolveMasterLink();
    void rebuildVisible(bool evaluate);
    [[nodiscard]] int rowOf(int pos) const { return m_filtered ? m_visible[size_t(pos)] : pos; }
    [[nodiscard]] int visibleCount() const
    {
        ensureLoaded();
        return m_filtered ? int(m_visible.size()) : int(m_rows.size());
    }
    // A set read on demand is read at its first use.
    void ensureLoaded() const
    {
        if (m_deferred) const_cast<Table*>(this)->loadDeferred();
    }
    void loadDeferred();
    void deferLoad();

    StoreSession& m_session;
    QString m_name;
    QString m_fileName;
    bool m_exclusive = false;
    store_detail::Connection* m_conn = nullptr;

    QString m_sqlName;
    QStringList m_quoted;  // field names quoted for SQL
    QString m_insertSql;
    std::optional<Snapshot> m_snapshot;
    bool m_loadOnDemand = false;
    bool m_deferred = false;
    QList<FieldDef> m_fields;
    QList<IndexDef> m_indexes;
    std::vector<FieldDisplay> m_display;
    std::vector<ChangeHandler> m_onChange;
    QHash<QString, FieldDisplay> m_displayByName;
    QHash<QString, ChangeHandler> m_onChangeByName;
    QHash<QString, int> m_fieldByName;  // upper-case names
    int m_autoIncField = -1;

    State m_state = State::Inactive;
    std::vector<Row> m_rows;        // the set, in index order
    std::vector<int> m_visible;     // rows accepted by the filter, in order
    int m_pos = -1;                 // into m_visible
    bool m_eof = true;
    bool m_bof = true;
    std::vector<Value> m_buffer;    // the record being edited or inserted
    std::vector<bool> m_changed;
    bool m_modified = false;
    bool m_stale = false;           // rows may be gone: re-read after the post or cancel
    int m_insertPos = -1;           // view row of the record being inserted
    int m_posBeforeInsert = -1;
    std::vector<Value> m_keyBuffer;
    const std::vector<Value>* m_evalRow = nullptr;  // record shown to the filter

    QString m_indexName;
    OrderKey m_order;
    std::optional<Range> m_range;
    FilterHandler m_filter;
    bool m_filtered = false;
    ScrollHandler m_afterScroll;
    PostErrorHandler m_onPostError;
    PostCheck m_postCheck;
    NewRecordHandler m_onNewRecord;

    Table* m_master = nullptr;
    std::pair<QString, QString> m_masterLinkFields;
    int m_masterField = -1;
    int m_detailField = -1;
    std::optional<Value> m_shownMasterValue;  // the master's key the set was read for
    std::vector<Table*> m_details;

    int m_disableCount = 0;
    bool m_pendingData = false;
    bool m_pendingState = false;
    int m_changeDepth = 0;
};

// Keeps the bound controls from following a cursor while a command walks or writes it, and
// gives them back however the scope ends.
class ControlsOff {
public:
    explicit ControlsOff(Table& t)
        : m_t(t)
    {
        m_t.disableControls();
    }
    ~ControlsOff() { m_t.enableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    Table& m_t;
};

} // namespace dromak
