#pragma once

#include "ui/app/form.h"

namespace dromak {
class AppContext;
}

namespace dromak::ui {

class DataGrid;
class RecordNavigator;

// "Opis pojazdu": the vehicles with their owners and engine capacities.
class TWEXF4 : public Form {
    Q_OBJECT

public:
    explicit TWEXF4(AppContext& context, QWidget* parent = nullptr);
    void ZAPISZClick();

protected:
    void FormClose() override;

private:
    AppContext& m_context;
};

} // namespace dromak::ui
