/*
 * Ties line edits and editable combo boxes to one field of a Table. FieldBinding does the work:
 * bind connects the table's signals so the editor shows the current record's text, markTyped puts
 * the table into editing on the first keystroke, and commit writes the text back when focus leaves
 * for good, on Enter, or when the table asks for its record to be updated. m_busy marks the
 * binding's own writes, so the signals they raise do not reload the editor, and m_typed keeps
 * typed text from being overwritten. The widgets supply the text getter and setter, apply the
 * field's mask or length on bind and on each open, and stop a read-only combo box from changing by
 * keyboard, wheel or popup.
 */
#include "ui/widgets/db_edits.h"

#include "core/store/store_routines.h"
#include "ui/widgets/field_text.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>

namespace dromak::ui {

namespace {

// Focus that leaves for a popup or another window comes back; the text is not finished yet.
bool leavesForGood(const QFocusEvent* event)
{
    // Any other reason, such as a Tab or a mouse click elsewhere, commits the text.
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// ---------------------------------------------------------------------------------------
// FieldBinding

FieldBinding::~FieldBinding()
{
    // The connected lambdas capture this, so they are cut before the binding goes away.
    unbind();
}

void FieldBinding::bind(QWidget* editor, Table* table, const QString& field, MessagePort* port,
                        std::function<QString()> text, std::function<void(const QString&)> show)
{
    // Rebinding starts clean: old connections are cut and the typed flag is cleared.
    unbind();
    m_editor = editor;
    m_table = table;
    m_field = field;
    m_port = port;
    m_text = std::move(text);
    m_show = std::move(show);
    if (table && editor) {
        auto moved = [this] {
            // Moving between records, data changes, opening and closing all reload the text and
            // drop what was typed, unless our own write raised the signal.
            if (!m_busy) refresh();
        };
        m_connections << QObject::connect(table, &Table::currentChanged, editor, moved)
                      << QObject::connect(table, &Table::dataChanged, editor, moved)
                      << QObject::connect(table, &Table::opened, editor, moved)
                      << QObject::connect(table, &Table::closed, editor, moved)
                      << QObject::connect(table, &Table::stateChanged, editor,
                                          [this] {
                                              // Our own edit() must not wipe what is being typed.
                                              if (m_busy || !m_table) return;
                                              // While the table is editing and text is typed, it
                                              // is kept; once editing ends, for instance on post
                                              // or cancel, the stored value is shown again.
                                              if (!m_table->editing() || !m_typed) refresh();
                                          })
                      << QObject::connect(table, &Table::recordChanged, editor,
                                          [this](int index) {
                                              // Only a change to this binding's own field reloads
                                              // it; changes to other fields leave typed text
                                              // alone.
                                              if (!m_busy && index == fieldIndex()) refresh();
                                          })
                      << QObject::connect(table, &Table::updateRecordRequested, editor, [this] { commit(); });
    }
    // Runs even without a table, in which case the editor is shown empty.
    refresh();
}

void FieldBinding::unbind()
{
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    // The editor and the text functions stay, so a later refresh shows empty text.
    m_table = nullptr;
    m_typed = false;
}

int FieldBinding::fieldIndex() const
{
    return m_table ? m_table->fieldIndex(m_field) : -1;
}

void FieldBinding::markTyped()
{
    const bool first = !m_typed;
    m_typed = true;
    // Only the first keystroke since the last refresh or commit tries to put the table into
    // editing; later ones just keep m_typed set.
    if (!first || m_busy || !m_table || !m_table->isOpen() || m_table->editing()) return;
    m_busy = true;
    try {
        // m_busy is set around this call so the table signals it raises do not refresh and wipe
        // the keystroke.
        WymusEdycje(*m_table);
        m_busy = false;
    } catch (const StoreError& e) {
        m_busy = false;
        showStoreError(m_port, m_editor, e);
        // On refusal the error is reported and the editor goes back to the stored text, which also
        // clears m_typed.
        refresh();
    }
}

bool FieldBinding::commit()
{
    // Nothing typed, or a write already under way, counts as success, so focus-out and Enter with
    // no change do nothing.
    if (!m_typed || m_busy) return true;
    const int index = fieldIndex();
    // An unknown field, a closed table or a missing text getter drops the typed text and still
    // reports success; the index test comes first, so a null table is never dereferenced.
    if (index < 0 || !m_table->isOpen() || !m_text) {
        m_typed = false;
        return true;
    }
    const QString text = m_text();
    bool ok = true;
    m_busy = true;
    try {
        // Text equal to the stored text writes nothing and does not start editing; for example,
        // retyping "12" over a stored "12".
        if (text != m_table->field(index).asString()) {
            WymusEdycje(*m_table);
            m_table->field(index).setAsString(text);
        }
    } catch (const StoreError& e) {
        ok = false;
        showStoreError(m_port, m_editor, e);
    }
    m_busy = false;
    // Runs on both outcomes: success shows the field's own rendering of the text, and failure
    // discards the refused text.
    refresh();
    return ok;
}

void FieldBinding::refresh()
{
    // Every refresh forgets typed text, so Escape and reloads both end the pending edit.
    m_typed = false;
    if (!m_show) return;
    QString text;
    const int index = fieldIndex();
    // A closed table or an unknown field shows empty text.
    if (index >= 0 && m_table->isOpen()) text = m_table->field(index).asString();
    m_show(text);
}

// ---------------------------------------------------------------------------------------
// DbEdit

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // textEdited comes only from the user, not from setText, so showing a value never marks it
    // typed.
    connect(this, &QLineEdit::textEdited, this, [this] { m_binding.markTyped(); });
}

void DbEdit::bind(Table* table, const QString& field, MessagePort* port)
{
    disconnect(m_opened);
    m_binding.unbind();
    // Before the binding's own connection, so a reopened table has its mask before its text.
    if (table) m_opened = connect(table, &Table::opened, this, [this] { prepare(); });
    m_binding.bind(
        this, table, field, port, [this] { return lineEditValue(*this); },
        [this](const QString& text) {
            setText(text);
            // The cursor goes to the start so that the beginning of a long value is visible.
            setCursorPosition(0);
        });
    // The table may already be open, and then opened will not fire for it.
    prepare();
    m_binding.refresh(); // again, now through the mask
}

void DbEdit::prepare()
{
    Table* table = m_binding.table();
    if (!table || !table->isOpen()) return;
    // With an unknown field the index is -1, and the edit is only reset to no mask and the default
    // length.
    prepareLineEdit(*this, *table, table->fieldIndex(m_binding.field()));
}

void DbEdit::focusOutEvent(QFocusEvent* event)
{
    if (leavesForGood(event)) commit();
    QLineEdit::focusOutEvent(event);
}

void DbEdit::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(event)) {
        // After committing, Enter still goes on to QLineEdit for its own handling.
        commit();
    } else if (event->key() == Qt::Key_Escape && m_binding.typed()) {
        m_binding.refresh(); // back to the stored value, as the user asked
        event->accept();
        return;
    }
    // Escape with nothing typed falls through to the base class as well.
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------
// DbComboBox

DbComboBox::DbComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // The box is editable so that any text can be typed; NoInsert keeps typed text out of the item
    // list.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Both are filtered: the line edit for double clicks and the box itself for the wheel.
    lineEdit()->installEventFilter(this);
    installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_binding.markTyped(); });
    connect(this, &QComboBox::textActivated, this, [this] {
        // Picking an item counts as typing only while the box may change its data.
        if (!m_dataReadOnly) m_binding.markTyped();
    });
}

