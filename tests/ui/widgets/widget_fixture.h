/*
 * Shared fixture and input helpers for the widget tests. WidgetTest creates a four-field table
 * file with a primary unique index on LP in a fresh temporary directory, opens a Table on it, and
 * offers helpers that post records. The mouse, click, key and type helpers send synthetic events
 * straight to a widget with QApplication::sendEvent. No window needs focus and nothing waits on
 * the event loop.
 */
#pragma once

// A small table of our own for the widget tests, and the input a user would give.

#include "core/store/store_error.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "support/scripted_ports.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace dromak::ui_test {

// Turns UTF-8 literals, such as Polish text, into QString.
inline QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// LP integer (key), NAZWA text of 12, DATA text with a date mask, KWOTA money.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An invalid temporary directory stops SetUp before any file is made.
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(u8("POZYCJE.DB"));
        // Each field is given a name, a type, a size and a flag. The one index has an empty name,
        // covers LP and is primary and unique.
        m_session.createTable(path, u8("POZYCJE"),
                              {{u8("LP"), FieldType::Integer, 0, false},
                               {u8("NAZWA"), FieldType::Text, 12, false},
                               {u8("DATA"), FieldType::Text, 10, false},
                               {u8("KWOTA"), FieldType::Money, 0, false}},
                              {{QString(), u8("LP"), IxPrimary | IxUnique}});
        table = std::make_unique<Table>(m_session, u8("POZYCJE"));
        // Gives DATA the display mask "9999.99.99", which the edit widgets turn into their input
        // mask.
        table->setFieldDisplay(u8("DATA"), FieldDisplay{false, {}, u8("9999.99.99"), {}});
        table->setFileName(path);
        table->open();
    }

    void addRow(qint64 lp, const QString& nazwa, const QString& data = {}, double kwota = 0)
    {
        table->append();
        table->field(u8("LP")).setInt(lp);
        table->field(u8("NAZWA")).setAsString(nazwa);
        // An empty date and a zero amount are skipped, so those fields keep whatever append gave
        // them.
        if (!data.isEmpty()) table->field(u8("DATA")).setAsString(data);
        if (kwota != 0) table->field(u8("KWOTA")).setDouble(kwota);
        table->post();
    }

    void addRows(int count)
    {
        for (int i = 1; i <= count; ++i)
            addRow(i, u8("Pozycja %1").arg(i));
        // Ends on the first record, so each test starts there.
        table->first();
    }

    QTemporaryDir m_dir;
    StoreSession m_session;
    std::unique_ptr<Table> table;
    testing::ScriptedMessagePort port;
};

inline void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A release carries no held buttons; presses and double clicks carry the left button as held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton, held, modifiers);
    QApplication::sendEvent(w, &e);
}

inline void click(QWidget* w, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonPress, pos, modifiers);
    mouse(w, QEvent::MouseButtonRelease, pos, modifiers);
}

inline void key(QWidget* w, int code, const QString& text = {},
                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(w, &release);
}

// Maps digits to Key_0 to Key_9, letters by their upper case from Key_A, and everything else to
// Key_Space. The character itself goes along as the event text, which is what line edits insert.
// For example, in "7,25" the comma is sent as Key_Space with the text ",".
inline void type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        const int code = c.isDigit()    ? Qt::Key_0 + c.digitValue()
                         : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A')
                                        : Qt::Key_Space;
        key(w, code, QString(c));
    }
}

} // namespace dromak::ui_test
