#pragma once

#include "ui/app/form.h"

class QListWidget;

namespace dromak {
class AppContext;
}

namespace dromak::ui {

class TWEXF;

// "Zmiana roku.": switches the whole program to another year directory.
class TWEXF11 : public Form {
    Q_OBJECT

public:
    TWEXF11(AppContext& context, TWEXF& main, QWidget* parent = nullptr);
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_context;
    TWEXF& m_main;
    QListWidget* m_lrok;
};

} // namespace dromak::ui
