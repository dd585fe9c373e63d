#pragma once

#include "ui/app/form.h"

class QPlainTextEdit;

namespace dromak {
class AppContext;
}

namespace dromak::ui {

// "Naprawa Indeksów": rebuilds the indexes of the registered tables and logs each step.
class TAWARIAF : public Form {
    Q_OBJECT

public:
    explicit TAWARIAF(AppContext& context, QWidget* parent = nullptr);
    void Button1Click();
    [[nodiscard]] QString log() const;

private:
    AppContext& m_context;
    QPlainTextEdit* m_erap;
};

} // namespace dromak::ui
