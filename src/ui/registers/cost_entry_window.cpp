/*
 * Builds the entry window for cost documents on the cost register. The shared header rows come
 * from EntryWindow, followed by the document number, the kind-of-expense box, the value and the
 * remarks, each bound to a field of the register's view. The kind box lists the NAZWA texts of
 * TOPISKOSZT. A double click on it hands over to openExpenseDictionary, which the owner sets.
 */
#include "ui/registers/cost_entry_window.h"

#include "core/app/data_module.h"
#include "ui/widgets/db_edits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dromak::ui {

TWEXF2::TWEXF2(AppContext& context, QWidget* parent)
    : EntryWindow(context, Rejestr::Koszty, parent)
{
    setObjectName(QStringLiteral("WEXF2"));
    setWindowTitle(QStringLiteral("Poniesione Koszty Eksploatacji"));

    DbEdit* number = edit("DBEdit4", QStringLiteral("NUMER"));
    m_kind = box("EOPISKOSZT", QStringLiteral("OPIS1"));
    DbEdit* value = edit("DBEdit7", QStringLiteral("WARTOSC"));
    DbEdit* remarks = edit("DBEdit8", QStringLiteral("UWAGI1"));
    connect(m_kind, &DbComboBox::doubleClicked, this, &TWEXF2::EOPISKOSZTDblClick);

    QGridLayout* grid = headerGrid(QStringLiteral("Data dokumentu :"));
    grid->addWidget(label(QStringLiteral("Numer dokumentu :"), number), 2, 0);
    grid->addWidget(number, 2, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Określenie (rodzaj) poniesionego wydatku"), m_kind), 3, 0, 1, 4);
    grid->addWidget(m_kind, 4, 0, 1, 4);
    grid->addWidget(label(QStringLiteral("Wartość :"), value), 5, 0);
    grid->addWidget(value, 5, 1);
    grid->addWidget(label(QStringLiteral("Uwagi :"), remarks), 6, 0);
    grid->addWidget(remarks, 6, 1, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    // m_save is made by the base constructor; this places it in this window's layout,
    // right-aligned below the grid.
    layout->addWidget(m_save, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_kind->setMinimumWidth(360);

    // Called last, once m_kind exists, because the override fills it. FormCreate is virtual, so a
    // call from the base constructor would run only EntryWindow's version.
    FormCreate();
}

void TWEXF2::FormCreate()
{
    EntryWindow::FormCreate();
    wypelnij(m_kind, teksty(dane().TOPISKOSZT, QStringLiteral("NAZWA")));
}

void TWEXF2::EOPISKOSZTDblClick()
{
    // Does nothing while no handler has been set.
    if (openExpenseDictionary) openExpenseDictionary();
}

} // namespace dromak::ui
