#pragma once

#include "core/store/table.h"

#include <QWidget>

class QToolButton;

namespace dromak {
class MessagePort;
}

namespace dromak::ui {

// A bar of buttons moving and editing a table cursor, with Polish hints. Only the buttons the
// window asks for are shown; each is enabled only when it can act (no Post outside editing, no
// Prior on the first record...). Errors of the table are shown through the message port.
class RecordNavigator : public QWidget {
    Q_OBJECT

public:
    enum Button : unsigned {
        First = 1u << 0,
        Prior = 1u << 1,
        Next = 1u << 2,
        Last = 1u << 3,
        Insert = 1u << 4,
        Delete = 1u << 5,
        Edit = 1u << 6,
        Post = 1u << 7,
        Cancel = 1u << 8,
        Refresh = 1u << 9,
        All = (1u << 10) - 1,
    };

    explicit RecordNavigator(QWidget* parent = nullptr);
    ~RecordNavigator() override;

    void setTable(Table* table);
    [[nodiscard]] Table* table() const;
    void setMessagePort(MessagePort* port);
    void setButtons(unsigned buttons);
    [[nodiscard]] unsigned buttons() const;
    // The button itself (objectName "First", "Prior", ... as the enum), nullptr when hidden.
    [[nodiscard]] QToolButton* button(Button which) const;
    // Does what a click does; Delete asks for confirmation first.
    void click(Button which);

private:
    void updateStates();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace dromak::ui
