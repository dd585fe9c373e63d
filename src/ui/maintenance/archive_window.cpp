/*
 * Builds the archive window and its directory chooser. TARCHF makes two tabs from page(): one for
 * archiving and one for restoring. Each tab has a path edit enabled through a radio choice and a
 * "..." button that opens the shared TARCHF1 tree. Every show started by the program resets both
 * paths to the data directory's ARCHIWUM folder, reads the last archive date from TFIRMA, and
 * returns to the first tab. Archiving runs under a write lock on the working directory, and
 * restoring runs under an exclusive one.
 */
#include "ui/maintenance/archive_window.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/maintenance/archive.h"
#include "core/store/workdir_lock.h"

#include <QButtonGroup>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace dromak::ui {

// A directory tree over a file system model that lists only directories and drives.
class TARCHF1::Tree : public QTreeView {
public:
    explicit Tree(QWidget* parent) : QTreeView(parent), m_model(new QFileSystemModel(this))
    {
        setObjectName(QStringLiteral("EKATALOG"));
        // Hides files, so only folders and drives can be picked; "." and ".." entries are left
        // out.
        m_model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
        m_model->setRootPath(QStringLiteral("/"));
        setModel(m_model);
        // Leaves only the name column; size, type and date are hidden.
        for (int c = 1; c < m_model->columnCount(); ++c) hideColumn(c);
        header()->hide();
    }
    // Owned by the tree, which is its Qt parent.
    QFileSystemModel* m_model;
};

