/*
 * TDRUKF is the settings window of the text print engine from context.DRUK(). Its controls mirror
 * the engine's fields: FormShow loads those fields into the controls, and each control's handler
 * writes its change straight back, so the engine holds the settings. KZAPISZ stores them under the
 * KV/DRUK QSettings, which FormCreate loads when the window is built. The preview pane holds the
 * text, and DRUKUJ prints either its selection or all of it. askTitle, chooseFile, beginPrinterJob
 * and showPreview serve a print job with a title, an output file, an open printer canvas and the
 * preview.
 */
#include "ui/print/text_print_window.h"

#include "core/app/app_context.h"
#include "core/app/ports.h"
#include "core/app/utils.h"
#include "core/maintenance/output_target.h"
#include "core/print/text_print.h"
#include "report/text_print_canvas.h"
#include "ui/print/text_print_title_dialog.h"
#include "ui/widgets/field_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>
#include <QApplication>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace dromak::ui {

namespace {

// Used both for the warning when printing to a printer is chosen and for the error when a printer
// job cannot start for lack of one.
const QString kBrakDrukarki = QStringLiteral("Uwaga nie posiadasz zainstalowanej drukarki !!");

QSettings ustawienia()
{
    // Loading in FormCreate and saving in KZAPISZClick both go through this, so they read and
    // write the same store.
    return QSettings(QStringLiteral("KV"), QStringLiteral("DRUK"));
}

// A group box with a bold caption over controls in the window's normal font.
QGroupBox* grupa(const QString& caption, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    return box;
}

// A group box's bold font passes to its children, so each direct child is set back to normal.
// Nested boxes are skipped so their captions stay bold; they get their own call.
void zwyklaCzcionka(QGroupBox* box)
{
    QFont normal = box->font();
    normal.setBold(false);
    for (QWidget* w : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QGroupBox*>(w)) w->setFont(normal);
    }
}

// A radio group: a captioned box of exclusive choices whose ids are the item indexes, in two
// columns.
QButtonGroup* grupaWyboru(QGroupBox* box, const QStringList& items)
{
    auto* group = new QButtonGroup(box);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setVerticalSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        // The id is the item index, so idClicked hands the handlers a number they cast to the
        // engine's enum.
        group->addButton(b, i);
        // Two per row: four items give row 0 with indexes 0 and 1, and row 1 with 2 and 3.
        layout->addWidget(b, i / 2, i % 2);
    }
    return group;
}

// "99": two optional digits, blanks shown as "_".
QLineEdit* edycjaLiczby(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setInputMask(inputMaskFor(QStringLiteral("99;1;_")));
    e->setFixedWidth(32);
    return e;
}

// The edit's number; anything that is not a non-negative number gives 0.
qint32 liczba(const QLineEdit* e)
{
    bool ok = false;
    // "12" gives 12; empty text, text that is not a number and negative numbers all give 0, so the
    // engine never receives a negative value.
    const int v = UsunSpacje(e->text()).toInt(&ok);
    return ok && v >= 0 ? v : 0;
}

} // namespace

TDRUKF::TDRUKF(AppContext& context, QWidget* parent)
    : Form(parent)
    , m_context(context)
    , m_druk(context.DRUK())
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("DRUK"));
    setWindowTitle(QStringLiteral("Moduł wydruku"));
    // A small font keeps the settings above a preview that can show a whole line.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    buildControls();
    resize(682, 491);
    // Runs after buildControls because it fills the printer list those controls hold, then loads
    // the saved settings into the engine.
    FormCreate();
}

TDRUKF::~TDRUKF()
{
    // The engine outlives its windows; it must not call back into a window that is gone.
    if (m_druk.host() == this) m_druk.setHost(nullptr);
}

