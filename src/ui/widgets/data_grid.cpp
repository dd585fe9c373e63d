/*
 * Shows a store Table cursor as a Qt table view, in two-way sync with the table's current record.
 * The Model reads values from the table only when the view asks for them. The Delegate paints cell
 * colours and keeps editors open on refused values. The grid object wires table signals to
 * tableChanged and syncCurrentRow, and turns view moves back into cursor moves. All parts share
 * one Private; its syncing and remapping flags stop the grid's own changes to the view from
 * echoing back into the table or the bookmark lists.
 */
#include "ui/widgets/data_grid.h"

#include "core/store/store_routines.h"
#include "ui/widgets/data_grid_private.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace dromak::ui {

// ---------------------------------------------------------------------------------------
// Model: reads the cursor's view rows on demand, never copies them

class DataGrid::Model : public QAbstractTableModel {
public:
    // The model holds only a reference to the grid's shared state and keeps no rows, so every
    // count and value comes from the table at the moment the view asks.
    Model(Private& d, QObject* parent)
        : QAbstractTableModel(parent)
        , m_d(d)
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: any valid parent has no children. The cached rowCount is returned, not the
        // live count, so the view learns of a new count only through reload or reset, inside
        // begin/end notifications.
        return parent.isValid() ? 0 : m_d.rowCount;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_d.columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !m_d.open()) return {};
        // field maps a grid column to a table field index. A negative value means the column's
        // field was not resolved against the open table, and the cell shows nothing.
        const int f = m_d.field(index.column());
        if (f < 0) return {};
        Table& t = *m_d.table;
        // The cached count can briefly exceed the table's view rows between a table change and the
        // reload after it; such rows show empty instead of being read.
        if (index.row() >= t.viewRowCount()) return {};
        switch (role) {
        case Qt::DisplayRole:
            // Display and edit text come from two formatters of the same value, so the editor may
            // show the value in another form than the painted cell.
            return valueDisplayText(t, f, t.viewValue(index.row(), f));
        case Qt::EditRole:
            return valueEditText(t, f, t.viewValue(index.row(), f));
        case Qt::TextAlignmentRole:
            // The column's horizontal alignment is always combined with vertical centring.
            return int(m_d.alignment(index.column()) | Qt::AlignVCenter);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= m_d.columns.size())
            return {};
        return m_d.columns[section].title;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid()) return Qt::NoItemFlags;
        // Every cell is enabled and selectable. Editing also needs an editable grid, an open
        // table, a resolved field and a field that is not auto-increment.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_d.editable && m_d.open() && m_d.field(index.column()) >= 0 &&
            m_d.fieldType(index.column()) != FieldType::AutoInc)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid() || !m_d.open()) return false;
        const int f = m_d.field(index.column());
        if (f < 0) return false;
        Table& t = *m_d.table;
        const QString text = value.toString();
        try {
            // The edited row first becomes the table's current record, because the write below
            // goes into the current record's field.
            if (index.row() != t.viewCurrentRow()) t.moveToViewRow(index.row());
            // An unchanged value returns before WymusEdycje, so pressing Enter on an untouched
            // cell never puts the record into editing.
            if (text == t.field(f).asString()) return true; // nothing changed: stay out of editing
            if (m_d.cellCheck) {
                // The window's check gets the grid column and the raw text. A non-empty message
                // refuses the value; the cell is repainted so it shows the stored value again.
                if (const QString refused = m_d.cellCheck(index.column(), text); !refused.isEmpty()) {
                    showError(m_d.port, m_d.q, refused);
                    Q_EMIT dataChanged(index, index);
                    return false;
                }
            }
            // WymusEdycje runs before the value is written; a StoreError from it or from
            // setAsString lands in the catch below.
            WymusEdycje(t);
            t.field(f).setAsString(text);
            return true;
        } catch (const StoreError& e) {
            showStoreError(m_d.port, m_d.q, e);
            // The field keeps its value after a store error; dataChanged makes the view read that
            // value back instead of showing the typed text.
            Q_EMIT dataChanged(index, index); // the old value again
            return false;
        }
    }

    // The cursor's rows changed as a whole. A new count resets the view; otherwise only the
    // visible part is repainted.
    void reload()
    {
        // A closed or missing table counts as zero rows.
        const int n = m_d.open() ? m_d.table->viewRowCount() : 0;
        // A new count needs a full reset, because rows came or went without per-row notifications.
        // For example, going from 12 to 13 rows resets the view; staying at 12 repaints rows 0..11
        // across all columns.
        if (n != m_d.rowCount) {
            beginResetModel();
            m_d.rowCount = n;
            endResetModel();
        } else if (n > 0 && !m_d.columns.isEmpty()) {
            // The guard on n and columns keeps index(n-1, columns-1) valid; with no rows or no
            // columns there is nothing to repaint.
            Q_EMIT dataChanged(index(0, 0), index(n - 1, int(m_d.columns.size()) - 1));
        }
    }

    void rowChanged(int row)
    {
        // Rows past the cached count are ignored, so a change that also alters the count must go
        // through reload; setTable's recordChanged handler checks for this.
        if (row < 0 || row >= m_d.rowCount || m_d.columns.isEmpty()) return;
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_d.columns.size()) - 1));
    }

    // Runs a change to the shared state inside one model reset and recounts the rows after it. The
    // view therefore never sees a new table or new columns with an old count.
    template <typename F> void reset(F&& change)
    {
        beginResetModel();
        change();
        m_d.rowCount = m_d.open() ? m_d.table->viewRowCount() : 0;
        endResetModel();
    }