TARCHF1::TARCHF1(QWidget* parent)
    : Form(parent)
    , m_tree(new Tree(this))
{
    setObjectName(QStringLiteral("ARCHF1"));
    setWindowTitle(QStringLiteral("Wyszukiwanie katalogu"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    resize(360, 420);
}

// Preselects start when the model can resolve it; an unknown or empty path leaves the current
// selection. exec() blocks until the window closes.
void TARCHF1::pokaz(const QString& start)
{
    const QModelIndex i = m_tree->m_model->index(start);
    if (i.isValid()) {
        m_tree->setCurrentIndex(i);
        m_tree->scrollTo(i);
    }
    exec();
}

// Takes whatever is current when the window closes, however it was closed; returns an empty string
// when nothing is selected.
QString TARCHF1::wybrany() const
{
    const QModelIndex i = m_tree->currentIndex();
    return i.isValid() ? m_tree->m_model->filePath(i) : QString();
}

TARCHF::TARCHF(AppContext& context, QWidget* parent)
    : Form(parent)
    , m_context(context)
    , m_tab(new QTabWidget(this))
{
    setObjectName(QStringLiteral("ARCHF"));
    setWindowTitle(QStringLiteral("Moduł ARCHIWUM"));
    m_tab->setObjectName(QStringLiteral("Tab"));
    m_tab->addTab(page(false), QStringLiteral("ARCHIWOWANIE"));
    m_tab->addTab(page(true), QStringLiteral("ODTWARZANIE"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tab);
    resize(460, 300);
}

// Builds one tab. For the restore tab, restore adds "1" to object names, picks restore texts, and
// stores the edit and date label into m_edr1 and m_date1 instead of m_edr and m_date.
QWidget* TARCHF::page(bool restore)
{
    auto* w = new QWidget(m_tab);
    w->setObjectName(restore ? QStringLiteral("B") : QStringLiteral("A"));
    const QString n = restore ? QStringLiteral("1") : QString();
    auto* ra = new QGroupBox(w);
    ra->setObjectName(QStringLiteral("RA") + n);
    auto* group = new QButtonGroup(ra);
    auto* first = new QRadioButton(QStringLiteral("domyślna lokalizacja"), ra);
    auto* second = new QRadioButton(QStringLiteral("dowolna lokalizacja"), ra);
    // Starts on the default location, with the path group disabled to match.
    first->setChecked(true);
    group->addButton(first, 0);
    group->addButton(second, 1);
    auto* raLayout = new QVBoxLayout(ra);
    raLayout->addWidget(first);
    raLayout->addWidget(second);

    auto* gdr = new QGroupBox(QStringLiteral("Ścieżka do plików archiwum"), w);
    gdr->setObjectName(QStringLiteral("GDR") + n);
    gdr->setEnabled(false);
    auto* edr = new QLineEdit(gdr);
    edr->setObjectName(QStringLiteral("EDR") + n);
    auto* dots = new QToolButton(gdr);
    dots->setObjectName(restore ? QStringLiteral("SpeedButton2") : QStringLiteral("SpeedButton1"));
    dots->setText(QStringLiteral("..."));
    QFont bold = dots->font();
    bold.setBold(true);
    dots->setFont(bold);
    auto* gdrLayout = new QHBoxLayout(gdr);
    gdrLayout->addWidget(edr, 1);
    gdrLayout->addWidget(dots);
    // The path group is enabled only while button 1 ("dowolna lokalizacja") is picked. The
    // handlers read the edit's text whichever button is checked.
    connect(group, &QButtonGroup::idClicked, gdr, [gdr](int id) { gdr->setEnabled(id == 1); });
    connect(dots, &QToolButton::clicked, this, [this, edr] { choose(edr); });

    auto* layout = new QVBoxLayout(w);
    layout->addWidget(ra);
    layout->addWidget(gdr);
    if (restore) {
        layout->addWidget(new QLabel(QStringLiteral("Odtworzenie plików z archiwum. Podczas odtwarzania zostaną "), w));
        layout->addWidget(new QLabel(QStringLiteral("przywrócone wszystkie dane ze wszystkich zarchiwizowanych lat."), w));
    } else {
        layout->addWidget(new QLabel(QStringLiteral("Archiwum zawiera wszystkie bazy danych ze wszystkich lat."), w));
    }
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(restore ? QStringLiteral("Ostatnia aktualizacja archiwum : ")
                                          : QStringLiteral("Ostatnia aktualizacja archiwum :"),
                                  w));
    auto* date = new QLabel(w);
    date->setObjectName(restore ? QStringLiteral("DBText2") : QStringLiteral("DBText1"));
    dateRow->addWidget(date, 1);
    layout->addLayout(dateRow);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* abort = new QPushButton(QStringLiteral("&Przerwij"), w);
    abort->setObjectName(restore ? QStringLiteral("BitBtn3") : QStringLiteral("BitBtn1"));
    // Either tab's "Przerwij" closes the whole window as rejected.
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);
    auto* go = new QPushButton(restore ? QStringLiteral("Odtwarzaj") : QStringLiteral("Archiwizuj"), w);
    go->setObjectName(restore ? QStringLiteral("BitBtn4") : QStringLiteral("BitBtn2"));
    go->setDefault(true);
    // The same page builder wires the restore tab to BitBtn4Click and the archive tab to
    // BitBtn2Click.
    connect(go, &QPushButton::clicked, this, restore ? &TARCHF::BitBtn4Click : &TARCHF::BitBtn2Click);
    buttons->addStretch(1);
    buttons->addWidget(abort);
    buttons->addWidget(go);
    layout->addLayout(buttons);
    (restore ? m_edr1 : m_edr) = edr;
    (restore ? m_date1 : m_date) = date;
    return w;
}

// The chooser is made on first use and reused; it starts at the edit's current text. An empty
// result leaves the edit unchanged.
void TARCHF::choose(QLineEdit* edit)
{
    if (!m_chooser) m_chooser = new TARCHF1(this);
    m_chooser->pokaz(edit->text());
    const QString dir = m_chooser->wybrany();
    if (!dir.isEmpty()) edit->setText(dir);
}

void TARCHF::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    if (event->spontaneous()) return;
    // No separator is inserted, so a data directory of "C:/dane/" gives "C:/dane/ARCHIWUM".
    const QString def = m_context.state.KatalogDanych + QStringLiteral("ARCHIWUM");
    m_edr->setText(def);
    m_edr1->setText(def);
    Table& firma = m_context.DANE().TFIRMA;
    // Shows no date when TFIRMA is not open.
    const QString date = firma.isOpen() ? firma.field(QStringLiteral("ARCHDATA")).asString() : QString();
    m_date->setText(date);
    m_date1->setText(date);
    m_tab->setCurrentIndex(0);
}

void TARCHF::BitBtn2Click()
{
    // A copy taken while another program writes would catch its tables half-way.
    const ZapisKatalogu zapis(m_context.workdirLock, m_context.messages);
    // The lock lives until this method returns, covering the whole archive run; if it cannot be
    // taken, nothing is archived.
    if (!zapis.ok()) return;
    // The window stays open unless the archive reports that it was done.
    if (Archiwizuj(m_context.DANE(), m_edr->text()).wykonano) accept();
}

void TARCHF::BitBtn4Click()
{
    // Restoring needs the working directory to itself, since it brings back the data of every
    // archived year.
    const WylacznyKatalog wylacznie(m_context.workdirLock, m_context.messages);
    if (!wylacznie.ok()) return;
    Odtwarzaj(m_context.DANE(), m_edr1->text());
    // The window closes whatever the restore returned.
    accept();
}

} // namespace dromak::ui
