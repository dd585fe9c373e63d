/*
 * Shows a Message as a modal QMessageBox and maps the clicked button back to an Answer. The
 * requested buttons are filtered through kButtons, which fixes their order, their Polish captions
 * and their roles; if none remain, OK alone is used. The Enter and Escape buttons are chosen from
 * those present, and a box closed without a click returns the escape answer.
 */
#include "ui/widgets/message_box_port.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <utility>

namespace dromak::ui {

namespace {

struct ButtonInfo {
    Answer answer;
    const char16_t* caption;
    QMessageBox::ButtonRole role;
};

// In the order the buttons stand in the box.
constexpr std::array<ButtonInfo, 7> kButtons{{
    {Answer::Yes, u"Tak", QMessageBox::YesRole},
    {Answer::No, u"Nie", QMessageBox::NoRole},
    {Answer::Ok, u"OK", QMessageBox::AcceptRole},
    {Answer::Cancel, u"Anuluj", QMessageBox::RejectRole},
    {Answer::Abort, u"Przerwij", QMessageBox::RejectRole},
    {Answer::Retry, u"Ponów", QMessageBox::AcceptRole},
    {Answer::Ignore, u"Ignoruj", QMessageBox::AcceptRole},
}};

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    case MessageKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Answer MessageBoxPort::ask(const Message& message)
{
    // Answers work as bit flags; only those listed in kButtons are kept, so unknown bits in
    // message.buttons are dropped.
    Buttons buttons = 0;
    for (const ButtonInfo& info : kButtons)
        if (hasButton(message.buttons, info.answer)) buttons |= unsigned(info.answer);
    if (buttons == 0) buttons = unsigned(Answer::Ok); // a box nobody could close is no use

    QMessageBox box(m_parent);
    box.setIcon(iconOf(message.kind));
    // With no title of its own, the box shows the application name.
    box.setWindowTitle(message.title.isEmpty() ? QApplication::applicationName() : message.title);
    // Plain text, so markup characters in the message are shown as they are.
    box.setTextFormat(Qt::PlainText);
    box.setText(message.text);

    QList<std::pair<QAbstractButton*, Answer>> made;
    for (const ButtonInfo& info : kButtons) {
        if (!hasButton(buttons, info.answer)) continue;
        made.append(std::pair<QAbstractButton*, Answer>(
            box.addButton(QString::fromUtf16(info.caption), info.role), info.answer));
    }
    auto buttonFor = [&](Answer a) -> QAbstractButton* {
        for (const auto& [button, answer] : made)
            if (answer == a) return button;
        return nullptr;
    };
    // Enter takes OK, else Yes; Escape and closing the box take Cancel, else No, else OK.
    const Answer defaultAnswer = hasButton(buttons, message.defaultAnswer) ? message.defaultAnswer
                                 : hasButton(buttons, Answer::Ok)          ? Answer::Ok
                                 : hasButton(buttons, Answer::Yes)         ? Answer::Yes
                                                                           : made.first().second;
    const Answer escapeAnswer = hasButton(buttons, Answer::Cancel) ? Answer::Cancel
                                : hasButton(buttons, Answer::No)   ? Answer::No
                                                                   : Answer::Ok;
    // setDefaultButton takes a QPushButton, hence the cast of the stored button.
    if (auto* b = qobject_cast<QPushButton*>(buttonFor(defaultAnswer))) box.setDefaultButton(b);
    // buttonFor returns null when the escape answer has no button, and then no escape button is
    // set.
    if (QAbstractButton* b = buttonFor(escapeAnswer)) box.setEscapeButton(b);

    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, answer] : made)
        if (button == clicked) return answer;
    // No click that matches a made button gives the escape answer.
    return escapeAnswer;
}

void MessageBoxPort::beep()
{
    QApplication::beep();
}

} // namespace dromak::ui