void TDRUKF::buildControls()
{
    // Destinations.
    auto* windows = grupa(QStringLiteral("Wydruk WINDOWS"), this);
    // m_cele is indexed by the destination values drWINDOWS, drDOS, drEKSPORT and drBW, and
    // EWINDOWSClick casts an index back to TTypWydruku, so index and value must stay the same.
    m_cele[drWINDOWS] = new QRadioButton(windows);
    m_cele[drWINDOWS]->setObjectName(QStringLiteral("EWINDOWS"));
    auto* label2 = new QLabel(QStringLiteral("Drukarka :"), windows);
    label2->setObjectName(QStringLiteral("Label2"));
    m_drukarki = new QComboBox(windows);
    m_drukarki->setObjectName(QStringLiteral("EDRUKARKA"));
    m_drukarki->setMinimumWidth(110);
    m_drukarki->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_drukarki->setMinimumContentsLength(12);
    auto* setup = new QToolButton(windows);
    setup->setObjectName(QStringLiteral("SpeedButton1"));
    setup->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    setup->setToolTip(QStringLiteral("Ustawienia drukarki"));
    auto* wl = new QGridLayout(windows);
    wl->addWidget(m_cele[drWINDOWS], 0, 0);
    wl->addWidget(label2, 0, 1);
    wl->addWidget(m_drukarki, 1, 0, 1, 2);
    wl->addWidget(setup, 1, 2);
    wl->setColumnStretch(1, 1);
    wl->setRowStretch(2, 1);

    auto* dos = grupa(QStringLiteral("Wydruk DOS"), this);
    m_cele[drDOS] = new QRadioButton(dos);
    m_cele[drDOS]->setObjectName(QStringLiteral("EDOS"));
    auto* label1 = new QLabel(QStringLiteral("Port wydruku :"), dos);
    label1->setObjectName(QStringLiteral("Label1"));
    m_port = new QComboBox(dos);
    m_port->setObjectName(QStringLiteral("EPORT"));
    // Combo indexes 0 to 2 are the engine's port values.
    m_port->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3")});
    // The port's device file; printers on other connections are reached the same way.
    m_urzadzenie = new QLineEdit(dos);
    m_urzadzenie->setObjectName(QStringLiteral("EURZADZENIE"));
    m_urzadzenie->setToolTip(QStringLiteral("Plik urządzenia portu"));
    auto* dl = new QGridLayout(dos);
    dl->addWidget(m_cele[drDOS], 0, 0);
    dl->addWidget(label1, 0, 1);
    dl->addWidget(m_port, 1, 0, 1, 2);
    dl->addWidget(m_urzadzenie, 2, 0, 1, 2);
    dl->setRowStretch(3, 1);

    auto* eksport = grupa(QStringLiteral("EXPORT"), this);
    m_cele[drEKSPORT] = new QRadioButton(eksport);
    m_cele[drEKSPORT]->setObjectName(QStringLiteral("EEXPORT"));
    m_cele[drBW] = new QRadioButton(QStringLiteral("Bez wycinania"), eksport);
    m_cele[drBW]->setObjectName(QStringLiteral("BW"));
    auto* txt = new QCheckBox(QStringLiteral("Plik tekstowy  - TXT"), eksport);
    txt->setObjectName(QStringLiteral("CheckBox1"));
    // Text is the only export format offered, so the box stays checked and cannot be changed.
    txt->setChecked(true);
    txt->setEnabled(false);
    auto* el = new QGridLayout(eksport);
    el->addWidget(m_cele[drEKSPORT], 0, 0);
    el->addWidget(m_cele[drBW], 1, 0);
    el->addWidget(txt, 2, 0);
    el->setRowStretch(3, 1);

    auto* parametry = grupa(QStringLiteral("PARAMETRY"), this);
    auto* erd = grupa(QStringLiteral("Rodzaj wydruku :"), parametry);
    erd->setObjectName(QStringLiteral("ERD"));
    m_rodzaj = grupaWyboru(erd, {QStringLiteral("automatyczny"), QStringLiteral("zagęszczony"),
                                 QStringLiteral("normalny"), QStringLiteral("rozstrzelony")});
    auto* epl = grupa(QStringLiteral("Kodowanie polskich liter :"), parametry);
    epl->setObjectName(QStringLiteral("EPL"));
    m_pl = grupaWyboru(epl, {QStringLiteral("brak"), QStringLiteral("MAZOVIA"), QStringLiteral("LATIN"),
                             QStringLiteral("WINDOWS")});
    auto* pl = new QVBoxLayout(parametry);
    pl->setContentsMargins(4, 2, 4, 4);
    pl->addWidget(erd);
    pl->addWidget(epl);

    // The four destinations sit in three boxes, and Qt's automatic exclusivity only joins buttons
    // with the same parent; EWINDOWSClick makes them one set instead.
    for (int i = 0; i < 4; ++i) m_cele[i]->setAutoExclusive(false);
    for (QGroupBox* box : {windows, dos, eksport, parametry, erd, epl}) zwyklaCzcionka(box);
    for (QGroupBox* box : {windows, dos, eksport}) box->layout()->setContentsMargins(4, 2, 4, 2);

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(windows);
    top->addWidget(dos);
    top->addWidget(eksport);
    top->addWidget(parametry, 1);

    // Printing and the numbers.
    auto* kdruk = new QPushButton(QStringLiteral("DRUKUJ"), this);
    kdruk->setObjectName(QStringLiteral("KDRUK"));
    auto* kzapisz = new QPushButton(QStringLiteral("ZAPISZ USTAWIENIA"), this);
    kzapisz->setObjectName(QStringLiteral("KZAPISZ"));
    m_marginesG = edycjaLiczby("MARGINESG", this);
    m_marginesL = edycjaLiczby("MARGINESL", this);
    m_wierszy = edycjaLiczby("WIERSZY", this);
    m_podzial = new QCheckBox(QStringLiteral("podział strony"), this);
    m_podzial->setObjectName(QStringLiteral("EPodzial"));
    m_bufor = new QCheckBox(QStringLiteral("bez bufora"), this);
    m_bufor->setObjectName(QStringLiteral("EBUFOR"));
    auto* second = new QGridLayout;
    second->addWidget(kdruk, 0, 0);
    second->addWidget(kzapisz, 1, 0);
    second->setColumnMinimumWidth(1, 12);
    int column = 2;
    // Each call puts a label and its edit in row 0 and moves two columns on: the three calls fill
    // columns 2 to 7, and column 8 is left to stretch.
    auto label = [&](const char* name, const QString& text, QLineEdit* edit) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(edit);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        second->addWidget(l, 0, column++);
        second->addWidget(edit, 0, column++);
    };
    label("Label3", QStringLiteral("margines górny :"), m_marginesG);
    label("Label4", QStringLiteral("margines lewy :"), m_marginesL);
    label("Label5", QStringLiteral("wierszy :"), m_wierszy);
    // The check boxes sit in row 1, under the first two label and edit pairs.
    second->addWidget(m_podzial, 1, 2, 1, 2);
    second->addWidget(m_bufor, 1, 4, 1, 2);
    second->setColumnStretch(column, 1);

    // The preview: the lines as they will print, editable before printing.
    m_podglad = new QPlainTextEdit(this);
    m_podglad->setObjectName(QStringLiteral("EDRUK"));
    m_podglad->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_podglad->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_podglad->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The preview uses the canvas's font family, with a monospace hint in case that family is
    // missing, so the columns of the text line up.
    QFont mono(QString::fromLatin1(TextPrintCanvas::kFontFamily));
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    mono.setPointSize(8);
    m_podglad->setFont(mono);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->addLayout(top);
    layout->addLayout(second);
    layout->addWidget(m_podglad, 1);
    layout->addWidget(status);

    for (QRadioButton* b : m_cele) {
        // toggled fires on both checking and unchecking; EWINDOWSClick handles both, and its guard
        // ignores the toggles it causes itself.
        connect(b, &QRadioButton::toggled, this, [this, b] { EWINDOWSClick(b); });
    }
    connect(m_drukarki, &QComboBox::currentIndexChanged, this, &TDRUKF::EDRUKARKAChange);
    connect(setup, &QToolButton::clicked, this, &TDRUKF::SpeedButton1Click);
    connect(m_port, &QComboBox::currentIndexChanged, this, &TDRUKF::EPORTChange);
    connect(m_urzadzenie, &QLineEdit::editingFinished, this, &TDRUKF::EURZADZENIEChange);
    // idClicked comes only from user clicks, so FormShow's setChecked on these buttons writes
    // nothing back.
    connect(m_rodzaj, &QButtonGroup::idClicked, this, &TDRUKF::ERDClick);
    connect(m_pl, &QButtonGroup::idClicked, this, &TDRUKF::EPLClick);
    connect(m_podzial, &QCheckBox::toggled, this, &TDRUKF::EPodzialClick);
    connect(m_bufor, &QCheckBox::toggled, this, &TDRUKF::EBUFORClick);
    // textChanged also fires on FormShow's setText, which then only writes the same value back to
    // the engine.
    connect(m_marginesG, &QLineEdit::textChanged, this, &TDRUKF::MARGINESGChange);
    connect(m_marginesL, &QLineEdit::textChanged, this, &TDRUKF::MARGINESLChange);
    connect(m_wierszy, &QLineEdit::textChanged, this, &TDRUKF::WIERSZYChange);
    connect(kdruk, &QPushButton::clicked, this, &TDRUKF::KDRUKClick);
    connect(kzapisz, &QPushButton::clicked, this, &TDRUKF::KZAPISZClick);
}

