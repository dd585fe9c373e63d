#pragma once

#include "core/store/table.h"

#include <QList>
#include <QString>

namespace dromak {

// A grid's column as it is shown now, for printing the grid as a text table.
struct PrintedColumn {
    QString field;
    QString title;  // on one line
    QString group;  // header above the title; adjacent columns with the same text share it
    int widthPixels = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool visible = true;
};

// What the text engine's table printout needs of a grid: its table, its columns in display
// order and the rows the user selected, in selection order.
struct PrintedGrid {
    Table* table = nullptr;
    QList<PrintedColumn> columns;
    QList<Bookmark> selected;
};

// The header lines of a table printout, built from the columns alone.
struct TableHeader {
    struct Column {
        QString field;
        int width = 0;      // characters
        int alignment = 0;  // 0 left, 1 right, 2 centre
        bool summed = false;
        double sum = 0;
    };
    QList<Column> columns;
    bool numbered = false;
    bool grouped = false;  // some column has a group header
    QString rule, groups, titles, dashes;
};

// Builds the header of a table printout; POLE is the field list ("LP;WARTOSC;").
[[nodiscard]] TableHeader naglowekTabeli(const QList<PrintedColumn>& columns, QString POLE);

} // namespace dromak
