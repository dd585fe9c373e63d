/*
 * Edits TAUTO, the vehicle records. On the left is a grid of registration number and owner; on the
 * right are edits bound to the same table, so both follow the same current row. The save button
 * writes a row being edited through ZapiszRekord. FormClose asks whether pending changes should be
 * saved and either saves or cancels them. The navigator inserts, deletes, posts and cancels rows.
 */
#include "ui/registers/vehicles_window.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/ports.h"
#include "core/store/store_routines.h"
#include "ui/app/columns.h"
#include "ui/widgets/db_edits.h"
#include "ui/widgets/record_navigator.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dromak::ui {

TWEXF4::TWEXF4(AppContext& context, QWidget* parent)
    : Form(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("WEXF4"));
    setWindowTitle(QStringLiteral("Opis pojazdu"));
    Table& t = context.DANE().TAUTO;
    MessagePort* port = &context.messages;

    auto* grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("XDBGrid1"));
    grid->setMessagePort(port);
    grid->setColumns({kolumna(QStringLiteral("PNR"), QStringLiteral("Numer rejestracyjny"), 100),
                      kolumna(QStringLiteral("NAZ1"), QStringLiteral("Nazwisko i Imię właściciela"), 140)});
    grid->setTable(&t);
    grid->setMinimumWidth(270);

    auto* form = new QFormLayout;
    // A local helper rather than EntryWindow's: the edits are not collected, because this window
    // has no read-only lock.
    auto edit = [&](const char* name, const QString& field) {
        auto* e = new DbEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->bind(&t, field, port);
        return e;
    };
    auto section = [&](const QString& text) {
        auto* l = new QLabel(text, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        form->addRow(l);
    };
    section(QStringLiteral("Nazwisko i Imię właściciela :"));
    form->addRow(edit("DBEdit1", QStringLiteral("NAZ1")));
    form->addRow(edit("DBEdit2", QStringLiteral("NAZ2")));
    section(QStringLiteral("Adres zamieszkania :"));
    form->addRow(QStringLiteral("Ulica :"), edit("DBEdit5", QStringLiteral("UL")));
    form->addRow(QStringLiteral("Kod :"), edit("DBEdit3", QStringLiteral("KOD")));
    form->addRow(QStringLiteral("Poczta :"), edit("DBEdit4", QStringLiteral("MIEJSC")));
    section(QStringLiteral("Używający pojazd :"));
    // OZN is picked from two fixed texts, not from a dictionary table.
    auto* uses = new DbComboBox(this);
    uses->setObjectName(QStringLiteral("DBComboBox1"));
    uses->addItems({QStringLiteral("Pracownik"), QStringLiteral("Właściciel")});
    uses->bind(&t, QStringLiteral("OZN"), port);
    form->addRow(uses);
    section(QStringLiteral("Dane pojazdu :"));
    form->addRow(QStringLiteral("Numer rejestracyjny :"), edit("DBEdit7", QStringLiteral("PNR")));
    auto* capacity = new QHBoxLayout;
    capacity->addWidget(edit("DBEdit8", QStringLiteral("POJ")));
    // QLabel detects the markup and shows it as rich text, so the 3 appears as a superscript.
    capacity->addWidget(new QLabel(QStringLiteral("cm<sup>3</sup>"), this));
    form->addRow(QStringLiteral("Pojemność silnika"), capacity);
    form->addRow(QStringLiteral("Marka samochodu :"), edit("DBEdit9", QStringLiteral("MARKA")));

    auto* save = new QPushButton(QStringLiteral("Zapisz"), this);
    save->setObjectName(QStringLiteral("ZAPISZ"));
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &TWEXF4::ZAPISZClick);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addStretch(1);
    right->addWidget(save, 0, Qt::AlignRight);

    auto* top = new QHBoxLayout;
    top->addWidget(grid);
    top->addLayout(right, 1);

    auto* nav = new RecordNavigator(this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    nav->setMessagePort(port);
    nav->setButtons(RecordNavigator::Insert | RecordNavigator::Delete | RecordNavigator::Post | RecordNavigator::Cancel);
    nav->setTable(&t);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(nav);
    setFixedSize(640, 420);
}

void TWEXF4::ZAPISZClick()
{
    Table& t = m_context.DANE().TAUTO;
    // Only a row being edited is written; pressing the button with nothing pending does nothing.
    if (t.editing()) ZapiszRekord(t, m_context.messages);
}

void TWEXF4::FormClose()
{
    // FormClose returns nothing and cannot refuse to close, so pending changes are settled here
    // one way or the other.
    Table& t = m_context.DANE().TAUTO;
    if (!t.editing()) return;
    const Answer a = m_context.messages.ask(
        Message{MessageKind::Warning, QStringLiteral("Czy zapisać zmiany ?"), {}, Answer::Yes | Answer::No, 0});
    // Only Yes saves. Any other answer cancels the edits, so nothing half-typed stays in the
    // table.
    if (a == Answer::Yes)
        ZapiszRekord(t, m_context.messages);
    else
        t.cancel();
}

} // namespace dromak::ui