void TDRUKF::FormCreate()
{
    m_druk.Auto = false;
    const QString biezaca = QPrinterInfo::defaultPrinterName();
    {
        const QSignalBlocker block(m_drukarki);
        for (const QPrinterInfo& p : QPrinterInfo::availablePrinters()) m_drukarki->addItem(p.printerName());
        // findText gives -1 when the default printer is not in the list or there is no default,
        // and max picks the first entry instead; signals stay blocked while the list fills.
        m_drukarki->setCurrentIndex(std::max(0, m_drukarki->findText(biezaca)));
    }
    // The port and the files still print, with the settings the user saved for them; the
    // warning is for those who print on a printer.
    QSettings s = ustawienia();
    m_druk.WczytajUstawienia(s);
    // The printer is named here because the blocked signals never reached EDRUKARKAChange; with no
    // printers it keeps its own default.
    if (m_drukarki->count() > 0) m_printer->setPrinterName(m_drukarki->currentText());
}

void TDRUKF::OstrzezOBrakuDrukarki()
{
    // Warns only when printing to a printer is chosen and none is installed.
    if (m_drukarki->count() == 0 && m_druk.TypWydruku == drWINDOWS)
        m_context.messages.show(MessageKind::Warning, kBrakDrukarki);
}

void TDRUKF::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // Spontaneous shows from the window system do not reload the controls.
    if (!event->spontaneous()) FormShow();
}

