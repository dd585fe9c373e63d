/*
 * Builds the window that exports a table to a text file or imports one, with a grid mapping
 * database fields to file columns. ImpExpStart records the table and direction, then runs the
 * window modally. showEvent then sets up the controls for that direction and builds the mapping
 * rows. On export, BplikClick takes the edited mapping and writes the file at once. On import, it
 * reads the chosen file's header into the mapping and enables "Importuj dane", and BstartClick
 * does the import under a write step.
 */
#include "ui/maintenance/export_import_window.h"

#include "core/app/app_context.h"
#include "core/app/month_state.h"
#include "core/app/ports.h"
#include "core/maintenance/output_target.h"
#include "core/store/table.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace dromak::ui {

TFexpimp::TFexpimp(AppContext& context, QWidget* parent)
    : Form(parent)
    , m_context(context)
    , m_zamien(new QTableWidget(this))
    , m_bstart(new QPushButton(QStringLiteral("Importuj dane"), this))
    , m_bplik(new QPushButton(this))
    , m_progres(new QProgressBar(this))
{
    setObjectName(QStringLiteral("Fexpimp"));
    setWindowTitle(QStringLiteral("Import / Export danych"));
    m_zamien->setObjectName(QStringLiteral("zamien"));
    // Column 0 holds the database field and is never editable; column 1 holds the file column.
    m_zamien->setColumnCount(2);
    m_zamien->setHorizontalHeaderLabels({QStringLiteral("Pole bazy"), QStringLiteral("Pole pliku")});
    m_zamien->horizontalHeader()->setDefaultSectionSize(110);
    m_zamien->verticalHeader()->setDefaultSectionSize(20);
    m_zamien->verticalHeader()->hide();
    auto* bsciezka = new QPushButton(QStringLiteral("Zapisz katalog"), this);
    bsciezka->setObjectName(QStringLiteral("Bsciezka"));
    bsciezka->setToolTip(QStringLiteral("Zapisuje domyślny katalog przy imporcie/exporcie danych."));
    bsciezka->setStatusTip(bsciezka->toolTip());
    m_bstart->setObjectName(QStringLiteral("Bstart"));
    m_bplik->setObjectName(QStringLiteral("Bplik"));
    m_progres->setObjectName(QStringLiteral("progres"));
    connect(bsciezka, &QPushButton::clicked, this, &TFexpimp::BsciezkaClick);
    connect(m_bstart, &QPushButton::clicked, this, &TFexpimp::BstartClick);
    connect(m_bplik, &QPushButton::clicked, this, &TFexpimp::BplikClick);

    // The default chooser suggests startDir joined directly with export.txt or import.txt. A
    // cancelled dialog returns an empty string, which BplikClick treats as doing nothing.
    wybierzPlik = [this](bool save, const QString& dir) {
        return save ? QFileDialog::getSaveFileName(this, QString(), dir + QStringLiteral("export.txt"),
                                                   QStringLiteral("Plik exportow (*.txt);;Wszystki pliki (*)"))
                    : QFileDialog::getOpenFileName(this, QString(), dir + QStringLiteral("import.txt"),
                                                   QStringLiteral("Plik tekstowy  (*.txt);;CSV rozdzielany średnikami (*.csv)"));
    };

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(bsciezka);
    buttons->addWidget(m_bplik);
    buttons->addWidget(m_bstart);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_zamien, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_progres);
    resize(420, 460);
}

// kierunek 1 means export and any other value means import. The table is kept by pointer, so it
// must outlive the window's use.
void TFexpimp::ImpExpStart(Table& table, int kierunek)
{
    m_table = &table;
    m_eksport = kierunek == 1;
    SessionState& s = m_context.state;
    // An empty data directory falls back to the program directory before the remembered directory
    // is read.
    if (s.KatalogDanych.isEmpty()) s.KatalogDanych = s.programDir;
    m_ostatnia = impexp::zapamietanyKatalog(s.KatalogDanych);
    exec();
}

