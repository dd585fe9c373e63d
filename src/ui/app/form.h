#pragma once

#include <QDialog>

namespace dromak::ui {

// A window of the program shown modally or not: however it is closed (its close box, Escape, a
// button), FormCloseQuery may keep it open, FormClose runs before it goes and FormHide after.
class Form : public QDialog {
    Q_OBJECT

public:
    using QDialog::QDialog;

    void done(int result) override
    {
        if (!FormCloseQuery()) return;
        FormClose();
        QDialog::done(result);
    }

protected:
    // False keeps the window open (what was typed could not be saved yet).
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}
    virtual void FormHide() {}
    void hideEvent(QHideEvent* event) override
    {
        QDialog::hideEvent(event);
        FormHide();
    }
};

} // namespace dromak::ui
