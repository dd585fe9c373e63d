#pragma once

#include "core/print/table_printout.h"
#include "core/store/table.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>

namespace dromak {
class MessagePort;
}

namespace dromak::ui {

// One column of a data grid.
struct GridColumn {
    QString field;                          // field of the table shown in the column
    QString title;                          // "\n" breaks the title into lines
    int width = -1;                         // pixels; -1 leaves the grid's default for the field
    std::optional<Qt::Alignment> alignment; // of the data; default: numbers right, text left
    Qt::Alignment titleAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QString group; // adjacent columns with the same group share a header above
    bool visible = true;
    bool bold = false; // title in bold
};

// A column as the grid shows it now, for printing the grid as a text table. The title comes on
// one line (its line breaks as spaces).
using GridColumnLayout = PrintedColumn;

// A grid over a table cursor. The grid follows the cursor and the cursor follows the grid:
// the current row is the table's current record. Read-only by default; when editable, a value
// typed into a cell is written into the field (the table goes into editing), and a value the
// field refuses is reported through the message port and the cell keeps the old value.
class DataGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setTable(Table* table);
    [[nodiscard]] Table* table() const;
    void setMessagePort(MessagePort* port);

    void setColumns(const QList<GridColumn>& columns);
    [[nodiscard]] const QList<GridColumn>& gridColumns() const;
    [[nodiscard]] QList<GridColumnLayout> columnLayout() const;
    // The grid as the text engine prints it: table, columns, selected rows.
    [[nodiscard]] PrintedGrid printedGrid() const;

    void setEditable(bool editable);
    [[nodiscard]] bool editable() const;
    // Number of text lines the column titles get (the header height).
    void setTitleLines(int lines);
    // No title row at all (a one-row strip).
    void setTitlesVisible(bool visible);
    // A narrow column at the left marking the current row.
    void setRowIndicator(bool visible);
    // A strip exactly one row high that shows the current row and nothing of its neighbours, so
    // a click anywhere on it lands on the row it shows.
    void setSingleRow(bool on);
    void setStripeColor(const QColor& color);
    [[nodiscard]] QColor stripeColor() const;
    void setSelectedRowColor(const QColor& color);
    [[nodiscard]] QColor selectedRowColor() const;
    // Several rows may be selected (with Ctrl and Shift); they come back in selection order.
    void setMultiSelect(bool on);
    [[nodiscard]] QList<Bookmark> selectedBookmarks() const;

    // Asked for the background of every painted cell: the view row, the grid column and
    // whether the cell is highlighted (current or selected). Nothing keeps the grid's colour.
    using CellColor = std::function<std::optional<QColor>(int row, int column, bool highlighted)>;
    void setCellColor(CellColor callback);
    // A click on a column title, with the grid column.
    void setTitleClick(std::function<void(int column)> callback);
    // Asked before a typed value goes into a cell of the current row: a message refuses it
    // (shown through the message port; the cell keeps its value, the row stays as typed so far),
    // nothing lets it in.
    using CellCheck = std::function<QString(int column, const QString& text)>;
    void setCellCheck(CellCheck check);
    // Asked before the grid moves the cursor off a record being edited: false keeps it there
    // (the window has told the user why), true lets the move go on.
    void setLeaveCheck(std::function<bool()> check);

    // One painted cell of the title row: a column's title, or the header shared by a group of
    // adjacent columns (column = its first column), in the header's coordinates.
    struct HeaderCell {
        QRect rect;
        QString text;
        int column = -1;
        bool group = false;
    };
    [[nodiscard]] QList<HeaderCell> headerCells() const;

Q_SIGNALS:
    // A double click on a data row (not on a title).
    void rowDoubleClicked();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override;

private:
    void tableChanged();
    void syncCurrentRow();
    void remapSelection();

    class Model;
    class Header;
    class Delegate;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace dromak::ui