void TFexpimp::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // Without a table, that is before any ImpExpStart, nothing is set up.
    if (event->spontaneous() || !m_table) return;
    const bool filtered = m_table->filtered();
    setWindowTitle(m_eksport ? QStringLiteral("Export danych") : QStringLiteral("Import danych"));
    // File column names can be edited only for export; on import they come from the file's header.
    m_zamien->setEditTriggers(m_eksport ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    m_bplik->setText(m_eksport ? QStringLiteral("Export danych") : QStringLiteral("Plik importowany"));
    // The start button is hidden for export and disabled for import until a file's header has been
    // read.
    m_bstart->setVisible(!m_eksport);
    m_bstart->setEnabled(false);
    // Import rows are built with the table's filter switched off. The filter's earlier state is
    // put back right after, for both directions.
    if (!m_eksport) m_table->setFiltered(false);
    m_rows = m_eksport ? impexp::wiersze(*m_table, true) : impexp::wierszeImportu(*m_table);
    fillGrid();
    m_table->setFiltered(filtered);
}

// Rebuilds the grid from m_rows, one grid row per mapping row.
void TFexpimp::fillGrid()
{
    m_zamien->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        auto* base = new QTableWidgetItem(m_rows[r].poleBazy);
        base->setFlags(base->flags() & ~Qt::ItemIsEditable);
        m_zamien->setItem(r, 0, base);
        m_zamien->setItem(r, 1, new QTableWidgetItem(m_rows[r].polePliku));
    }
}

// Copies the edited file columns back into m_rows; a row with no item keeps its old value.
void TFexpimp::takeGrid()
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (QTableWidgetItem* i = m_zamien->item(r, 1)) m_rows[r].polePliku = i->text();
}

void TFexpimp::BplikClick()
{
    if (!m_table) return;
    const QString file = wybierzPlik(m_eksport, m_ostatnia);
    if (file.isEmpty()) return;
    // The output-file check is computed for every file but only stops an export; import files
    // pass.
    if (const QString why = odmowaPlikuWyjsciowego(m_context.state, file); m_eksport && !why.isEmpty()) {
        m_context.messages.show(MessageKind::Error, why);
        return;
    }
    // The chosen file becomes the start point for the next dialog and the value BsciezkaClick
    // stores.
    m_ostatnia = file;
    QString error;
    if (m_eksport) {
        takeGrid();
        m_progres->setRange(0, m_table->recordCount());
        if (!impexp::eksportuj(*m_table, m_rows, file, &error))
            m_context.messages.show(MessageKind::Error, QStringLiteral("Nie można zapisać pliku %1: %2").arg(file, error));
        m_progres->setValue(0);
        // The export closes the window whether or not it succeeded; any error has already been
        // shown.
        accept();
        return;
    }
    m_plikImportu = file;
    // Reading the header may change m_rows, so the grid is refilled. Starting is allowed only when
    // the header is accepted and no error text came back.
    const bool allowed = impexp::czytajNaglowek(*m_table, m_rows, file, &error);
    if (!error.isEmpty()) m_context.messages.show(MessageKind::Error, error);
    fillGrid();
    m_bstart->setEnabled(allowed && error.isEmpty());
}

void TFexpimp::BstartClick()
{
    if (!m_table || m_plikImportu.isEmpty()) return;
    // Which months are posted is read in the same step as the import writes.
    const miesiace::KrokZapisu krok(m_context.DANE());
    if (!krok.ok()) return;
    m_progres->setRange(0, 720);
    impexp::OpcjeImportu opcje;
    opcje.zaksiegowanyDo = m_context.state.OstatniZaksiegowany;  // of the vehicle the view shows
    const impexp::WynikImportu wynik = impexp::importuj(*m_table, m_rows, m_plikImportu, m_context.messages, opcje);
    m_progres->setValue(0);
    // A stopped or refused import leaves the window open; its message said why.
    if (wynik.stan != impexp::WynikImportu::Stan::Wykonany) return;
    // A file that kept its name was reported with a warning that holds the counts.
    if (wynik.przemianowany)
        m_context.messages.show(MessageKind::Information, impexp::podsumowanie(wynik) +
                                                              QStringLiteral("\nPlik przemianowano na %1.").arg(wynik.nowaNazwa));
    accept();
}

// Does nothing until a file has been chosen; it then stores the last chosen path under the data
// directory, or under the program directory when the data directory is empty.
void TFexpimp::BsciezkaClick()
{
    SessionState& s = m_context.state;
    if (m_ostatnia.isEmpty()) return;
    if (s.KatalogDanych.isEmpty()) s.KatalogDanych = s.programDir;
    impexp::zapamietajKatalog(s.KatalogDanych, m_ostatnia);
}

} // namespace dromak::ui
