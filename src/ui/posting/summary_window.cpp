/*
 * Builds a window with a print button and a grid over the TSUMA table. The grid's columns are
 * taken from the printed column list and each is aligned to vertical centre. Rows whose OZN field
 * reads "*" get the info background unless highlighted, and the print button prints the grid as
 * shown.
 */
#include "ui/posting/summary_window.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/posting/summary.h"
#include "ui/app/colours.h"
#include "ui/app/columns.h"

#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace dromak::ui {

TWEXF3::TWEXF3(AppContext& context, QWidget* parent)
    : Form(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("WEXF3"));
    setWindowTitle(QStringLiteral("Zestawienie miesięczne kosztów"));
    setSizeGripEnabled(true);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    auto* print = new QToolButton(bar);
    print->setObjectName(QStringLiteral("SpeedButton1"));
    print->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    print->setText(QStringLiteral("Drukuj"));
    print->setToolTip(QStringLiteral("Drukuj zestawienie"));
    print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(print, &QToolButton::clicked, this, &TWEXF3::SpeedButton1Click);
    bar->addWidget(print);

    m_db = new DataGrid(this);
    m_db->setObjectName(QStringLiteral("DB"));
    m_db->setMessagePort(&context.messages);
    // Reserves two lines for the column titles.
    m_db->setTitleLines(2);
    QList<GridColumn> columns;
    for (const PrintedColumn& c : zestawienie::kolumny()) {
        GridColumn g = kolumna(c.field, c.title, c.widthPixels, c.group);
        g.alignment = c.alignment | Qt::AlignVCenter;
        columns << g;
    }
    m_db->setColumns(columns);
    m_db->setTable(&context.DANE().TSUMA);
    // The colour callback ignores the column, so a whole row is coloured.
    m_db->setCellColor([this](int row, int, bool hl) { return DBPaintColumnCell(row, hl); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_db, 1);
    resize(820, 380);
}

std::optional<QColor> TWEXF3::DBPaintColumnCell(int row, bool highlighted) const
{
    // Highlighted cells keep the grid's own colours.
    if (highlighted) return std::nullopt;
    Table& t = m_context.DANE().TSUMA;
    const int ozn = t.fieldIndex(QStringLiteral("OZN"));
    // Gives no colour when the table has no OZN field or the row lies beyond the view.
    if (ozn >= 0 && row < t.viewRowCount() && t.textOf(ozn, t.viewValue(row, ozn)) == u"*") return kolory::clInfoBk;
    return std::nullopt;
}

void TWEXF3::SpeedButton1Click()
{
    zestawienie::drukuj(m_context.DANE(), m_db->printedGrid());
}

} // namespace dromak::ui
