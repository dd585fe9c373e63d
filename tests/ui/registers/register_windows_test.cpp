#include "core/app/data_module.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"
#include "ui/registers/date_picker_window.h"
#include "ui/registers/dictionary_windows.h"
#include "ui/registers/rates_window.h"
#include "ui/registers/vehicles_window.h"
#include "ui/widgets/db_edits.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

// Types into an editor as a user would, then moves on.
void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

class RegisterWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        YearWriter(d.path()).vehicle(QStringLiteral("WA 1"), 1600);
        dane = &d.dane();
        dane->TAUTO.first();
    }
    DataDir d;
    TDANE* dane = nullptr;
};

} // namespace

TEST_F(RegisterWindows, VehicleWindowAsksBeforeClosingWithChanges)
{
    struct Case {
        Answer answer;
        const char* expected;
    };
    for (const Case c : {Case{Answer::No, "WA 1"}, Case{Answer::Yes, "KR 77"}}) {
        TWEXF4 w(dane->context());
        w.show();
        typeInto(w.findChild<QLineEdit*>(QStringLiteral("DBEdit7")), QStringLiteral("KR 77"));
        ASSERT_TRUE(dane->TAUTO.editing());
        d.port.clear();
        d.port.script({c.answer});
        w.close();
        ASSERT_EQ(d.port.log().size(), 1);
        EXPECT_EQ(d.port.log()[0].message.text, QStringLiteral("Czy zapisać zmiany ?"));
        EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Warning);
        EXPECT_FALSE(dane->TAUTO.editing());
        dane->TAUTO.refresh();
        EXPECT_EQ(dane->TAUTO.field(QStringLiteral("PNR")).asString(), QString::fromLatin1(c.expected));
    }
}

TEST_F(RegisterWindows, CapacityThatIsNoNumberIsRefused)
{
    TWEXF4 w(dane->context());
    w.show();
    auto* poj = w.findChild<QLineEdit*>(QStringLiteral("DBEdit8"));
    typeInto(poj, QStringLiteral("abc"));
    ASSERT_GE(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log().last().message.kind, MessageKind::Error);
    EXPECT_TRUE(d.port.log().last().message.text.contains(QStringLiteral("POJ")));
    EXPECT_EQ(dane->TAUTO.field(QStringLiteral("POJ")).asInt(), 1600);
    EXPECT_EQ(poj->text(), QStringLiteral("1600"));
    w.ZAPISZClick();
    dane->TAUTO.refresh();
    EXPECT_EQ(dane->TAUTO.field(QStringLiteral("POJ")).asInt(), 1600);
}

TEST_F(RegisterWindows, RatesAndDictionariesAreSavedOnClosing)
{
    {
        TWEXF5 w(dane->context());
        w.show();
        dane->TSTAWKA.append();
        dane->TSTAWKA.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2025.01.01"));
        dane->TSTAWKA.field(QStringLiteral("STAWKA2")).setDouble(1.2);
        w.close();
        EXPECT_FALSE(dane->TSTAWKA.editing());
        EXPECT_TRUE(d.port.log().isEmpty());
    }
    int refills = 0;
    {
        TWEXF6 w(dane->context());
        w.onClosed = [&] { ++refills; };
        w.show();
        dane->TOPISTRASA.append();
        dane->TOPISTRASA.field(QStringLiteral("OPIS")).setAsString(QStringLiteral("Kraków - Tarnów"));
        dane->TOPISTRASA.field(QStringLiteral("LKM")).setDouble(84);
        w.close();
    }
    EXPECT_EQ(refills, 1);
    // Read back by the program's own cursors after a restart of the module.
    TDANE& again = d.dane();
    EXPECT_EQ(again.TSTAWKA.recordCount(), 3);
    EXPECT_TRUE(again.TOPISTRASA.locate(QStringLiteral("OPIS"), QStringLiteral("kraków - tarnów"), true));
    EXPECT_EQ(again.TOPISTRASA.field(QStringLiteral("LKM")).asDouble(), 84.0);
}

TEST(DatePickerWindow, PicksDatePlusDays)
{
    dromak::testing::ScriptedMessagePort port;
    TDATAF picker(port);
    picker.WybranaData = QDate(2019, 2, 25);
    picker.show();
    auto* days = picker.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* result = picker.findChild<QLineEdit*>(QStringLiteral("EDATA"));
    EXPECT_EQ(result->text(), QStringLiteral("2019-02-25"));
    days->setText(QStringLiteral("5"));
    EXPECT_EQ(result->text(), QStringLiteral("2019-03-02"));
    days->setText(QStringLiteral("x"));
    EXPECT_EQ(result->text(), QStringLiteral("2019-02-25"));
    days->setText(QStringLiteral("5"));
    picker.close();
    EXPECT_EQ(picker.WybranaData, QDate(2019, 3, 2));
    EXPECT_TRUE(port.log().isEmpty());

    // A text that is no date keeps the picked date and says why.
    picker.show();
    days->clear();
    result->setText(QStringLiteral("2019-02-30"));
    picker.close();
    EXPECT_FALSE(picker.lastPickValid());
    EXPECT_EQ(picker.WybranaData, QDate(2019, 3, 2));
    ASSERT_EQ(port.log().size(), 1);
    EXPECT_EQ(port.log()[0].message.kind, MessageKind::Error);
}
