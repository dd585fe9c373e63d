#pragma once

#include "ui/app/form.h"

#include <QColor>

#include <optional>

namespace dromak {
class AppContext;
}

namespace dromak::ui {

class DataGrid;

// "Zestawienie miesięczne kosztów": the current vehicle's monthly summary rows as the last
// posting left them, posted months on the info background, printed as a text table.
class TWEXF3 : public Form {
    Q_OBJECT

public:
    explicit TWEXF3(AppContext& context, QWidget* parent = nullptr);

    [[nodiscard]] std::optional<QColor> DBPaintColumnCell(int row, bool highlighted) const;
    void SpeedButton1Click();
    [[nodiscard]] DataGrid* grid() const { return m_db; }

private:
    AppContext& m_context;
    DataGrid* m_db;
};

} // namespace dromak::ui
