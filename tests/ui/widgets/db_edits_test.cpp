/*
 * Tests for single-field edit widgets bound to a table field. bind takes the table, a field name
 * and the message port; afterwards the widget shows the current record's field and writes typed
 * text back into it. SetUp adds two records and returns to the first, so each test starts on LP 1,
 * "Pierwsza". Tests type through the fixture's key helpers and check both the widget's text and
 * the table's field and state. Refused input is reported to the port as an error.
 */
#include "ui/widgets/db_edits.h"

#include "widget_fixture.h"

#include <QAbstractItemView>
#include <QFocusEvent>

namespace dromak::ui_test {
namespace {

using ui::DbComboBox;
using ui::DbEdit;

class DbEditTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The first record has all four fields filled; the second has only LP and a name.
        addRow(1, u8("Pierwsza"), u8("2019.03.05"), 10);
        addRow(2, u8("Druga"));
        table->first();
    }

    // Sends a focus-out event directly, so the edit reacts as if tabbed away without needing a
    // shown or focused window.
    static void focusOut(QWidget* w)
    {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &e);
    }

    // Empties the edit with Select All and Delete key events before typing, so the widget sees
    // keyboard editing rather than a setText.
    static void replaceText(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        key(edit, Qt::Key_Delete);
        type(edit, text);
    }
};

TEST_F(DbEditTest, ShowsTheFieldOfTheCurrentRecord)
{
    DbEdit edit;
    edit.bind(table.get(), u8("NAZWA"), &port);
    EXPECT_EQ(edit.text(), u8("Pierwsza"));
    // The maximum length of 12 comes from the size of NAZWA in the fixture.
    EXPECT_EQ(edit.maxLength(), 12);
    table->next();
    EXPECT_EQ(edit.text(), u8("Druga"));
    // A record being inserted shows an empty edit; cancel brings back the current record's text.
    table->insert();
    EXPECT_EQ(edit.text(), QString());
    table->cancel();
    EXPECT_EQ(edit.text(), u8("Druga"));
}

TEST_F(DbEditTest, TypedTextReachesTheFieldOnFocusOutEnterAndPost)
{
    enum class Trigger { FocusOut, Enter, Post };
    // Each pass puts the name back to "Pierwsza" at its end, so every trigger starts from the same
    // record.
    for (Trigger trigger : {Trigger::FocusOut, Trigger::Enter, Trigger::Post}) {
        SCOPED_TRACE(int(trigger));
        DbEdit edit;
        edit.bind(table.get(), u8("NAZWA"), &port);
        replaceText(&edit, u8("Nowa"));
        // Typing alone puts the table into editing, so a post from anywhere takes the text.
        EXPECT_EQ(table->state(), Table::State::Edit);
        // The field keeps its old value until one of the triggers hands the typed text over.
        EXPECT_EQ(table->field(u8("NAZWA")).asString(), u8("Pierwsza"));
        switch (trigger) {
        case Trigger::FocusOut:
            focusOut(&edit);
            break;
        case Trigger::Enter:
            key(&edit, Qt::Key_Return);
            break;
        case Trigger::Post:
            table->post();
            break;
        }
        // With FocusOut and Enter the text reaches the field before any post; with Post, the post
        // itself takes the text.
        if (trigger != Trigger::Post) {
            EXPECT_EQ(table->field(u8("NAZWA")).asString(), u8("Nowa"));
            table->post();
        }
        EXPECT_FALSE(table->editing());
        EXPECT_EQ(table->field(u8("NAZWA")).asString(), u8("Nowa"));
        EXPECT_EQ(edit.text(), u8("Nowa"));
        table->edit();
        table->field(u8("NAZWA")).setAsString(u8("Pierwsza"));
        table->post();
    }
    EXPECT_TRUE(port.log().isEmpty());
}

TEST_F(DbEditTest, TextTheFieldRefusesIsReportedAndTheValueShownAgain)
{
    DbEdit edit;
    // LP is an integer field, so the typed "abc" is refused on Return. One Error message quotes
    // the text and the field name, and the edit shows the stored 1 again.
    edit.bind(table.get(), u8("LP"), &port);
    replaceText(&edit, u8("abc"));
    key(&edit, Qt::Key_Return);
    ASSERT_EQ(port.log().size(), 1);
    EXPECT_EQ(port.log().first().message.kind, MessageKind::Error);
    EXPECT_EQ(port.texts().first(), u8("\u201Eabc\u201D nie jest poprawną wartością pola LP."));
    EXPECT_EQ(edit.text(), u8("1"));
    EXPECT_EQ(table->field(u8("LP")).asInt(), 1);
    // Nothing more to hand over when the record is saved.
    table->post();
    // The post adds no second message for the refused text.
    EXPECT_EQ(port.log().size(), 1);
}