private:
    Private& m_d;
};

// ---------------------------------------------------------------------------------------
// Delegate: cell colours and editors fitted to the field

class DataGrid::Delegate : public QStyledItemDelegate {
public:
    Delegate(Private& d, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_d(d)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // highlighted decides, from the row, the column and the style's selected flag, whether the
        // cell counts as current or selected.
        const bool high = m_d.highlighted(index.row(), index.column(), opt.state & QStyle::State_Selected);
        std::optional<QColor> colour;
        // The window's callback goes first. A highlighted cell without a callback colour takes the
        // grid's selected-row colour, if one is set; otherwise the style's own selection look is
        // used.
        if (m_d.cellColor) colour = m_d.cellColor(index.row(), index.column(), high);
        if (!colour && high && m_d.selectedRow.isValid()) colour = m_d.selectedRow;
        if (colour) {
            // Once a colour is chosen, the selected state is cleared so the style paints that
            // brush and not its own selection colour over it.
            opt.state &= ~QStyle::State_Selected;
            opt.backgroundBrush = *colour;
        } else if (high) {
            opt.state |= QStyle::State_Selected;
        }
        const QWidget* w = opt.widget;
        // Without a widget in the option, the application style paints the cell.
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Line editors are fitted to the cell's field; other editor types keep the default setup.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && m_d.open())
            prepareLineEdit(*line, *m_d.table, m_d.field(index.column()));
        // The column is stored on the editor because eventFilter only gets the editor object and
        // needs the column for the check.
        editor->setProperty(kColumn, index.column());
        return editor;
    }

