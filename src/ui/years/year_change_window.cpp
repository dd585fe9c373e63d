/*
 * A dialog that switches the program to another opened year. Each show caused by the program
 * refills the list from ListaLat with nothing selected. A button press or a double-click calls
 * zmienRok on the data module and then has the main window redraw its months, run M01Click and
 * FormShow, in that order, before the dialog is accepted.
 */
#include "ui/years/year_change_window.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/ports.h"
#include "core/years/year_change.h"
#include "ui/app/main_window.h"

#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace dromak::ui {

TWEXF11::TWEXF11(AppContext& context, TWEXF& main, QWidget* parent)
    : Form(parent)
    , m_context(context)
    , m_main(main)
    , m_lrok(new QListWidget(this))
{
    setObjectName(QStringLiteral("WEXF11"));
    setWindowTitle(QStringLiteral("Zmiana roku."));
    m_lrok->setObjectName(QStringLiteral("Lrok"));
    m_lrok->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* change = new QPushButton(QStringLiteral("Zmień rok"), this);
    change->setObjectName(QStringLiteral("BitBtn1"));
    connect(change, &QPushButton::clicked, this, &TWEXF11::BitBtn1Click);
    connect(m_lrok, &QListWidget::itemDoubleClicked, this, &TWEXF11::BitBtn1Click);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lrok, 1);
    layout->addWidget(change);
    resize(200, 260);
}

void TWEXF11::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    if (event->spontaneous()) return;
    m_lrok->clear();
    m_lrok->addItems(m_context.state.ListaLat);
    // No row is preselected, so the user has to pick a year before it can change.
    m_lrok->setCurrentRow(-1);
    m_lrok->clearSelection();
}

void TWEXF11::BitBtn1Click()
{
    const QList<QListWidgetItem*> chosen = m_lrok->selectedItems();
    if (chosen.isEmpty()) {
        // With no selection, the user gets an information message and the dialog stays open.
        m_context.messages.show(MessageKind::Information, QStringLiteral("Wybierz rok z listy."));
        return;
    }
    // The data is switched first, so the main window's refresh calls that follow already see the
    // new year.
    zmienRok(m_context.DANE(), chosen.first()->text());
    m_main.przemalujMiesiace();
    m_main.M01Click(nullptr);
    m_main.FormShow();
    accept();
}

} // namespace dromak::ui
