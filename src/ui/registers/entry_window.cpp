/*
 * Shared base of the trip and cost entry windows. It builds the number, posting-month and date
 * controls, the calendar button and the save button. Its edit and box helpers bind a control to a
 * field of the register's view and record it for the read-only lock. Each show made by the program
 * sets the lock from rejestr::zablokowany. Saving, closing and setting the date go through the
 * rejestr commands with the window's register. Subclasses add their controls, lay them out with
 * headerGrid, and call FormCreate at the end of their constructor to fill the boxes.
 */
#include "ui/registers/entry_window.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "core/store/table.h"
#include "ui/registers/date_picker_window.h"
#include "ui/widgets/db_edits.h"
#include "ui/widgets/field_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

namespace dromak::ui {

EntryWindow::EntryWindow(AppContext& context, Rejestr rejestr, QWidget* parent)
    : Form(parent)
    , m_context(context)
    , m_rejestr(rejestr)
{
    // Made here so that headerGrid can place them; like the subclasses' controls, all three are
    // bound to the view and recorded for the lock.
    m_lp = edit("DBEdit1", QStringLiteral("LP"));
    m_mc = box("EMC", QStringLiteral("MC"));
    m_mc->setToolTip(QStringLiteral("Miesiąc księgi podatkowej"));
    m_mc->setStatusTip(m_mc->toolTip());
    m_data = edit("DBEdit3", QStringLiteral("DATA"));

    m_calendar = new QToolButton(this);
    m_calendar->setObjectName(QStringLiteral("SpeedButton7"));
    m_calendar->setText(QStringLiteral("..."));
    m_calendar->setFocusPolicy(Qt::NoFocus);
    connect(m_calendar, &QToolButton::clicked, this, &EntryWindow::SpeedButton7Click);

    m_save = new QPushButton(QStringLiteral("Zapisz"), this);
    m_save->setObjectName(QStringLiteral("ZAPISZ"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &EntryWindow::ZAPISZClick);
}

TDANE& EntryWindow::dane()
{
    return m_context.DANE();
}

Table& EntryWindow::widok()
{
    // The register chosen at construction selects the table; every control made by edit or box
    // reads and writes this one table.
    return rejestr::widok(dane(), m_rejestr);
}

DbEdit* EntryWindow::edit(const char* name, const QString& field)
{
    auto* e = new DbEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->bind(&widok(), field, &m_context.messages);
    // Recorded so that FormShow can switch every bound edit to read-only in one pass.
    m_edits << e;
    return e;
}

DbComboBox* EntryWindow::box(const char* name, const QString& field)
{
    auto* b = new DbComboBox(this);
    b->setObjectName(QString::fromLatin1(name));
    b->bind(&widok(), field, &m_context.messages);
    // A chosen item is written at once, so the rules it starts show in the other controls.
    connect(b, &QComboBox::textActivated, b, [b] { b->commit(); });
    m_boxes << b;
    return b;
}

QLabel* EntryWindow::label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
}

void EntryWindow::wypelnij(QComboBox* box, const QStringList& items)
{
    // clear() and addItems would leave the box on another item, so the shown text is saved first
    // and written back. Example: "Paliwo" shown, new items {"A", "Paliwo"}: findText gives 1 and
    // that item is selected. With a text not in the list, findText gives -1 and no item is
    // selected.
    const QString shown = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(box->findText(shown));
    box->setEditText(shown);
}

QStringList EntryWindow::teksty(const Table& slownik, const QString& field)
{
    QStringList out;
    const int index = slownik.fieldIndex(field);
    // A missing field or a closed table yields an empty list, so the box is left without items.
    if (index < 0 || !slownik.isOpen()) return out;
    for (int row = 0; row < slownik.viewRowCount(); ++row)
        out << valueEditText(slownik, index, slownik.viewValue(row, index));
    return out;
}

void EntryWindow::FormCreate()
{
    ustawMiesiace();
}

void EntryWindow::ustawMiesiace()
{
    wypelnij(m_mc, miesiace::doWpisu(m_context.state));
}

void EntryWindow::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // Only shows made by the program run FormShow, so a window restored by the window system keeps
    // the lock it had.
    if (!event->spontaneous()) FormShow();
}

void EntryWindow::FormShow()
{
    // Decided once per showing: moving to another entry under an open window keeps it.
    const bool locked = rejestr::zablokowany(dane(), m_rejestr);
    for (DbEdit* e : std::as_const(m_edits))
        e->setDataReadOnly(locked);
    for (DbComboBox* b : std::as_const(m_boxes))
        b->setDataReadOnly(locked);
    // An empty month box is given the MC of the current record, so it still shows the record's own
    // month.
    if (m_mc->currentText().isEmpty()) m_mc->setEditText(widok().field(QStringLiteral("MC")).asString());
}

// The command's result is dropped; the window stays open either way.
void EntryWindow::ZAPISZClick()
{
    (void)rejestr::zapisz(dane(), m_rejestr);
}

bool EntryWindow::FormCloseQuery()
{
    // The answer of rejestr::zamknij is passed on as this window's answer to closing.
    return rejestr::zamknij(dane(), m_rejestr);
}

// Runs the closing command only while the view is still being edited; when nothing is pending
// there is nothing to ask.
void EntryWindow::FormHide()
{
    // Hidden some other way than by closing: the question is still owed.
    if (widok().editing()) (void)rejestr::zamknij(dane(), m_rejestr);
}

void EntryWindow::SpeedButton7Click()
{
    // Made once on first use and reused afterwards. The QPointer turns null if the picker is
    // destroyed, and it is then made again.
    if (!m_picker) m_picker = new TDATAF(m_context.messages, this);
    m_picker->WybranaData = rejestr::dataDoKalendarza(dane(), m_data->text(), m_mc->currentText());
    // Places the picker at the window's position plus the calendar button's offset inside the
    // window, moved 5 right and 30 down.
    m_picker->move(pos() + m_calendar->mapTo(this, QPoint(0, 0)) + QPoint(5, 30));
    m_picker->exec();
    // Only a valid pick is written through rejestr::ustawDate; a refused text leaves the record's
    // date as it was.
    if (m_picker->lastPickValid()) rejestr::ustawDate(dane(), m_rejestr, m_picker->WybranaData);
}

QGridLayout* EntryWindow::headerGrid(const QString& dateCaption)
{
    auto* grid = new QGridLayout;
    // Columns 1 and 3 hold controls and take the spare width; columns 0 and 2 hold captions. Rows
    // 0 and 1 are filled here, and the windows add theirs from row 2.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->addWidget(label(QStringLiteral("Numer wpisu :"), m_lp), 0, 0);
    grid->addWidget(m_lp, 0, 1);
    grid->addWidget(label(QStringLiteral("Miesiąc księgowania"), m_mc), 0, 2);
    grid->addWidget(m_mc, 0, 3);
    auto* date = new QHBoxLayout;
    date->addWidget(m_data, 1);
    date->addWidget(m_calendar);
    grid->addWidget(label(dateCaption, m_data), 1, 0);
    grid->addLayout(date, 1, 1);
    return grid;
}

} // namespace dromak::ui