    // A value the window refuses keeps its editor open with the text typed, to be corrected:
    // Tab or Enter would otherwise take it into the next cell and the typing after it too.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* line = qobject_cast<QLineEdit*>(object);
        // While the refusal message is up, the editor's focus-out is swallowed; the view would
        // otherwise take the lost focus as the end of editing.
        if (line && m_refusing && event->type() == QEvent::FocusOut)
            return true; // the message took the focus for a while
        if (line && event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Only the keys that commit and move on are checked; all other keys pass through
                // to the default handling.
                if (const QString refused = refusal(*line); !refused.isEmpty()) {
                    // m_refusing covers exactly the time the message is shown, so only focus-outs
                    // caused by the message are swallowed.
                    m_refusing = true;
                    showError(m_d.port, m_d.q, refused);
                    m_refusing = false;
                    // Focus returns with the text selected, so the next typing replaces the
                    // refused value. Returning true consumes the key, so there is no commit and no
                    // move.
                    line->setFocus();
                    line->selectAll();
                    return true;
                }
                break;
            default:
                break;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The line editor's text goes through lineEditValue, the counterpart of
            // prepareLineEdit, not straight from text().
            model->setData(index, lineEditValue(*line), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    static constexpr const char* kColumn = "gridColumn";

    // Why the window will not take the editor's text into its cell; empty when it will.
    [[nodiscard]] QString refusal(const QLineEdit& line) const
    {
        // With no check set or the table closed, nothing is refused. Unchanged text is never
        // refused, just as setData takes it without editing.
        if (!m_d.cellCheck || !m_d.open()) return {};
        const int column = line.property(kColumn).toInt();
        const int f = m_d.field(column);
        const QString text = lineEditValue(line);
        if (f < 0 || text == m_d.table->field(f).asString()) return {};
        return m_d.cellCheck(column, text);
    }

    Private& m_d;
    bool m_refusing = false;
};

// ---------------------------------------------------------------------------------------
// Private helpers

namespace {

int gridRowHeight(const QFontMetrics& fm)
{
    // Six pixels of padding over the font height; a 13-pixel font gives 19-pixel rows.
    return fm.height() + 6;
}

} // namespace

int DataGrid::Private::defaultWidth(int column) const
{
    const QFontMetrics fm(q->font());
    // Width is measured in digit widths: text fields by their declared size (at least 1), integers
    // 11, logicals 5, anything else or an unresolved field 10. For example, a 20-character text
    // field with a 7-pixel '0' gets 20*7+4 = 144 pixels.
    int chars = 10;
    if (open() && field(column) >= 0) {
        const FieldDef& def = table->fieldDefs()[field(column)];
        switch (def.type) {
        case FieldType::Text:
            chars = qMax(1, def.size);
            break;
        case FieldType::Integer:
        case FieldType::AutoInc:
            chars = 11;
            break;
        case FieldType::Logical:
            chars = 5;
            break;
        default:
            chars = 10;
            break;
        }
    }
    int width = chars * fm.horizontalAdvance(u'0') + 4;
    // The title wraps over its lines, but its longest word has to fit.
    const QFontMetrics tfm(header->titleFont(columns[column].bold));
    for (const QString& word :
         columns[column].title.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        width = qMax(width, tfm.horizontalAdvance(word) + 8);
    return width;
}

void DataGrid::Private::fitSingleRow()
{
    // Outside single-row mode the height stays free. In it, the height is one default row, plus
    // the header when titles show, plus the frame on both sides.
    if (!singleRow) return;
    const int titles = header->isVisible() ? header->sizeHint().height() : 0;
    q->setFixedHeight(rows->defaultSectionSize() + titles + 2 * q->frameWidth());
}

void DataGrid::Private::applyWidths()
{
    // sized marks columns that already have a width, so a later table change does not undo the
    // user's resizing. resize keeps the old flags and adds false for new columns.
    sized.resize(columns.size(), false);
    for (int i = 0; i < columns.size(); ++i) {
        if (sized[i]) continue;
        // An explicit width applies even with no table. A default width depends on the field type,
        // so it waits for an open table and the column stays unsized until then.
        if (columns[i].width >= 0) {
            q->setColumnWidth(i, columns[i].width);
            sized[i] = true;
        } else if (open()) {
            q->setColumnWidth(i, defaultWidth(i));
            sized[i] = true;
        }
    }
}

// ---------------------------------------------------------------------------------------
// DataGrid

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
    , d(std::make_unique<Private>())
{
    // The shared state exists first; the model, both headers and the delegate are built over it
    // and hold references to it.
    d->q = this;
    d->model = new Model(*d, this);
    d->header = new Header(Qt::Horizontal, *d, this);
    d->rows = new Header(Qt::Vertical, *d, this);
    d->delegate = new Delegate(*d, this);

    setHorizontalHeader(d->header);
    setVerticalHeader(d->rows);
    setModel(d->model);
    setItemDelegate(d->delegate);

    d->header->setSectionsClickable(true);
    d->header->setHighlightSections(false);
    d->header->setSectionResizeMode(QHeaderView::Interactive);
    d->header->setMinimumSectionSize(4);
    d->header->setStretchLastSection(false);
    // The group headers may need a second line once the columns get their widths.
    connect(d->header, &QHeaderView::sectionResized, this, [this] {
        d->header->updateGeometry();
        updateGeometries();
    });
    // One height for every row: a long set is laid out without asking the rows anything.
    d->rows->setSectionResizeMode(QHeaderView::Fixed);
    d->rows->setMinimumSectionSize(4);
    d->rows->setDefaultSectionSize(gridRowHeight(fontMetrics()));
    // The row indicator column stays hidden until setRowIndicator shows it.
    d->rows->setVisible(false);
    d->rows->setSectionsClickable(false);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid starts read-only with no selection; setMultiSelect and setEditable change these.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    // With Tab navigation off, Tab leaves the grid instead of walking its cells.
    setTabKeyNavigation(false);

    connect(d->header, &QHeaderView::sectionClicked, this, [this](int logical) {
        // Only clicks on titles of known columns reach the window's callback.
        if (d->titleClick && logical >= 0 && logical < d->columns.size()) d->titleClick(logical);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT rowDoubleClicked(); });

    // The cursor follows the grid.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // syncing is set while syncCurrentRow moves the view's current index itself; that
                // move must not come back here and move the table again.
                if (d->syncing || !d->open() || !current.isValid()) return;
                if (current.row() == d->table->viewCurrentRow()) return;
                // The leave check is asked only when the record is being edited. A refusal puts
                // the grid back on the table's current row.
                if (d->leaveCheck && d->table->editing() && !d->leaveCheck()) {
                    syncCurrentRow(); // back on the record that stays in editing
                    return;
                }
                try {
                    // A failed move is reported; either way the grid then shows where the table
                    // actually is.
                    d->table->moveToViewRow(current.row());
                } catch (const StoreError& e) {
                    showStoreError(d->port, this, e);
                }
                syncCurrentRow();
            });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& picked, const QItemSelection& dropped) {
                // remapping is set while the grid rebuilds the view selection from bookmarks, so
                // those changes do not rewrite the bookmark lists.
                if (d->remapping || !d->open()) return;
                for (const QItemSelectionRange& r : dropped)
                    for (int row = r.top(); row <= r.bottom(); ++row) {
                        // A row in a dropped range keeps its bookmark if another range still
                        // selects it. selected gives quick lookup; selection keeps the order in
                        // which rows were picked.
                        if (selectionModel()->isSelected(d->model->index(row, 0))) continue;
                        const Bookmark b = d->table->viewBookmark(row);
                        if (b != 0 && d->selected.remove(b)) d->selection.removeAll(b);
                    }
                for (const QItemSelectionRange& r : picked)
                    for (int row = r.top(); row <= r.bottom(); ++row) {
                        const Bookmark b = d->table->viewBookmark(row);
                        // Rows with bookmark 0 are never recorded, and a row already picked is not
                        // added twice.
                        if (b == 0 || d->selected.contains(b)) continue;
                        d->selected.insert(b);
                        d->selection.append(b);
                    }
            });
}

