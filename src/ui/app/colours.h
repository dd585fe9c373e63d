#pragma once

#include "core/app/session.h"

#include <QColor>

namespace dromak::ui {

// The colours the windows are described with, as the classic desktop gave them.
namespace kolory {
inline const QColor clBtnShadow{160, 160, 160};
inline const QColor clMoneyGreen{192, 220, 192};
inline const QColor clRed{255, 0, 0};
inline const QColor clFuchsia{255, 0, 255};
inline const QColor clInfoBk{255, 255, 225};
inline const QColor clGradientActiveCaption{185, 209, 234};

inline QColor miesiaca(MonthColour c)
{
    return c == MonthColour::MoneyGreen ? clMoneyGreen : clBtnShadow;
}
} // namespace kolory

} // namespace dromak::ui
