#pragma once

#include "ui/app/form.h"

namespace dromak {
class AppContext;
}

namespace dromak::ui {

// "Stawka za 1 km przebiegu": the rates per kilometre by date, typed in the grid.
class TWEXF5 : public Form {
    Q_OBJECT

public:
    explicit TWEXF5(AppContext& context, QWidget* parent = nullptr);
    void ZAPISZClick();

protected:
    // Closing saves the row being typed; a row that cannot be saved keeps the window open.
    bool FormCloseQuery() override;

private:
    [[nodiscard]] bool zapisz();

    AppContext& m_context;
};

} // namespace dromak::ui