DataGrid::~DataGrid()
{
    // The parts refer to the shared state; they go before it does.
    for (const QMetaObject::Connection& c : std::as_const(d->connections))
        disconnect(c);
    // The model is detached from the view and deleted while the shared state it references still
    // exists.
    setModel(nullptr);
    delete d->model;
    d->model = nullptr;
}

void DataGrid::setTable(Table* table)
{
    // The old table's signals are cut first, so they can no longer reach this grid.
    for (const QMetaObject::Connection& c : std::as_const(d->connections))
        disconnect(c);
    d->connections.clear();
    // The table swap, field mapping and clearing of picks happen inside one reset, so the view
    // never reads the new table through the old field map.
    d->model->reset([&] {
        d->table = table;
        d->resolveFields();
        d->selection.clear();
        d->selected.clear();
    });
    if (table) {
        // Data, open, close and destruction all lead to a full re-read in tableChanged; a move of
        // the current record only resyncs the grid.
        d->connections << connect(table, &Table::dataChanged, this, [this] { tableChanged(); })
                       << connect(table, &Table::opened, this, [this] { tableChanged(); })
                       << connect(table, &Table::closed, this, [this] { tableChanged(); })
                       << connect(table, &QObject::destroyed, this, [this] { tableChanged(); })
                       << connect(table, &Table::currentChanged, this, [this] { syncCurrentRow(); })
                       << connect(table, &Table::recordChanged, this,
                                  [this] {
                                      // A record change that also changed the row count, such as a
                                      // posted insert, needs the full reload; otherwise only the
                                      // current row is repainted.
                                      if (d->table->viewRowCount() != d->rowCount) {
                                          tableChanged();
                                          return;
                                      }
                                      d->model->rowChanged(d->table->viewCurrentRow());
                                  })
                       << connect(table, &Table::stateChanged, this, [this] {
                              // A state change repaints the cells and the row indicator without
                              // reading the rows again.
                              viewport()->update();
                              d->rows->viewport()->update();
                          });
    }
    // Widths are applied after the table is set, so default widths can use its field types.
    d->applyWidths();
    syncCurrentRow();
}