void TDRUKF::FormShow()
{
    // The guard keeps EWINDOWSClick from reacting while the radios are set one by one.
    m_wyborTrwa = true;
    for (int i = 0; i < 4; ++i) m_cele[i]->setChecked(i == int(m_druk.TypWydruku));
    m_wyborTrwa = false;
    // setCurrentIndex signals only on a change, so the device edit is refreshed explicitly
    // afterwards.
    m_port->setCurrentIndex(int(m_druk.Port));
    pokazUrzadzenie();
    m_rodzaj->button(int(m_druk.Rodzaj))->setChecked(true);
    m_pl->button(int(m_druk.Pl))->setChecked(true);
    m_podzial->setChecked(m_druk.Podzial);
    m_bufor->setChecked(m_druk.Bufor);
    m_marginesG->setText(QString::number(m_druk.MarG));
    m_marginesL->setText(QString::number(m_druk.MarL));
    m_wierszy->setText(QString::number(m_druk.MaxLiniaDOS));
}

void TDRUKF::EWINDOWSClick(QAbstractButton* sender)
{
    if (m_wyborTrwa) return;
    int wybrany = -1;
    for (int i = 0; i < 4; ++i) {
        if (m_cele[i] == sender) wybrany = i;
    }
    // The sender is not one of the four destination radios.
    if (wybrany < 0) return;
    m_wyborTrwa = true;
    // Clearing all and then checking the sender keeps exactly one destination checked. Clicking
    // the checked radio unchecks it, which toggles here and checks it again.
    for (int i = 0; i < 4; ++i) m_cele[i]->setChecked(false);
    m_cele[wybrany]->setChecked(true);
    m_druk.TypWydruku = TTypWydruku(wybrany);
    m_wyborTrwa = false;
}

