#pragma once

#include "core/app/ports.h"

#include <QPointer>
#include <QWidget>

namespace dromak::ui {

// Messages of the core as message boxes: the icon follows the kind, the buttons carry Polish
// captions ("OK", "Tak", "Nie", "Anuluj", "Przerwij", "Ponów", "Ignoruj"), the title is the
// message's or the application's name.
class MessageBoxPort final : public MessagePort {
public:
    explicit MessageBoxPort(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget* parent) { m_parent = parent; }
    Answer ask(const Message& message) override;
    void beep() override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace dromak::ui
