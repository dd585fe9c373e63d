#include "core/store/store_error.h"
#include "support/data_dir.h"
#include "ui/app/startup.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;

namespace {

// An object whose handler fails the way code deep inside a window can: a table that cannot be
// read.
class FailingReader : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw StoreError(engine_code::Corrupt,
                             QStringLiteral("Odczyt tabeli TRASA\ndatabase disk image is malformed"));
        return QObject::event(e);
    }
};

} // namespace

TEST(GuardedApplication, AnExceptionInAnEventHandlerIsShownAndTheProgramGoesOn)
{
    auto* app = qobject_cast<GuardedApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    DataDir d;
    // The run's message port from start-up on; gone with it.
    {
        Startup s({}, QStringLiteral(DROMAK_TEST_BIN_DIR), d.path(), &d.port, &d.clock);
        EXPECT_EQ(app->messagePort(), &d.port);
    }
    EXPECT_EQ(app->messagePort(), nullptr);
    app->setMessagePort(&d.port);

    FailingReader reader;
    bool later = false;
    QCoreApplication::postEvent(&reader, new QEvent(QEvent::User));
    QTimer::singleShot(0, [&] { later = true; });
    QTest::qWait(20);
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
    EXPECT_EQ(d.port.log()[0].message.text,
              QStringLiteral(
                  "Wystąpił nieoczekiwany błąd:\nOdczyt tabeli TRASA\ndatabase disk image is malformed\n\n"
                  "Ostatnia czynność nie została dokończona. Dane zapisane wcześniej pozostają bez zmian; "
                  "program działa dalej."));
    EXPECT_TRUE(later);

    // A button whose handler throws: the click is lost, the window and the loop stay.
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        if (++clicks == 1) throw std::runtime_error("zły stan okna");
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(button.isVisible());
    ASSERT_EQ(d.port.log().size(), 2);
    EXPECT_TRUE(d.port.log()[1].message.text.contains(QStringLiteral("zły stan okna")));
    app->setMessagePort(nullptr);
}
