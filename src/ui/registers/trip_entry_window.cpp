/*
 * Builds the trip entry window on the trip register. Below the header rows from EntryWindow come
 * the route and the purpose, each a box with a free second line, then the remarks, and the
 * kilometres, rate and value side by side; all are bound to fields of the register's view. The
 * route box lists TOPISTRASA's OPIS and the purpose box lists TOPISCEL's NAZWA. Double clicks hand
 * over to openRouteDictionary and openPurposeDictionary, which the owner sets.
 */
#include "ui/registers/trip_entry_window.h"

#include "core/app/data_module.h"
#include "ui/widgets/db_edits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dromak::ui {

TWEXF1::TWEXF1(AppContext& context, QWidget* parent)
    : EntryWindow(context, Rejestr::Trasy, parent)
{
    setObjectName(QStringLiteral("WEXF1"));
    setWindowTitle(QStringLiteral("Opis trasy"));

    // The boxes bind OPIS1 and CEL1. The second lines, OPIS2 and CEL2, are plain edits with no
    // list.
    m_route = box("EOPISTRASA", QStringLiteral("OPIS1"));
    DbEdit* route2 = edit("DBEdit5", QStringLiteral("OPIS2"));
    m_purpose = box("EOPISCEL", QStringLiteral("CEL1"));
    DbEdit* purpose2 = edit("DBEdit7", QStringLiteral("CEL2"));
    DbEdit* remarks = edit("DBEdit11", QStringLiteral("UWAGI1"));
    DbEdit* km = edit("DBEdit8", QStringLiteral("LKM"));
    DbEdit* rate = edit("DBEdit9", QStringLiteral("STAWKA"));
    DbEdit* value = edit("DBEdit10", QStringLiteral("WARTOSC"));
    connect(m_route, &DbComboBox::doubleClicked, this, &TWEXF1::EOPISTRASADblClick);
    connect(m_purpose, &DbComboBox::doubleClicked, this, &TWEXF1::EOPISCELDblClick);

    // headerGrid has used rows 0 and 1, so these rows start at 2. Each second line sits in column
    // 1 under its box, with no caption.
    QGridLayout* grid = headerGrid(QStringLiteral("Data  wyjazdu :"));
    grid->addWidget(label(QStringLiteral("Opis trasy wyjazdu :"), m_route), 2, 0);
    grid->addWidget(m_route, 2, 1, 1, 3);
    grid->addWidget(route2, 3, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Cel wyjazdu :"), m_purpose), 4, 0);
    grid->addWidget(m_purpose, 4, 1, 1, 3);
    grid->addWidget(purpose2, 5, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Uwagi :"), remarks), 6, 0);
    grid->addWidget(remarks, 6, 1, 1, 3);

    // Kilometres, rate and value side by side, each under its caption.
    auto* amounts = new QGridLayout;
    amounts->addWidget(label(QStringLiteral("Liczba kilometrów"), km), 0, 0);
    amounts->addWidget(label(QStringLiteral("Stawka za 1 km"), rate), 0, 1);
    amounts->addWidget(label(QStringLiteral("Wartość"), value), 0, 2);
    amounts->addWidget(km, 1, 0);
    amounts->addWidget(rate, 1, 1);
    amounts->addWidget(value, 1, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addLayout(amounts, 1);
    bottom->addSpacing(20);
    // AlignBottom puts the save button level with the three edits rather than with their captions.
    bottom->addWidget(m_save, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(bottom);
    // SetFixedSize makes the window take its layout's size, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_route->setMinimumWidth(360);

    // Called last, once both boxes exist, because the override fills them. A call from the base
    // constructor would run only EntryWindow's version.
    FormCreate();
}

void TWEXF1::FormCreate()
{
    EntryWindow::FormCreate();
    wypelnij(m_route, teksty(dane().TOPISTRASA, QStringLiteral("OPIS")));
    wypelnij(m_purpose, teksty(dane().TOPISCEL, QStringLiteral("NAZWA")));
}

void TWEXF1::EOPISTRASADblClick()
{
    // Does nothing while no handler has been set; the same holds for the purpose dictionary below.
    if (openRouteDictionary) openRouteDictionary();
}

void TWEXF1::EOPISCELDblClick()
{
    if (openPurposeDictionary) openPurposeDictionary();
}

} // namespace dromak::ui