Table* DataGrid::table() const
{
    return d->table;
}

void DataGrid::setMessagePort(MessagePort* port)
{
    d->port = port;
}

void DataGrid::tableChanged()
{
    // The order matters. Fields are mapped before widths and data. The count is reloaded before
    // the selection is remapped by row and before syncCurrentRow checks the row against it.
    d->resolveFields();
    d->applyWidths();
    d->model->reload();
    remapSelection();
    syncCurrentRow();
    viewport()->update();
    d->rows->viewport()->update();
}

// The table moved: the grid's current row follows, and comes into view.
void DataGrid::syncCurrentRow()
{
    viewport()->update();
    d->rows->viewport()->update();
    // The repaint above happens even for a closed table; only the moving of the current index
    // needs an open one.
    if (!d->open() || d->syncing) return;
    const int row = d->table->viewCurrentRow();
    // If the table's row lies outside the cached count, or there are no columns, there is no cell
    // to make current.
    if (row < 0 || row >= d->rowCount || d->columns.isEmpty()) return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == row) {
        // Whatever moved the rows (a reset, a new row), the strip shows the current one.
        if (d->singleRow) scrollTo(current, QAbstractItemView::PositionAtTop);
        return;
    }
    // The view's current column is kept, or the first one is used; hidden columns are skipped, but
    // the last column is taken even if it is hidden.
    int column = current.isValid() ? current.column() : 0;
    while (column < d->columns.size() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex target = d->model->index(row, column);
    d->syncing = true;
    // NoUpdate moves the current index without selecting anything, so multi-select picks stay as
    // they are.
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    d->syncing = false;
    // Single-row mode puts the row at the top so the strip shows exactly that row.
    scrollTo(target, d->singleRow ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

// Selected rows are kept as bookmarks; when the rows are read again they are found anew and
// those gone from the set drop out.
void DataGrid::remapSelection()
{
    // A closed table drops all picks and then falls through to clearing the view's selection.
    if (!d->open()) {
        d->selection.clear();
        d->selected.clear();
    }
    if (d->selection.isEmpty()) {
        if (selectionModel()->hasSelection()) {
            d->remapping = true;
            selectionModel()->clearSelection();
            d->remapping = false;
        }
        return;
    }
    QHash<Bookmark, int> rowOf;
    // Bookmarks are mapped to rows once over all cached rows, so each pick is found in constant
    // time.
    for (int r = 0; r < d->rowCount; ++r)
        if (const Bookmark b = d->table->viewBookmark(r)) rowOf.insert(b, r);
    QItemSelection rows;
    QList<Bookmark> kept;
    const int lastColumn = int(d->columns.size()) - 1;
    // Picks are walked in their order and bookmarks no longer in the rows drop out. For example,
    // picks [B7, B3, B9] with B3 gone become [B7, B9].
    for (const Bookmark b : std::as_const(d->selection)) {
        const auto it = rowOf.constFind(b);
        if (it == rowOf.constEnd()) continue;
        kept << b;
        rows.select(d->model->index(*it, 0), d->model->index(*it, lastColumn));
    }
    d->selection = kept;
    d->selected = QSet<Bookmark>(kept.cbegin(), kept.cend());
    d->remapping = true;
    // ClearAndSelect replaces the view selection as a whole; remapping keeps the selection handler
    // out of it.
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->remapping = false;
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    d->model->reset([&] {
        d->columns = columns;
        // sized is cleared so every column of the new set gets its width anew.
        d->sized.clear();
        d->resolveFields();
    });
    for (int i = 0; i < d->columns.size(); ++i)
        setColumnHidden(i, !d->columns[i].visible);
    d->applyWidths();
    updateGeometries();
    syncCurrentRow();
}

const QList<GridColumn>& DataGrid::gridColumns() const
{
    return d->columns;
}

QList<GridColumnLayout> DataGrid::columnLayout() const
{
    QList<GridColumnLayout> out;
    // Columns are listed in the header's visual order. A hidden column is still listed, as not
    // visible, with its configured width (at least 0); a visible one reports its current pixel
    // width.
    for (int v = 0; v < d->header->count(); ++v) {
        const int logical = d->header->logicalIndex(v);
        if (logical < 0 || logical >= d->columns.size()) continue;
        const GridColumn& c = d->columns[logical];
        GridColumnLayout l;
        l.field = c.field;
        l.title = QString(c.title).replace(u'\n', u' ');
        l.group = c.group;
        l.visible = c.visible && !isColumnHidden(logical);
        l.widthPixels = l.visible ? columnWidth(logical) : qMax(0, c.width);
        l.alignment = d->alignment(logical) & Qt::AlignHorizontal_Mask;
        out << l;
    }
    return out;
}

PrintedGrid DataGrid::printedGrid() const
{
    // The bookmarks are empty unless multi-select is on, so the printout then covers every row.
    return PrintedGrid{table(), columnLayout(), selectedBookmarks()};
}

QList<DataGrid::HeaderCell> DataGrid::headerCells() const
{
    QList<HeaderCell> out;
    for (int v = 0; v < d->header->count(); ++v) {
        const int logical = d->header->logicalIndex(v);
        if (logical < 0 || logical >= d->columns.size() || isColumnHidden(logical)) continue;
        const Header::Cells c = d->header->cellsOf(logical);
        // A group's cell is listed once, just before the column that heads the group; each visible
        // column then adds its own title cell.
        if (!c.group.isNull() && c.groupColumn == logical)
            out << HeaderCell{c.group, c.groupText, logical, true};
        out << HeaderCell{c.title, d->columns[logical].title, logical, false};
    }
    return out;
}

void DataGrid::setEditable(bool editable)
{
    d->editable = editable;
    // When editable, a double click, the edit key or any typed key opens an editor.
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    viewport()->update();
}

bool DataGrid::editable() const
{
    return d->editable;
}

void DataGrid::setTitleLines(int lines)
{
    // Values below one become one line.
    d->titleLines = qMax(1, lines);
    updateGeometries();
}

void DataGrid::setTitlesVisible(bool visible)
{
    d->header->setVisible(visible);
}

void DataGrid::setRowIndicator(bool visible)
{
    d->rowIndicator = visible;
    d->rows->setVisible(visible);
}

void DataGrid::setSingleRow(bool on)
{
    d->singleRow = on;
    // Per-item scrolling makes the vertical scroll value a row number, which updateGeometries
    // relies on when it sets that value to the current row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    d->fitSingleRow();
    syncCurrentRow();
}

void DataGrid::setStripeColor(const QColor& color)
{
    d->stripe = color;
    viewport()->update();
}

QColor DataGrid::stripeColor() const
{
    return d->stripe;
}

void DataGrid::setSelectedRowColor(const QColor& color)
{
    d->selectedRow = color;
    viewport()->update();
}

QColor DataGrid::selectedRowColor() const
{
    return d->selectedRow;
}

void DataGrid::setMultiSelect(bool on)
{
    d->multiSelect = on;
    // Switching modes drops all picks, both in the view (under remapping) and in the bookmark
    // lists.
    d->remapping = true;
    selectionModel()->clearSelection();
    d->remapping = false;
    d->selection.clear();
    d->selected.clear();
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::NoSelection);
}

QList<Bookmark> DataGrid::selectedBookmarks() const
{
    return d->multiSelect ? d->selection : QList<Bookmark>();
}

void DataGrid::setCellColor(CellColor callback)
{
    d->cellColor = std::move(callback);
    viewport()->update();
}

void DataGrid::setTitleClick(std::function<void(int column)> callback)
{
    d->titleClick = std::move(callback);
}

void DataGrid::setCellCheck(CellCheck check)
{
    d->cellCheck = std::move(check);
}

void DataGrid::setLeaveCheck(std::function<bool()> check)
{
    d->leaveCheck = std::move(check);
}

QItemSelectionModel::SelectionFlags DataGrid::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const
{
    // Without multi-select, no input changes the selection at all.
    if (!d->multiSelect || !event) return QItemSelectionModel::NoUpdate;
    Qt::KeyboardModifiers modifiers;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
        modifiers = static_cast<const QInputEvent*>(event)->modifiers();
        break;
    default:
        return QTableView::selectionCommand(index, event);
    }
    // Rows are picked with Ctrl and Shift only; a plain click or arrow drops the picked rows
    // and just moves the cursor, so "no rows picked" stays easy to reach.
    if (!(modifiers & (Qt::ControlModifier | Qt::ShiftModifier))) {
        // A plain press or key clears existing picks once; moves and releases change nothing, so a
        // plain drag does not keep clearing.
        const bool act = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress;
        return act && !d->selection.isEmpty() ? QItemSelectionModel::Clear : QItemSelectionModel::NoUpdate;
    }
    return QTableView::selectionCommand(index, event);
}

void DataGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font means a new row height, so the strip height and the scroll geometry are
        // worked out again.
        d->rows->setDefaultSectionSize(gridRowHeight(fontMetrics()));
        d->fitSingleRow();
        updateGeometries();
    }
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The scroll range comes with the size: only now can a strip be put on its row for sure.
    if (d->singleRow && currentIndex().isValid()) verticalScrollBar()->setValue(currentIndex().row());
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    // Insert and Escape are handled here only for an editable grid with an open table, no cell
    // editor active and no modifiers; in every other case the view's default handling runs.
    if (d->editable && d->open() && state() != QAbstractItemView::EditingState &&
        event->modifiers() == Qt::NoModifier) {
        try {
            if (event->key() == Qt::Key_Insert) {
                // Insert starts a new record through the table itself.
                d->table->insert();
                event->accept();
                return;
            }
            // Escape cancels the table's pending edit only when the record is being edited;
            // otherwise the key goes to the view.
            if (event->key() == Qt::Key_Escape && d->table->editing()) {
                d->table->cancel();
                event->accept();
                return;
            }
        } catch (const StoreError& e) {
            showStoreError(d->port, this, e);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace dromak::ui
