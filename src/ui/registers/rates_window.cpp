/*
 * Edits TSTAWKA, the per-kilometre rates, in a grid: a date column and two rate columns that share
 * the group STAWKA. bladDatyStawki checks a date while it is typed in the grid and again before
 * saving. Both the save button and closing go through zapisz. zapisz posts and flushes the row
 * being edited, and shows a StoreError instead of letting it escape. A false result on closing
 * keeps the window open.
 */
#include "ui/registers/rates_window.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/ports.h"
#include "core/registers/rates.h"
#include "core/store/store_error.h"
#include "core/store/table.h"
#include "ui/app/columns.h"
#include "ui/widgets/field_text.h"
#include "ui/widgets/record_navigator.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace dromak::ui {

TWEXF5::TWEXF5(AppContext& context, QWidget* parent)
    : Form(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("WEXF5"));
    setWindowTitle(QStringLiteral("Stawka za 1 km przebiegu"));
    Table& t = context.DANE().TSTAWKA;

    auto* top = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Zapisz"), this);
    save->setObjectName(QStringLiteral("ZAPISZ"));
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &TWEXF5::ZAPISZClick);
    top->addWidget(save);
    top->addStretch(1);

    auto* grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("XDBGrid1"));
    grid->setMessagePort(&context.messages);
    grid->setEditable(true);
    grid->setTitleLines(2);
    const QString group = QStringLiteral("STAWKA");
    grid->setColumns({kolumna(QStringLiteral("DATA"), QStringLiteral("Data"), 80),
                      kolumna(QStringLiteral("STAWKA1"), QStringLiteral("do 900 cm3"), 85, group),
                      kolumna(QStringLiteral("STAWKA2"), QStringLiteral("powyżej 900 cm3"), 85, group)});
    grid->setTable(&t);
    // A date is checked as it is typed: a day of the calendar, and one row a day.
    grid->setCellCheck([&t](int column, const QString& text) {
        return column == 0 ? bladDatyStawki(t, text) : QString();
    });

    auto* nav = new RecordNavigator(this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    nav->setMessagePort(&context.messages);
    nav->setButtons(RecordNavigator::Insert | RecordNavigator::Delete | RecordNavigator::Post | RecordNavigator::Cancel);
    nav->setTable(&t);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    layout->addWidget(nav);
    setFixedSize(320, 360);
}

bool TWEXF5::zapisz()
{
    Table& t = m_context.DANE().TSTAWKA;
    // A closed table or a row not being edited counts as saved, so the window may close.
    if (!t.isOpen() || !t.editing()) return true;
    // Refused, the row stays on screen as typed, to be corrected or given up with "Przerwij".
    const QString refused = bladDatyStawki(t, t.field(QStringLiteral("DATA")).asString());
    if (!refused.isEmpty()) {
        m_context.messages.show(MessageKind::Error, refused);
        return false;
    }
    // If post or flushBuffers throws StoreError, the error is shown and false is returned. A
    // failed write is thus handled like a refused date.
    try {
        t.post();
        t.flushBuffers();
    } catch (const StoreError& e) {
        showStoreError(&m_context.messages, this, e);
        return false;
    }
    return true;
}

void TWEXF5::ZAPISZClick()
{
    (void)zapisz();
}

bool TWEXF5::FormCloseQuery()
{
    // False after a refused date or a failed write keeps the window open.
    return zapisz();
}

} // namespace dromak::ui
