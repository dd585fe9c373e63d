#pragma once

// What the parts of the data grid share: its state and the header that paints the titles.

#include "ui/widgets/data_grid.h"
#include "ui/widgets/field_text.h"

#include <QHeaderView>
#include <QPointer>
#include <QSet>

namespace dromak::ui {

// ---------------------------------------------------------------------------------------
// State shared by the grid and its parts

struct DataGrid::Private {
    DataGrid* q = nullptr;
    QPointer<Table> table;
    MessagePort* port = nullptr;
    QList<GridColumn> columns;
    QList<int> fields; // field index of each column, -1 while unknown
    QList<bool> sized; // the column has its width
    bool editable = false;
    int titleLines = 1;
    bool rowIndicator = false;
    bool singleRow = false;
    QColor stripe;
    QColor selectedRow;
    bool multiSelect = false;
    QList<Bookmark> selection; // in the order the user picked the rows
    QSet<Bookmark> selected;
    CellColor cellColor;
    std::function<void(int)> titleClick;
    CellCheck cellCheck;
    std::function<bool()> leaveCheck;
    int rowCount = 0;       // rows the model has announced
    bool syncing = false;   // the grid is being moved to the table's record
    bool remapping = false; // the selection is being rebuilt from bookmarks

    Model* model = nullptr;
    Header* header = nullptr;
    Header* rows = nullptr;
    Delegate* delegate = nullptr;
    QList<QMetaObject::Connection> connections;

    [[nodiscard]] bool open() const { return table && table->isOpen(); }
    [[nodiscard]] int field(int column) const
    {
        return column >= 0 && column < fields.size() ? fields[column] : -1;
    }
    [[nodiscard]] FieldType fieldType(int column) const
    {
        const int f = field(column);
        return f >= 0 && f < table->fieldCount() ? table->fieldDefs()[f].type : FieldType::Unknown;
    }
    [[nodiscard]] Qt::Alignment alignment(int column) const
    {
        const GridColumn& c = columns[column];
        if (c.alignment) return *c.alignment;
        return open() && isNumberField(fieldType(column)) ? Qt::AlignRight : Qt::AlignLeft;
    }
    [[nodiscard]] bool highlighted(int row, int column, bool selectedCell) const
    {
        if (selectedCell) return true;
        if (!open() || row != table->viewCurrentRow()) return false;
        // An editable grid works on cells, a read-only one on whole rows.
        return !editable || column == q->currentIndex().column();
    }
    void resolveFields()
    {
        fields.clear();
        for (const GridColumn& c : std::as_const(columns))
            fields << (table ? table->fieldIndex(c.field) : -1);
    }
    [[nodiscard]] int defaultWidth(int column) const;
    void fitSingleRow();
    void applyWidths();
};

// ---------------------------------------------------------------------------------------
// Header: titles under the headers of column groups; the rows' header is the indicator

class DataGrid::Header : public QHeaderView {
public:
    Header(Qt::Orientation orientation, Private& d, QWidget* parent);

    struct Cells {
        QRect group;
        QString groupText;
        int groupColumn = -1;
        QRect title;
    };

    [[nodiscard]] QFont titleFont(bool bold) const;
    [[nodiscard]] int lineHeight() const;
    [[nodiscard]] int groupHeight() const;
    [[nodiscard]] int fullHeight() const;
    QSize sizeHint() const override;
    // Where the cells above one column lie, in the header's coordinates.
    [[nodiscard]] Cells cellsOf(int logical) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

private:
    void paintFrame(QPainter* painter, const QRect& rect, int logical) const;
    void paintCell(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment alignment,
                   bool bold, int logical) const;
    void paintIndicator(QPainter* painter, const QRect& rect, int row) const;

    Private& m_d;
};

} // namespace dromak::ui