TEST_F(DbEditTest, EscapeBringsBackTheStoredValue)
{
    DbEdit edit;
    edit.bind(table.get(), u8("NAZWA"), &port);
    replaceText(&edit, u8("Inna"));
    // Escape restores the stored text. The later post keeps "Pierwsza", so the typed text never
    // reached the field.
    key(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), u8("Pierwsza"));
    table->post();
    EXPECT_EQ(table->field(u8("NAZWA")).asString(), u8("Pierwsza"));
}

TEST_F(DbEditTest, DateMaskTakesDigitsAndKeepsThePoints)
{
    DbEdit edit;
    edit.bind(table.get(), u8("DATA"), &port);
    // The input mask follows the display mask "9999.99.99" set in the fixture: digits with fixed
    // points and _ for blanks.
    EXPECT_EQ(edit.inputMask(), u8("0000.00.00;_"));
    EXPECT_EQ(edit.text(), u8("2019.03.05"));

    // Typing eight digits fills the mask around its points, so 20190401 is stored as "2019.04.01".
    replaceText(&edit, u8("20190401"));
    focusOut(&edit);
    EXPECT_EQ(table->field(u8("DATA")).asString(), u8("2019.04.01"));

    // Nothing typed is an empty field, not the points alone.
    edit.selectAll();
    key(&edit, Qt::Key_Delete);
    focusOut(&edit);
    // An emptied date edit stores null in the field.
    EXPECT_TRUE(table->field(u8("DATA")).isNull());
    table->post();
    // After the post, the edit shows the blank mask made of underscores and points.
    EXPECT_EQ(edit.displayText(), u8("____.__.__"));
    EXPECT_TRUE(port.log().isEmpty());
}

TEST_F(DbEditTest, ComboBoxTakesTypedTextAndReportsDoubleClicks)
{
    DbComboBox box;
    // Items are added before bind; the box then shows the field's text, which is not one of the
    // items.
    box.addItems({u8("Pracownik"), u8("Właściciel")});
    box.bind(table.get(), u8("NAZWA"), &port);
    EXPECT_EQ(box.currentText(), u8("Pierwsza"));
    EXPECT_EQ(box.lineEdit()->maxLength(), 12);

    // Text that is not in the item list is stored exactly as typed.
    replaceText(box.lineEdit(), u8("Ktokolwiek"));
    table->post();
    EXPECT_EQ(table->field(u8("NAZWA")).asString(), u8("Ktokolwiek"));

    int doubleClicks = 0;
    QObject::connect(&box, &DbComboBox::doubleClicked, [&] { ++doubleClicks; });
    // A double click on the line edit is reported later through the event loop. The count is 0
    // straight after the event and 1 after processEvents.
    mouse(box.lineEdit(), QEvent::MouseButtonDblClick, QPoint(5, 5));
    EXPECT_EQ(doubleClicks, 0);  // told once the event is done with
    QCoreApplication::processEvents();
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(DbEditTest, ReadOnlyComboBoxNeitherTypesNorOpens)
{
    DbComboBox box;
    box.addItems({u8("Pracownik"), u8("Właściciel")});
    box.bind(table.get(), u8("NAZWA"), &port);
    // After setDataReadOnly(true), the line edit becomes read-only, showPopup leaves the list
    // hidden, and the Down key neither changes the text nor starts editing. The box is shown so
    // that a popup could actually appear.
    box.setDataReadOnly(true);
    box.show();
    EXPECT_TRUE(box.lineEdit()->isReadOnly());
    box.showPopup();
    EXPECT_FALSE(box.view()->isVisible());
    key(&box, Qt::Key_Down);
    EXPECT_EQ(box.currentText(), u8("Pierwsza"));
    EXPECT_FALSE(table->editing());
}

} // namespace
} // namespace dromak::ui_test
