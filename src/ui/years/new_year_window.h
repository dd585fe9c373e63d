#pragma once

#include "ui/app/form.h"

class QLineEdit;
class QPlainTextEdit;

namespace dromak {
class AppContext;
}

namespace dromak::ui {

// "Otwarcie baz na nowy rok": makes a new year directory from an existing year.
class TROKF : public Form {
    Q_OBJECT

public:
    explicit TROKF(AppContext& context, QWidget* parent = nullptr);
    void BitBtn1Click();
    [[nodiscard]] QString log() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_context;
    QLineEdit* m_erok;
    QLineEdit* m_srok;
    QLineEdit* m_edr;
    QPlainTextEdit* m_ememo;
};

} // namespace dromak::ui
