#pragma once

#include "core/store/table.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>

#include <functional>

namespace dromak {
class MessagePort;
}

namespace dromak::ui {

// What binds an editor to one field of a table cursor: shows the field's text of the current
// record, and hands typed text over when the editor loses focus, on Enter, and when the
// table is about to post. Typing puts the table into editing. A text the field refuses is
// reported through the message port; the editor then shows the field's value again.
class FieldBinding {
public:
    FieldBinding() = default;
    ~FieldBinding();
    FieldBinding(const FieldBinding&) = delete;
    FieldBinding& operator=(const FieldBinding&) = delete;

    void bind(QWidget* editor, Table* table, const QString& field, MessagePort* port,
              std::function<QString()> text, std::function<void(const QString&)> show);
    void unbind();
    // Hands the typed text to the field if it changed; false when the field refused it.
    bool commit();
    void refresh(); // shows the field's current value
    // The user changed the text: the table goes into editing, the text waits for commit().
    void markTyped();
    [[nodiscard]] bool typed() const { return m_typed; }
    [[nodiscard]] Table* table() const { return m_table; }
    [[nodiscard]] const QString& field() const { return m_field; }

private:
    [[nodiscard]] int fieldIndex() const;

    QWidget* m_editor = nullptr;
    QPointer<Table> m_table;
    QString m_field;
    MessagePort* m_port = nullptr;
    std::function<QString()> m_text;
    std::function<void(const QString&)> m_show;
    bool m_typed = false;
    bool m_busy = false; // our own write is under way: the table's signals are ours
    QList<QMetaObject::Connection> m_connections;
};

// A data-aware line edit. An edit mask in the field's display ("9999.99.99": a digit or a
// blank at each 9, the points fixed) is applied.
class DbEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit DbEdit(QWidget* parent = nullptr);
    void bind(Table* table, const QString& field, MessagePort* port);
    // Read-only for the user; the field is still shown.
    void setDataReadOnly(bool readOnly) { setReadOnly(readOnly); }
    bool commit() { return m_binding.commit(); }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void prepare();

    FieldBinding m_binding;
    QMetaObject::Connection m_opened;
};

// A data-aware editable drop-down box: the items are suggestions, any text may be typed.
class DbComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit DbComboBox(QWidget* parent = nullptr);
    void bind(Table* table, const QString& field, MessagePort* port);
    void setDataReadOnly(bool readOnly);
    bool commit() { return m_binding.commit(); }
    // A read-only box keeps its list shut.
    void showPopup() override;

Q_SIGNALS:
    void doubleClicked();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepare();

    FieldBinding m_binding;
    QMetaObject::Connection m_opened;
    bool m_dataReadOnly = false;
};

} // namespace dromak::ui