void TDRUKF::EDRUKARKAChange(int index)
{
    // A -1 index, which an emptied list gives, leaves the printer unchanged.
    if (index >= 0 && index < m_drukarki->count()) m_printer->setPrinterName(m_drukarki->itemText(index));
}

void TDRUKF::EPORTChange(int index)
{
    // Indexes 0 to 2 are LPT1 to LPT3; any other index keeps the port, but the edit still shows
    // its device.
    if (index >= 0 && index <= 2) m_druk.Port = TPort(index);
    pokazUrzadzenie();
}

void TDRUKF::EURZADZENIEChange()
{
    // Trimmed text is stored for the current port only; for LPT2, index 1, an emptied edit stores
    // /dev/lp1.
    const QString path = m_urzadzenie->text().trimmed();
    // An emptied edit brings the port's usual device back.
    m_druk.Urzadzenia[size_t(m_druk.Port)] =
        path.isEmpty() ? QStringLiteral("/dev/lp%1").arg(int(m_druk.Port)) : path;
    // The edit then shows what the engine reports for the port through urzadzenie.
    pokazUrzadzenie();
}

void TDRUKF::pokazUrzadzenie()
{
    m_urzadzenie->setText(m_druk.urzadzenie(m_druk.Port));
}

void TDRUKF::ERDClick(int index)
{
    if (index >= 0 && index <= 3) m_druk.Rodzaj = TRODZAJ(index);
}

void TDRUKF::EPLClick(int index)
{
    if (index >= 0 && index <= 3) m_druk.Pl = TPL(index);
}

void TDRUKF::EPodzialClick()
{
    m_druk.Podzial = m_podzial->isChecked();
}

void TDRUKF::EBUFORClick()
{
    m_druk.Bufor = m_bufor->isChecked();
}

void TDRUKF::MARGINESGChange()
{
    m_druk.MarG = liczba(m_marginesG);
}

void TDRUKF::MARGINESLChange()
{
    m_druk.MarL = liczba(m_marginesL);
}

void TDRUKF::WIERSZYChange()
{
    m_druk.MaxLiniaDOS = liczba(m_wierszy);
}

void TDRUKF::SpeedButton1Click()
{
    // The dialog edits m_printer in place, so the chosen printer, and any output file set there,
    // apply to the next printer job.
    QPrintDialog setup(m_printer.get(), this);
    setup.setObjectName(QStringLiteral("Drukarkasetup"));
    if (setup.exec() != QDialog::Accepted) return;
    // The combo follows with signals blocked, since m_printer already has the name; a printer
    // missing from the list leaves the combo as it was.
    const int i = m_drukarki->findText(m_printer->printerName());
    if (i >= 0) {
        const QSignalBlocker block(m_drukarki);
        m_drukarki->setCurrentIndex(i);
    }
}

void TDRUKF::KDRUKClick()
{
    QTextCursor cursor = m_podglad->textCursor();
    // With a selection only that part prints; without one the whole preview prints.
    if (!cursor.hasSelection()) cursor.select(QTextCursor::Document);
    const QString text = cursor.selectedText();
    m_druk.DRUKUJ(text);
    // The selection is dropped after printing, so the next DRUKUJ prints everything unless a part
    // is selected again.
    cursor.clearSelection();
    m_podglad->setTextCursor(cursor);
}

