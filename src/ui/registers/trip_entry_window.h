#pragma once

#include "ui/registers/entry_window.h"

#include <functional>

namespace dromak::ui {

// "Opis trasy": one trip of the current vehicle, on the trip view TTRASA.
class TWEXF1 : public EntryWindow {
    Q_OBJECT

public:
    explicit TWEXF1(AppContext& context, QWidget* parent = nullptr);

    // Route and purpose lists from their dictionaries, and the posting months.
    void FormCreate() override;
    void EOPISTRASADblClick();
    void EOPISCELDblClick();

    // Open the route and the purpose dictionaries (the main window keeps them).
    std::function<void()> openRouteDictionary;
    std::function<void()> openPurposeDictionary;

private:
    DbComboBox* m_route = nullptr;
    DbComboBox* m_purpose = nullptr;
};

} // namespace dromak::ui