void DbComboBox::bind(Table* table, const QString& field, MessagePort* port)
{
    disconnect(m_opened);
    m_binding.unbind();
    if (table) m_opened = connect(table, &Table::opened, this, [this] { prepare(); });
    m_binding.bind(
        this, table, field, port, [this] { return lineEditValue(*lineEdit()); },
        [this](const QString& text) {
            setEditText(text);
            lineEdit()->setCursorPosition(0);
        });
    prepare();
    m_binding.refresh();
}

void DbComboBox::prepare()
{
    Table* table = m_binding.table();
    if (!table || !table->isOpen()) return;
    prepareLineEdit(*lineEdit(), *table, table->fieldIndex(m_binding.field()));
}

void DbComboBox::setDataReadOnly(bool readOnly)
{
    m_dataReadOnly = readOnly;
    // Only the line edit is made read-only; the popup, the keys and the wheel are blocked
    // separately.
    lineEdit()->setReadOnly(readOnly);
}

void DbComboBox::showPopup()
{
    if (m_dataReadOnly) return;
    QComboBox::showPopup();
}

void DbComboBox::focusOutEvent(QFocusEvent* event)
{
    if (leavesForGood(event)) commit();
    QComboBox::focusOutEvent(event);
}

void DbComboBox::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(event)) {
        commit();
    } else if (event->key() == Qt::Key_Escape && m_binding.typed()) {
        m_binding.refresh();
        event->accept();
        return;
    } else if (m_dataReadOnly) {
        // The arrows would pick another item of the list.
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_F4:
            event->accept();
            return;
        default:
            break;
        }
    }
    QComboBox::keyPressEvent(event);
}

bool DbComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Told after the event is done with: a handler that opens a modal window would otherwise
    // get the same double click delivered again when that window closes.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick)
        QMetaObject::invokeMethod(this, &DbComboBox::doubleClicked, Qt::QueuedConnection);
    // The wheel over a read-only box is swallowed, since it would otherwise step to another item.
    if (watched == this && event->type() == QEvent::Wheel && m_dataReadOnly) return true;
    return QComboBox::eventFilter(watched, event);
}

} // namespace dromak::ui