void TDRUKF::KZAPISZClick()
{
    QSettings s = ustawienia();
    m_druk.ZapiszUstawienia(s);
}

QString TDRUKF::askTitle(const QString& current)
{
    // Created on first use and kept as a child, so later calls reuse the same dialog.
    if (!m_tytul) m_tytul = new TDRUKTYT(this);
    m_tytul->ustawTytul(current);
    // The result of exec is not checked: closing the dialog still returns the edit's text, which
    // is the current title unless it was changed.
    m_tytul->exec();
    return m_tytul->tytul();
}

QString TDRUKF::chooseFile(const QString& defaultName, const QString& defaultSuffix)
{
    QFileDialog plik(this);
    plik.setObjectName(QStringLiteral("Plik"));
    plik.setAcceptMode(QFileDialog::AcceptSave);
    plik.setFileMode(QFileDialog::AnyFile);
    plik.setNameFilters({QStringLiteral("Plik tekstowy (*.txt)"), QStringLiteral("Wszystkie pliki (*)")});
    // QFileDialog takes the suffix without its dot: ".txt" becomes "txt".
    plik.setDefaultSuffix(defaultSuffix.startsWith(u'.') ? defaultSuffix.mid(1) : defaultSuffix);
    // m_katalog holds the folder of the last file chosen, even one that was then refused.
    if (!m_katalog.isEmpty()) plik.setDirectory(m_katalog);
    plik.selectFile(defaultName);
    for (;;) {
        // Cancelling, or accepting with no file, returns an empty string.
        if (plik.exec() != QDialog::Accepted || plik.selectedFiles().isEmpty()) return {};
        const QString chosen = plik.selectedFiles().constFirst();
        m_katalog = QFileInfo(chosen).absolutePath();
        const QString why = odmowaPlikuWyjsciowego(m_context.state, chosen);
        // A refused file shows the reason and the loop reopens the dialog, until an allowed file
        // is chosen or the dialog is cancelled.
        if (why.isEmpty()) return chosen;
        m_context.messages.show(MessageKind::Error, why);
    }
}

std::unique_ptr<PrintCanvas> TDRUKF::beginPrinterJob(const QString& title)
{
    // The set-up dialog may send the job to a file instead of a printer.
    const bool doPliku = !m_printer->outputFileName().isEmpty();
    // The refusal check counts only when the job goes to a file; for a printer its result is
    // ignored.
    if (const QString why = odmowaPlikuWyjsciowego(m_context.state, m_printer->outputFileName()); doPliku && !why.isEmpty()) {
        m_context.messages.show(MessageKind::Error, why);
        return nullptr;
    }
    // Without an output file the job needs an installed printer.
    if (!doPliku && m_drukarki->count() == 0) {
        m_context.messages.show(MessageKind::Error, kBrakDrukarki);
        return nullptr;
    }
    // The printout's title becomes the job's document name.
    m_printer->setDocName(title);
    auto canvas = std::make_unique<TextPrintCanvas>(*m_printer);
    // An inactive canvas means the printer or the file could not be opened; the caller gets null
    // after the message.
    if (!canvas->isActive()) {
        const QString name = doPliku ? m_printer->outputFileName() : m_printer->printerName();
        m_context.messages.show(MessageKind::Error, QStringLiteral("Błąd otwarcia drukarki : ") + name);
        return nullptr;
    }
    return canvas;
}

void TDRUKF::showPreview()
{
    m_podglad->setPlainText(m_druk.podglad());
    // Printed from a modal window (the summary), the preview must not be blocked by it.
    const QWidget* modal = QApplication::activeModalWidget();
    // Only another window's modality counts; when this window is itself the active modal one, the
    // preview stays non-modal.
    const Qt::WindowModality modality = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    // Qt applies a modality change only while the window is hidden, so it is hidden here and shown
    // again below.
    if (modality != windowModality()) {
        hide();
        setWindowModality(modality);
    }
    show();
    raise();
    // Raising and activating brings a preview that is already open to the front.
    activateWindow();
}

} // namespace dromak::ui
