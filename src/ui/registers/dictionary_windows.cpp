/*
 * One generic window edits a dictionary table in an editable grid with a record navigator. TWEXF6,
 * TWEXF7 and TWEXF8 only pass in their table, caption and columns. Hiding the window saves the
 * current record through ZapiszRekord and then runs onClosed. Through onClosed the owner can
 * refresh the entry windows whose boxes list that dictionary's texts.
 */
#include "ui/registers/dictionary_windows.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/store/store_routines.h"
#include "ui/app/columns.h"
#include "ui/widgets/record_navigator.h"

#include <QVBoxLayout>

namespace dromak::ui {

DictionaryWindow::DictionaryWindow(AppContext& context, Table& table, const QString& caption,
                                   const QList<GridColumn>& columns, QWidget* parent)
    : Form(parent)
    , m_context(context)
    , m_table(table)
{
    setWindowTitle(caption);
    auto* grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setMessagePort(&context.messages);
    grid->setEditable(true);
    // The grid gets a copy with every column bold. The caller's list stays as given and still
    // supplies the widths summed below.
    QList<GridColumn> bold = columns;
    for (GridColumn& c : bold) c.bold = true;
    grid->setColumns(bold);
    grid->setTable(&table);

    auto* nav = new RecordNavigator(this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    nav->setMessagePort(&context.messages);
    nav->setButtons(RecordNavigator::First | RecordNavigator::Last | RecordNavigator::Insert | RecordNavigator::Delete |
                    RecordNavigator::Post | RecordNavigator::Cancel);
    nav->setTable(&table);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addWidget(nav);
    // The window is 40 wider than the columns together. For TWEXF6 that is 273 + 127 + 74 + 40 =
    // 514 by 400.
    int width = 40;
    for (const GridColumn& c : columns) width += c.width;
    resize(width, 400);
    setSizeGripEnabled(true);
}

void DictionaryWindow::FormHide()
{
    // The save comes before onClosed, so whoever is told reads the rows as saved.
    ZapiszRekord(m_table, m_context.messages);
    if (onClosed) onClosed();
}

// Each kolumna gives the field, the column caption and the width.
TWEXF6::TWEXF6(AppContext& context, QWidget* parent)
    : DictionaryWindow(context, context.DANE().TOPISTRASA, QStringLiteral("Słownik - Opis trasy."),
                       {kolumna(QStringLiteral("OPIS"), QStringLiteral("OPIS TRASY"), 273),
                        kolumna(QStringLiteral("CEL"), QStringLiteral("CEL WYJAZDU"), 127),
                        kolumna(QStringLiteral("LKM"), QStringLiteral("KM"), 74)},
                       parent)
{
    setObjectName(QStringLiteral("WEXF6"));
}

TWEXF7::TWEXF7(AppContext& context, QWidget* parent)
    : DictionaryWindow(context, context.DANE().TOPISCEL, QStringLiteral("Słownik - Cel wyjazdu."),
                       {kolumna(QStringLiteral("NAZWA"), QStringLiteral("OPIS CELU WYJAZDU"), 300)}, parent)
{
    setObjectName(QStringLiteral("WEXF7"));
}

TWEXF8::TWEXF8(AppContext& context, QWidget* parent)
    : DictionaryWindow(context, context.DANE().TOPISKOSZT, QStringLiteral("Słownik - Rodzaju wydatku"),
                       {kolumna(QStringLiteral("NAZWA"), QStringLiteral("OPIS WYDATKU"), 300)}, parent)
{
    setObjectName(QStringLiteral("WEXF8"));
}

} // namespace dromak::ui
