#pragma once

#include "ui/app/form.h"

namespace dromak {
class AppContext;
}

namespace dromak::ui {

// "Parametry wydruku.": the top and left margins of the report printouts, in millimetres.
class TWexF10 : public Form {
    Q_OBJECT

public:
    explicit TWexF10(AppContext& context, QWidget* parent = nullptr);

protected:
    void FormClose() override;

private:
    AppContext& m_context;
};

// "Ustawienie numeratora stron": the page number a register printout starts from.
class TWexF9 : public Form {
    Q_OBJECT

public:
    explicit TWexF9(AppContext& context, QWidget* parent = nullptr);

    // Pages before the printout in the year's numbering; its first page is this + 1.
    int przesuniecie = 0;

protected:
    void showEvent(QShowEvent* event) override;
    bool FormCloseQuery() override;

private:
    AppContext& m_context;
};

} // namespace dromak::ui
