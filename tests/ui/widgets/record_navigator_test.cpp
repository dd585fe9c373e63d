/*
 * Tests the record navigator, a row of tool buttons attached to a table with setTable. Each button
 * is reached by its Button flag through button(), which returns null for a button not chosen with
 * setButtons. The enabled() helper folds the enabled buttons back into flags, so a whole state can
 * be compared at once. Tests drive the table and check which buttons are enabled, click buttons
 * and check the table, and use the scripted port for the delete question and for post errors.
 */
#include "ui/widgets/record_navigator.h"

#include "widget_fixture.h"

#include <QToolButton>

namespace dromak::ui_test {
namespace {

using ui::RecordNavigator;
using B = RecordNavigator::Button;

class RecordNavigatorTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        nav.setMessagePort(&port);
    }

    // The enabled buttons, as a set of flags.
    [[nodiscard]] unsigned enabled() const
    {
        // Walks every single-bit flag below B::All, that is 1, 2, 4 and so on. A button that
        // returns null, because it was not chosen, adds nothing.
        unsigned out = 0;
        for (unsigned bit = 1; bit < B::All; bit <<= 1)
            if (QToolButton* b = nav.button(B(bit)); b && b->isEnabled()) out |= bit;
        return out;
    }

    RecordNavigator nav;
};

TEST_F(RecordNavigatorTest, ButtonsCarryTheirNamesAndPolishHints)
{
    // Each button's tooltip and status tip are the same Polish hint. Object names are the English
    // names in names[], matched by the running index i, so both lists must stay in the same order.
    const std::pair<B, const char*> expected[] = {
        {B::First, "Pierwszy"},  {B::Prior, "Poprzedni"}, {B::Next, "Następny"}, {B::Last, "Ostatni"},
        {B::Insert, "Nowy"},     {B::Delete, "Kasuj"},    {B::Edit, "Edytuj"},   {B::Post, "Zapisz"},
        {B::Cancel, "Przerwij"}, {B::Refresh, "Odśwież"},
    };
    const char* names[] = {"First",  "Prior", "Next", "Last",   "Insert",
                           "Delete", "Edit",  "Post", "Cancel", "Refresh"};
    int i = 0;
    for (const auto& [which, hint] : expected) {
        QToolButton* b = nav.button(which);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), QString::fromLatin1(names[i++]));
        EXPECT_EQ(b->toolTip(), u8(hint));
        EXPECT_EQ(b->statusTip(), u8(hint));
    }
}

TEST_F(RecordNavigatorTest, OnlyTheChosenButtonsAreShown)
{
    // Only Prior and Next are chosen, so button(First) returns null, yet a hidden child named
    // "First" still exists.
    nav.setButtons(B::Prior | B::Next);
    nav.show();
    EXPECT_EQ(nav.button(B::First), nullptr);
    EXPECT_NE(nav.button(B::Next), nullptr);
    auto* first = nav.findChild<QToolButton*>(u8("First"));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(nav.findChild<QToolButton*>(u8("Prior"))->isVisible());
}

TEST_F(RecordNavigatorTest, ButtonsAreEnabledOnlyWhereTheyCanAct)
{
    // Insert, Edit and Refresh stay enabled while an open table is browsed, whatever the position.
    constexpr unsigned always = B::Insert | B::Edit | B::Refresh;
    nav.setTable(table.get());
    EXPECT_EQ(enabled(), always); // empty: nowhere to move, nothing to delete

    addRows(3);
    struct Case {
        const char* what;
        std::function<void()> act;
        unsigned buttons;
    };
    // The cases run in order on the same table, each starting from the state the previous one
    // left. The sequence is first, middle (record 1), last, editing the last record, cancelling,
    // then closing. While editing, Edit goes off and Post and Cancel come on; a closed table
    // enables nothing.
    const Case cases[] = {
        {"first", [&] { table->first(); }, always | B::Next | B::Last | B::Delete},
        {"middle", [&] { table->next(); }, always | B::First | B::Prior | B::Next | B::Last | B::Delete},
        {"last", [&] { table->last(); }, always | B::First | B::Prior | B::Delete},
        {"editing", [&] { table->edit(); },
         B::Insert | B::Refresh | B::First | B::Prior | B::Delete | B::Post | B::Cancel},
        {"browsing again", [&] { table->cancel(); }, always | B::First | B::Prior | B::Delete},
        {"closed", [&] { table->close(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(enabled(), c.buttons);
    }
}

TEST_F(RecordNavigatorTest, ButtonsMoveAndEditTheTable)
{
    addRows(3);
    nav.setTable(table.get());
    nav.button(B::Last)->click();
    EXPECT_EQ(table->recNo(), 2);
    nav.button(B::Prior)->click();
    EXPECT_EQ(table->recNo(), 1);
    nav.button(B::Insert)->click();
    EXPECT_EQ(table->state(), Table::State::Insert);
    nav.button(B::Cancel)->click();
    EXPECT_EQ(table->state(), Table::State::Browse);
    // Cancel returns to record 1, where the insert began.
    EXPECT_EQ(table->recNo(), 1);
}

TEST_F(RecordNavigatorTest, DeleteAsksFirst)
{
    addRows(3);
    nav.setTable(table.get());
    table->moveTo(1);

    // script queues the answer the port gives to the next question. No keeps all three records.
    // Yes deletes record 1 (LP 2) and leaves the cursor on LP 3.
    port.script({Answer::No});
    nav.click(B::Delete);
    EXPECT_EQ(table->recordCount(), 3);

    port.script({Answer::Yes});
    nav.click(B::Delete);
    EXPECT_EQ(table->recordCount(), 2);
    EXPECT_EQ(table->field(u8("LP")).asInt(), 3);

    // Both delete questions were asked in the same form.
    ASSERT_EQ(port.log().size(), 2);
    for (const auto& record : port.log()) {
        EXPECT_EQ(record.message.kind, MessageKind::Confirmation);
        EXPECT_EQ(record.message.text, u8("Usunąć rekord?"));
        EXPECT_EQ(record.message.buttons, Answer::Yes | Answer::No);
    }
}

TEST_F(RecordNavigatorTest, TableErrorsAreShownButAnAbandonedPostIsNot)
{
    addRows(2);
    nav.setTable(table.get());
    nav.click(B::Insert);
    // LP 1 already exists under the primary unique index, so the post fails. The error is reported
    // and the table stays in Insert.
    table->field(u8("LP")).setInt(1); // the key is taken
    nav.click(B::Post);
    ASSERT_EQ(port.log().size(), 1);
    EXPECT_EQ(port.log().first().message.kind, MessageKind::Error);
    EXPECT_FALSE(port.texts().first().isEmpty());
    EXPECT_EQ(table->state(), Table::State::Insert);

    port.clear();
    // With a post-error handler that returns Abandon, the failed post shows no message, and the
    // table still stays in Insert.
    table->setOnPostError([](Table&, const StoreError&) { return PostErrorAction::Abandon; });
    nav.click(B::Post);
    EXPECT_TRUE(port.log().isEmpty());
    EXPECT_EQ(table->state(), Table::State::Insert);
}

} // namespace
} // namespace dromak::ui_test
