#pragma once

#include "ui/registers/entry_window.h"

#include <functional>

namespace dromak::ui {

// "Poniesione Koszty Eksploatacji": one cost document of the current vehicle, on TKOSZTY.
class TWEXF2 : public EntryWindow {
    Q_OBJECT

public:
    explicit TWEXF2(AppContext& context, QWidget* parent = nullptr);

    // The list of kinds of expense from its dictionary, and the posting months.
    void FormCreate() override;
    void EOPISKOSZTDblClick();

    // Opens the dictionary of kinds of expense (the main window keeps it).
    std::function<void()> openExpenseDictionary;

private:
    DbComboBox* m_kind = nullptr;
};

} // namespace dromak::ui
