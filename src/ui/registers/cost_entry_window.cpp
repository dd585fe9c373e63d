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
    // Queued: a modal loop run while the double click is still being delivered gets the same
    // click delivered again, and the dictionary would open twice.
    connect(m_kind, &DbComboBox::doubleClicked, this, &TWEXF2::EOPISKOSZTDblClick, Qt::QueuedConnection);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->addWidget(label(QStringLiteral("Numer wpisu :"), m_lp), 0, 0);
    grid->addWidget(m_lp, 0, 1);
    grid->addWidget(label(QStringLiteral("Miesiąc księgowania"), m_mc), 0, 2);
    grid->addWidget(m_mc, 0, 3);
    auto* date = new QHBoxLayout;
    date->addWidget(m_data, 1);
    date->addWidget(m_calendar);
    grid->addWidget(label(QStringLiteral("Data dokumentu :"), m_data), 1, 0);
    grid->addLayout(date, 1, 1);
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
    layout->addWidget(m_save, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_kind->setMinimumWidth(360);

    FormCreate();
}

void TWEXF2::FormCreate()
{
    EntryWindow::FormCreate();
    wypelnij(m_kind, teksty(dane().TOPISKOSZT, QStringLiteral("NAZWA")));
}

void TWEXF2::EOPISKOSZTDblClick()
{
    if (openExpenseDictionary) openExpenseDictionary();
}

} // namespace dromak::ui
