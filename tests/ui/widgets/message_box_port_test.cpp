/*
 * Tests the message port that shows messages in real QMessageBox dialogs. Because ask and show
 * block inside a modal box, each test first arms answerNextBox. It uses a zero-interval timer that
 * fires from within the modal's event loop, records what the box shows into a Seen, then answers
 * with a click or a key. The port call then returns, and the test compares its answer with what
 * that button or key should give. Cases cover the icon for each kind, the Polish captions, the
 * Escape and Enter defaults and the fallback title.
 */
#include "ui/widgets/message_box_port.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace dromak::ui_test {
namespace {

using ui::MessageBoxPort;

// Records what the answered box showed; captions are kept in the order box->buttons() returns
// them.
struct Seen {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QStringList captions;
};

// Answers the next message box from the event loop, once it is up, and tells what it showed.
void answerNextBox(Seen& seen, std::function<void(QMessageBox&)> answer)
{
    // The timer lives on the heap and keeps firing on every pass of the event loop until it finds
    // a box. It then removes itself with deleteLater.
    auto* timer = new QTimer;
    timer->setInterval(0);
    // seen is captured by reference, so the caller's Seen must outlive the answer. That holds here
    // because the port call blocks until the box is answered.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, answer = std::move(answer)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer can fire before the modal box is up. With no active modal QMessageBox it
        // simply waits for the next tick.
        if (!box) return;
        // The timer stops before answering, so it cannot also answer a later box.
        timer->stop();
        timer->deleteLater();
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.text = box->text();
        for (QAbstractButton* b : box->buttons())
            seen.captions << b->text();
        answer(*box);
    });
    timer->start();
}

// Clicks the button with exactly this caption. If there is none, it records a failure and closes
// the box with done(0), so the blocking call returns instead of hanging.
void clickCaption(QMessageBox& box, const QString& caption)
{
    for (QAbstractButton* b : box.buttons())
        if (b->text() == caption) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption.toStdString();
    box.done(0);
}

TEST(MessageBoxPortTest, ShowsTheKindAndPolishButtonsAndReturnsTheChoice)
{
    struct Case {
        MessageKind kind;
        Buttons buttons;
        QStringList captions;
        QString click;
        Answer answer;
        QMessageBox::Icon icon;
    };
    // Each case gives a kind, the offered buttons, the captions expected, the caption to click,
    // the expected answer and the icon. Plain shows no icon, Error shows Critical and Confirmation
    // shows Question. A single flag is cast to unsigned to make a Buttons value, while
    // combinations are built with |.
    const Case cases[] = {
        {MessageKind::Plain,
         unsigned(Answer::Ok),
         {QStringLiteral("OK")},
         QStringLiteral("OK"),
         Answer::Ok,
         QMessageBox::NoIcon},
        {MessageKind::Information,
         unsigned(Answer::Ok),
         {QStringLiteral("OK")},
         QStringLiteral("OK"),
         Answer::Ok,
         QMessageBox::Information},
        {MessageKind::Warning,
         Answer::Yes | Answer::No,
         {QStringLiteral("Tak"), QStringLiteral("Nie")},
         QStringLiteral("Nie"),
         Answer::No,
         QMessageBox::Warning},
        {MessageKind::Error,
         Answer::Ok | Answer::Cancel,
         {QStringLiteral("OK"), QStringLiteral("Anuluj")},
         QStringLiteral("Anuluj"),
         Answer::Cancel,
         QMessageBox::Critical},
        {MessageKind::Confirmation,
         Answer::Yes | Answer::No | Answer::Cancel,
         {QStringLiteral("Tak"), QStringLiteral("Nie"), QStringLiteral("Anuluj")},
         QStringLiteral("Tak"),
         Answer::Yes,
         QMessageBox::Question},
        {MessageKind::Error,
         Answer::Abort | Answer::Retry | Answer::Ignore,
         {QStringLiteral("Przerwij"), QStringLiteral("Ponów"), QStringLiteral("Ignoruj")},
         QStringLiteral("Ponów"),
         Answer::Retry,
         QMessageBox::Critical},
    };
    MessageBoxPort port;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click.toStdString());
        Seen seen;
        answerNextBox(seen, [&](QMessageBox& box) { clickCaption(box, c.click); });
        const Answer answer = port.ask(
            Message{c.kind, QStringLiteral("Treść\ndruga linia"), QStringLiteral("Tytuł"), c.buttons, 0});
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.text, QStringLiteral("Treść\ndruga linia"));
        EXPECT_EQ(seen.title, QStringLiteral("Tytuł"));
        // Captions are compared after sorting, so the order of buttons in the box does not matter.
        QStringList captions = seen.captions;
        captions.sort();
        QStringList expected = c.captions;
        expected.sort();
        EXPECT_EQ(captions, expected);
    }
}

TEST(MessageBoxPortTest, EscapeGivesCancelElseNoElseOk)
{
    // Escape gives Cancel when it is offered, otherwise No, otherwise Ok.
    const std::pair<Buttons, Answer> cases[] = {
        {Answer::Yes | Answer::No | Answer::Cancel, Answer::Cancel},
        {Answer::Yes | Answer::No, Answer::No},
        {unsigned(Answer::Ok), Answer::Ok},
    };
    MessageBoxPort port;
    for (const auto& [buttons, expected] : cases) {
        Seen seen;
        answerNextBox(seen, [](QMessageBox& box) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&box, &escape);
        });
        EXPECT_EQ(port.ask(Message{MessageKind::Confirmation, QStringLiteral("?"), {}, buttons, 0}),
                  expected);
    }
}

// Enter takes OK, else Yes, unless the question names its safe answer.
TEST(MessageBoxPortTest, EnterTakesTheDefaultAnswer)
{
    // Each pair gives the preferred answer and the result of Enter. None, and a preferred answer
    // that is not among the offered Yes and No, both give Yes.
    const std::pair<Answer, Answer> cases[] = {
        {Answer::None, Answer::Yes},
        {Answer::No, Answer::No},
        {Answer::Ok, Answer::Yes},  // not among the buttons: the usual default
    };
    MessageBoxPort port;
    for (const auto& [preferred, expected] : cases) {
        Seen seen;
        answerNextBox(seen, [](QMessageBox& box) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(&box, &enter);
        });
        // The sixth field of Message carries the preferred answer; only Yes and No are offered.
        EXPECT_EQ(port.ask(Message{MessageKind::Warning, QStringLiteral("?"), {}, Answer::Yes | Answer::No, 0, preferred}),
                  expected);
    }
}

TEST(MessageBoxPortTest, WithoutATitleTheBoxCarriesTheApplicationName)
{
    // The application name is saved and restored so that later tests see the original.
    const QString before = QApplication::applicationName();
    QApplication::setApplicationName(QStringLiteral("Dromak test"));
    MessageBoxPort port;
    Seen seen;
    answerNextBox(seen, [](QMessageBox& box) { clickCaption(box, QStringLiteral("OK")); });
    // show is given no title. The helper clicks OK to close the box.
    port.show(MessageKind::Information, QStringLiteral("Gotowe"));
    EXPECT_EQ(seen.title, QStringLiteral("Dromak test"));
    QApplication::setApplicationName(before);
}

} // namespace
} // namespace dromak::ui_test
