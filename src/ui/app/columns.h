#pragma once

#include "ui/widgets/data_grid.h"

namespace dromak::ui {

// A grid column as the windows describe them: field, title, width in pixels, common header.
inline GridColumn kolumna(const QString& field, const QString& title = {}, int width = -1, const QString& group = {})
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.group = group;
    return c;
}

} // namespace dromak::ui
