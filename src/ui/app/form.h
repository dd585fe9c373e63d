#pragma once

#include <QDialog>

namespace dromak::ui {

// A window of the program shown modally or not: however it is closed (its close box, Escape, a
// button), FormClose runs first and FormHide after it is hidden.
class Form : public QDialog {
    Q_OBJECT

public:
    using QDialog::QDialog;

    void done(int result) override
    {
        FormClose();
        QDialog::done(result);
    }

protected:
    virtual void FormClose() {}
    virtual void FormHide() {}
    void hideEvent(QHideEvent* event) override
    {
        QDialog::hideEvent(event);
        FormHide();
    }
};

} // namespace dromak::ui
