#pragma once

#include "ui/print/fill_in_window.h"

namespace dromak::ui {

// The employee's monthly declaration on using a private car for business: nine typed texts.
class TWexd1 : public FillInWindow {
    Q_OBJECT

public:
    explicit TWexd1(AppContext& context, QWidget* parent = nullptr)
        : FillInWindow(context, Dokument::Oswiadczenie, parent)
    {
    }
};

} // namespace dromak::ui
