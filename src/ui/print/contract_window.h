#pragma once

#include "ui/print/fill_in_window.h"

namespace dromak::ui {

// The contract between employer and employee on using a private car for business: thirteen
// typed texts, the rates and their date filled in to start with.
class TWexD2 : public FillInWindow {
    Q_OBJECT

public:
    explicit TWexD2(AppContext& context, QWidget* parent = nullptr) : FillInWindow(context, Dokument::Umowa, parent)
    {
    }
};

} // namespace dromak::ui
