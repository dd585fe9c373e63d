/*
 * The program's main window. It builds the menus, toolbar, vehicle strip, thirteen month buttons
 * and the two register grids over the data module's tables: trips on the left, costs on the right.
 * Each command goes either to a core function or to a child window that is created on first use
 * and then kept. The session state holds the selected month and each month's colour, which marks
 * it as posted or not. M01Click is the one place that repaints the month buttons, enables the
 * posting commands and applies the month filter; FormCreate, posting and unposting all end by
 * calling it.
 */
#include "ui/app/main_window.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "core/app/ports.h"
#include "core/maintenance/archive.h"
#include "core/posting/posting.h"
#include "core/registers/renumbering.h"
#include "report/document_printout.h"
#include "report/register_printout.h"
#include "ui/app/colours.h"
#include "ui/app/help_window.h"
#include "ui/company/company_window.h"
#include "ui/maintenance/archive_window.h"
#include "ui/maintenance/export_import_window.h"
#include "ui/maintenance/index_repair_window.h"
#include "ui/posting/summary_window.h"
#include "ui/print/contract_window.h"
#include "ui/print/declaration_window.h"
#include "ui/print/print_parameters_window.h"
#include "ui/years/new_year_window.h"
#include "ui/years/year_change_window.h"
#include "ui/registers/cost_entry_window.h"
#include "ui/registers/dictionary_windows.h"
#include "ui/registers/rates_window.h"
#include "ui/registers/trip_entry_window.h"
#include "ui/registers/vehicles_window.h"
#include "ui/widgets/colour_button.h"
#include "ui/app/columns.h"
#include "ui/widgets/record_navigator.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace dromak::ui {

namespace {

// Thirteen captions indexed by month number minus one. The thirteenth is the whole-year button,
// which M01Click always treats as not posted.
const char* const kMonthNames[] = {"Styczeń", "Luty",     "Marzec",   "Kwiecień", "Maj",
                                   "Czerwiec", "Lipiec",   "Sierpień", "Wrzesień", "Październik",
                                   "Listopad", "Grudzień", "Wszystkie"};

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// m_dane is a reference taken from the context, so the data module must outlive this window.
TWEXF::TWEXF(AppContext& context, QWidget* parent)
    : QMainWindow(parent)
    , m_context(context)
    , m_dane(context.DANE())
{
    setObjectName(QStringLiteral("WEXF"));
    // The 8-point font set on the window is inherited by every child widget that does not set its
    // own.
    QFont f = font();
    f.setPointSize(8);
    setFont(f);

    // The build order matters. FormCreate at the end of the constructor calls M01Click, which
    // looks up the KM and OM actions and uses m_zakAction, m_months, m_tytul and the status
    // panels, so all of them must exist first.
    buildMenus();
    buildToolbar();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildVehicleStrip());
    layout->addWidget(buildMonthPanel());
    auto* registers = new QWidget(central);
    buildRegisterGrids(registers);
    layout->addWidget(registers, 1);
    setCentralWidget(central);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setStatusTip(QStringLiteral("Panel informacyjny"));
    bar->setToolTip(QStringLiteral("Panel informacyjny"));
    // Four status panels, addressed by index through setStatusPanel: 0 stretches on the left,
    // while 1 (year), 2 and 3 (posted state) sit on the right as permanent widgets. The captions
    // given here are only shown until the panels are filled.
    const std::pair<const char*, int> panels[] = {
        {"pomocnik", 300}, {"rok", 50}, {"operator", 150}, {"data zamknięcia", 100}};
    for (size_t i = 0; i < 4; ++i) {
        auto* label = new QLabel(u8(panels[i].first), bar);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        label->setMinimumWidth(panels[i].second);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        m_panels[i] = label;
        if (i == 0)
            bar->addWidget(label, 1);
        else
            bar->addPermanentWidget(label);
    }
    setStatusBar(bar);

    // While the window exists the data module can rerun FormCreate through this hook; the
    // destructor clears it so that no call reaches a destroyed window.
    m_dane.FormCreateHook = [this] { FormCreate(); };
    FormCreate();
}

TWEXF::~TWEXF()
{
    m_dane.FormCreateHook = nullptr;
}

// With a null handler nothing is connected, so the caller connects its own slot, as KB and KM do
// to pass their action along.
QAction* TWEXF::addItem(QMenu* menu, const QString& name, const QString& caption, void (TWEXF::*handler)())
{
    auto* a = menu->addAction(caption);
    a->setObjectName(name);
    if (handler) connect(a, &QAction::triggered, this, handler);
    return a;
}

QAction* TWEXF::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

void TWEXF::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* zadania = bar->addMenu(QStringLiteral("Zadania"));
    zadania->setObjectName(QStringLiteral("Zadania1"));
    QAction* kb = addItem(zadania, QStringLiteral("KB"), u8("Księgowanie bieżące"));
    // KB and KM share KBClick; each lambda passes its own action, which KBClick compares with the
    // KM action to choose monthly or current posting.
    connect(kb, &QAction::triggered, this, [this, kb] { KBClick(kb); });
    QAction* km = addItem(zadania, QStringLiteral("KM"), u8("Księgowanie miesięczne"));
    connect(km, &QAction::triggered, this, [this, km] { KBClick(km); });
    // M01Click finds this action by its name "OM" to enable it, just as it finds "KM".
    addItem(zadania, QStringLiteral("OM"), u8("Odksięgowanie miesiaca"), &TWEXF::OMClick);
    // The summary menu entry and the SUMY toolbar button share ToolButton7Click.
    addItem(zadania, QStringLiteral("Zestawieniedanych1"), QStringLiteral("Zestawienie zbiorcze"), &TWEXF::ToolButton7Click);
    addItem(zadania, QStringLiteral("Aktualizacjastawekwewidencji1"), QStringLiteral("Przeliczenie wg aktualnej stawki"),
            &TWEXF::Aktualizacjastawekwewidencji1Click);

    QMenu* slowniki = bar->addMenu(u8("Słowniki"));
    slowniki->setObjectName(QStringLiteral("Sowniki1"));
    addItem(slowniki, QStringLiteral("Opispojazdu1"), QStringLiteral("Opis pojazdu"), &TWEXF::Opispojazdu1Click);
    addItem(slowniki, QStringLiteral("Stawki1"), QStringLiteral("Stawki"), &TWEXF::Stawki1Click);
    slowniki->addSeparator();
    addItem(slowniki, QStringLiteral("Sownikopisutrasy1"), u8("Słownik opisu trasy"), &TWEXF::Sownikopisutrasy1Click);
    addItem(slowniki, QStringLiteral("Sownikopisuceluwyjazdu1"), u8("Słownik opisu celu wyjazdu"),
            &TWEXF::Sownikopisuceluwyjazdu1Click);
    addItem(slowniki, QStringLiteral("Sownikopisuwydatku1"), u8("Słownik rodzaju wydatku"),
            &TWEXF::Sownikopisuwydatku1Click);

    QMenu* wydruki = bar->addMenu(QStringLiteral("Wydruki"));
    wydruki->setObjectName(QStringLiteral("Wydruki1"));
    addItem(wydruki, QStringLiteral("Stronatytuowa1"), u8("Strona tytułowa"), &TWEXF::Stronatytuowa1Click);
    addItem(wydruki, QStringLiteral("Ewidencja1"), QStringLiteral("Ewidencja przebiegu pojazdu"), &TWEXF::Ewidencja1Click);
    addItem(wydruki, QStringLiteral("Zestawieniekosztw1"), u8("Zestawienie kosztów"), &TWEXF::Zestawieniekosztw1Click);
    wydruki->addSeparator();
    addItem(wydruki, QStringLiteral("Owiadczenie1"), u8("Oświadczenie"), &TWEXF::Owiadczenie1Click);
    addItem(wydruki, QStringLiteral("Umowa1"), QStringLiteral("Umowa"), &TWEXF::Umowa1Click);

    QMenu* parametry = bar->addMenu(QStringLiteral("Parametry"));
    parametry->setObjectName(QStringLiteral("Parametry1"));
    addItem(parametry, QStringLiteral("Parametrywydruku1"), QStringLiteral("Parametry wydruku"),
            &TWEXF::Parametrywydruku1Click);
    parametry->addSeparator();
    addItem(parametry, QStringLiteral("DaneoFirmie1"), QStringLiteral("Dane o Firmie"), &TWEXF::DaneoFirmie1Click);
    parametry->addSeparator();
    addItem(parametry, QStringLiteral("Zmianaroku1"), QStringLiteral("Zmiana roku"), &TWEXF::Zmianaroku1Click);
    addItem(parametry, QStringLiteral("Otwarcieroku1"), QStringLiteral("Otwarcie roku"), &TWEXF::Otwarcieroku1Click);
    parametry->addSeparator();
    addItem(parametry, QStringLiteral("Export1"), QStringLiteral("Export"), &TWEXF::Export1Click);
    addItem(parametry, QStringLiteral("Import1"), QStringLiteral("Import"), &TWEXF::Import1Click);
    parametry->addSeparator();
    addItem(parametry, QStringLiteral("ArchiwowanieOdtwarzanie1"), QStringLiteral("Archiwowanie / Odtwarzanie"),
            &TWEXF::ArchiwowanieOdtwarzanie1Click);
    addItem(parametry, QStringLiteral("Naprawaindeksw1"), u8("Naprawa indeksów"), &TWEXF::Naprawaindeksw1Click);

    QMenu* pomoc = bar->addMenu(QStringLiteral("Pomoc"));
    pomoc->setObjectName(QStringLiteral("Pomoc1"));
    addItem(pomoc, QStringLiteral("Pomocnik1"), QStringLiteral("Pomoc"), &TWEXF::Pomocnik1Click);
    addItem(pomoc, QStringLiteral("Oprogramie1"), QStringLiteral("O programie"), &TWEXF::Oprogramie1Click);
}

void TWEXF::buildToolbar()
{
    m_toolBar = addToolBar(QStringLiteral("ToolBar1"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolTip(QStringLiteral("Pasek szybkiego wyboru."));
    m_toolBar->setStatusTip(QStringLiteral("Pasek szybkiego wyboru."));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setStyleSheet(QStringLiteral("QToolButton { min-height: 23px; max-height: 23px; }"));

    struct Button {
        const char* name;
        const char* caption;
        const char* hint;
        bool separatorAfter;
        void (TWEXF::*handler)();
    };
    // A separator follows each entry marked true, which groups the trip commands, the cost
    // commands and the sums.
    const Button buttons[] = {
        {"ToolButton1", "NOWA TRASA", "Nowy wpis do ewidencji przebiegu pojazdu", false, &TWEXF::ToolButton1Click},
        {"ToolButton3", "EDYCJA TRASY", "Edycja wpisu ewidencji przebiegu pojazdu.", false, &TWEXF::ToolButton3Click},
        {"ToolButton14", "KOPIUJ TRASA", "Kopiowanie oznaczonej trasy", true, &TWEXF::ToolButton14Click},
        {"ToolButton10", "KASOWANIE TRASY", "Kasowanie wpisu ewidencji przebiegu pojazdu", true, &TWEXF::ToolButton10Click},
        {"ToolButton5", "NOWY KOSZT", "Nowy wpis do Ewidencji kosztów eksploatacji", false, &TWEXF::ToolButton5Click},
        {"ToolButton6", "EDYCJA KOSZTY", "Edycja wpisu w Ewidencji kosztów eksploatacji", false, &TWEXF::ToolButton6Click},
        {"ToolButton15", "KOPIUJ KOSZT", "kopiowanie oznaczonego wydatku", true, &TWEXF::ToolButton15Click},
        {"ToolButton13", "KASOWANIE KOSZTY", "Kasowanie wpisu Ewidencji kosztów eksploatacji", true, &TWEXF::ToolButton13Click},
        {"ToolButton7", "SUMY", "Zestawienie sumaryczne", true, &TWEXF::ToolButton7Click},
        {"ToolButton9", "ZMIANA ROKU", "Zmiana roku", false, &TWEXF::Zmianaroku1Click},
    };
    for (const Button& b : buttons) {
        QAction* a = m_toolBar->addAction(u8(b.caption));
        a->setObjectName(QString::fromLatin1(b.name));
        a->setToolTip(u8(b.hint));
        a->setStatusTip(u8(b.hint));
        // The tool button widget gets the action's name plus "Button", so the widget and the
        // action carry different object names.
        if (QWidget* w = m_toolBar->widgetForAction(a)) w->setObjectName(QString::fromLatin1(b.name) + QStringLiteral("Button"));
        if (b.handler) connect(a, &QAction::triggered, this, b.handler);
        if (b.separatorAfter) m_toolBar->addSeparator();
    }

    // The expanding gap pushes the posted-month marker to the right end of the toolbar.
    auto* gap = new QWidget(m_toolBar);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(gap);
    m_zak = new ColourButton(u8("ZAKSIĘGOWANY !!!"), m_toolBar);
    m_zak->setObjectName(QStringLiteral("zak"));
    m_zak->setBold(true);
    m_zak->setColour(kolory::clMoneyGreen);
    // A widget on a toolbar is shown and hidden through the action that addWidget returns.
    // M01Click toggles this action, and PTRASAPopup reads its visibility as the selected month's
    // posted state.
    m_zakAction = m_toolBar->addWidget(m_zak);
    m_zakAction->setVisible(false);
}

QWidget* TWEXF::buildVehicleStrip()
{
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);

    m_vehicles = new DataGrid(box);
    m_vehicles->setObjectName(QStringLiteral("DBGrid1"));
    m_vehicles->setMessagePort(&m_context.messages);
    m_vehicles->setTitlesVisible(false);
    m_vehicles->setRowIndicator(true);
    QFont bold = m_vehicles->font();
    bold.setBold(true);
    m_vehicles->setFont(bold);
    m_vehicles->setColumns({kolumna(QStringLiteral("PNR")), kolumna(QStringLiteral("NAZ1"), {}, 200),
                            kolumna(QStringLiteral("MARKA"), {}, 200)});
    m_vehicles->setTable(&m_dane.TAUTO);
    m_vehicles->setSingleRow(true);
    // Double-clicking the vehicle opens the vehicle description window, the same one the Słowniki
    // menu opens.
    connect(m_vehicles, &DataGrid::rowDoubleClicked, this, &TWEXF::Opispojazdu1Click);
    layout->addWidget(m_vehicles, 1);

    m_vehicleNavigator = new RecordNavigator(box);
    m_vehicleNavigator->setObjectName(QStringLiteral("DBNavigator1"));
    m_vehicleNavigator->setMessagePort(&m_context.messages);
    m_vehicleNavigator->setButtons(RecordNavigator::Prior | RecordNavigator::Next);
    m_vehicleNavigator->setTable(&m_dane.TAUTO);
    layout->addWidget(m_vehicleNavigator);
    return box;
}

QWidget* TWEXF::buildMonthPanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("XFPanel1"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, kolory::clGradientActiveCaption);
    panel->setPalette(pal);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);

    m_tytul = new QLabel(QStringLiteral("EWIDENCJA PRZEBIEGU POJAZDU"), panel);
    m_tytul->setObjectName(QStringLiteral("tytul"));
    QFont tf = m_tytul->font();
    tf.setPixelSize(15);
    tf.setBold(true);
    m_tytul->setFont(tf);
    grid->addWidget(m_tytul, 0, 1, 1, 12);

    auto* left = new QToolButton(panel);
    left->setObjectName(QStringLiteral("SpeedButton2"));
    left->setArrowType(Qt::LeftArrow);
    // The left arrow puts the trip grid back to its 630-pixel width, and the right arrow
    // (niemaClick) widens it to the window's width minus 420.
    connect(left, &QToolButton::clicked, this, &TWEXF::SpeedButton1Click);
    grid->addWidget(left, 1, 0);
    // Fills m_months slots 1 to 13, leaving slot 0 unset, with object names M01 to M13. Buttons 1
    // to 12 fill row 1 in columns 1 to 12, and button 13 sits under December in row 2, column 12.
    for (int m = 1; m <= 13; ++m) {
        auto* b = new ColourButton(u8(kMonthNames[m - 1]), panel);
        b->setObjectName(QStringLiteral("M%1").arg(m, 2, 10, QLatin1Char('0')));
        b->setFixedSize(65, 21);
        QFont bf = b->font();
        bf.setPixelSize(10);  // "Październik" fits the button
        b->setFont(bf);
        b->setColour(kolory::clBtnShadow);
        // The lambda passes the clicked button so M01Click knows which month was chosen;
        // FormCreate passes nullptr instead.
        connect(b, &QPushButton::clicked, this, [this, b] { M01Click(b); });
        m_months[size_t(m)] = b;
        if (m <= 12)
            grid->addWidget(b, 1, m);
        else
            grid->addWidget(b, 2, 12);
    }
    auto* right = new QToolButton(panel);
    right->setObjectName(QStringLiteral("SpeedButton3"));
    right->setArrowType(Qt::RightArrow);
    connect(right, &QToolButton::clicked, this, &TWEXF::niemaClick);
    grid->addWidget(right, 1, 13);
    grid->setColumnStretch(14, 1);
    return panel;
}

void TWEXF::buildRegisterGrids(QWidget* host)
{
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_trips = new DataGrid(host);
    m_trips->setObjectName(QStringLiteral("DBTRASA"));
    m_trips->setMessagePort(&m_context.messages);
    m_trips->setTitleLines(3);
    m_trips->setStripeColor(kolory::clInfoBk);
    m_trips->setSelectedRowColor(kolory::clGradientActiveCaption);
    m_trips->setColumns({kolumna(QStringLiteral("LP"), QStringLiteral("L.p."), 30),
                         kolumna(QStringLiteral("DATA"), QStringLiteral("Data")),
                         kolumna(QStringLiteral("OPIS1"), QStringLiteral("Opis trasy wyjazdu (skąd - dokąd) "), 136),
                         kolumna(QStringLiteral("CEL1"), QStringLiteral("Cel wyjazdu"), 131),
                         kolumna(QStringLiteral("LKM"), QStringLiteral("Liczba faktycznie przejechanych kilometrów"), 84),
                         kolumna(QStringLiteral("STAWKA"), QStringLiteral("Stawka za 1 km przebiegu")),
                         kolumna(QStringLiteral("WARTOSC"), QStringLiteral("Wartość"))});
    m_trips->setTable(&m_dane.TTRASA);
    // Cell colours come from the LP-parity stripe through DBTRASAPaintColumnCell; the column index
    // is ignored.
    m_trips->setCellColor([this](int row, int, bool hl) { return DBTRASAPaintColumnCell(row, hl); });
    // Clicking a column title re-sorts the trips: column 0 by number, column 1 by the "Dinx"
    // index, any other column not at all.
    m_trips->setTitleClick([this](int c) { DBTRASATitleClick(c); });
    // An entry being edited leaves the grid only through the save of its window.
    m_trips->setLeaveCheck([this] { return rejestr::zapisz(m_dane, Rejestr::Trasy); });
    m_trips->setFixedWidth(630);
    connect(m_trips, &DataGrid::rowDoubleClicked, this, &TWEXF::ToolButton3Click);
    m_trips->setContextMenuPolicy(Qt::CustomContextMenu);
    // Suffix 1 builds the trip menu and wires it to the trip commands.
    m_ptrasa = buildGridMenu(QStringLiteral("PTRASA"), 1);
    // The menu opens only when PTRASAPopup allows it. The click point is in viewport coordinates,
    // so it is mapped from the viewport to the screen.
    connect(m_trips, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (PTRASAPopup()) m_ptrasa->popup(m_trips->viewport()->mapToGlobal(p));
    });
    layout->addWidget(m_trips);

    m_costs = new DataGrid(host);
    m_costs->setObjectName(QStringLiteral("DBKOSZTY"));
    m_costs->setMessagePort(&m_context.messages);
    m_costs->setToolTip(QStringLiteral("Poniesione koszty eksploatacji"));
    m_costs->setStatusTip(QStringLiteral("Poniesione koszty eksploatacji"));
    m_costs->setTitleLines(2);
    m_costs->setStripeColor(kolory::clInfoBk);
    m_costs->setSelectedRowColor(kolory::clGradientActiveCaption);
    const QString zakup = QStringLiteral("Dokument zakupu");
    m_costs->setColumns({kolumna(QStringLiteral("LP"), QStringLiteral("L.p."), 30),
                         kolumna(QStringLiteral("DATA"), QStringLiteral("Data"), -1, zakup),
                         kolumna(QStringLiteral("NUMER"), QStringLiteral("Numer"), 64, zakup),
                         kolumna(QStringLiteral("OPIS1"), u8("Określenie (rodzaj) poniesionego wydatku"), 150),
                         kolumna(QStringLiteral("WARTOSC"), u8("Wartość poniesionego wydatku"))});
    m_costs->setTable(&m_dane.TKOSZTY);
    m_costs->setCellColor([this](int row, int, bool hl) { return DBKOSZTYPaintColumnCell(row, hl); });
    m_costs->setTitleClick([this](int c) { DBKOSZTYTitleClick(c); });
    m_costs->setLeaveCheck([this] { return rejestr::zapisz(m_dane, Rejestr::Koszty); });
    connect(m_costs, &DataGrid::rowDoubleClicked, this, &TWEXF::ToolButton6Click);
    m_costs->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pkoszty = buildGridMenu(QStringLiteral("PKOSZTY"), 2);
    connect(m_costs, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (PKOSZTYPopup()) m_pkoszty->popup(m_costs->viewport()->mapToGlobal(p));
    });
    // The cost grid gets stretch 1, so it takes all the width the fixed-width trip grid leaves.
    layout->addWidget(m_costs, 1);
}

QMenu* TWEXF::buildGridMenu(const QString& name, int suffix)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    const QString n = QString::number(suffix);
    // Any suffix other than 1 builds the cost menu. The suffix also goes into each action's name,
    // for example "Nowyzapis1" and "Nowyzapis2", so the two menus' actions can be told apart.
    const bool trips = suffix == 1;
    addItem(menu, QStringLiteral("Nowyzapis") + n, QStringLiteral("Nowy zapis"),
            trips ? &TWEXF::ToolButton1Click : &TWEXF::ToolButton5Click);
    addItem(menu, QStringLiteral("Edytujzapis") + n, QStringLiteral("Edytuj zapis"),
            trips ? &TWEXF::ToolButton3Click : &TWEXF::ToolButton6Click);
    addItem(menu, QStringLiteral("Kopiujzapis") + n, QStringLiteral("Kopiuj zapis"),
            trips ? &TWEXF::ToolButton14Click : &TWEXF::ToolButton15Click);
    menu->addSeparator();
    addItem(menu, QStringLiteral("Anulujzapis") + n, QStringLiteral("Anuluj zapis"),
            trips ? &TWEXF::ToolButton10Click : &TWEXF::ToolButton13Click);
    menu->addSeparator();
    addItem(menu, QStringLiteral("Przenumeruj") + n, QStringLiteral("Przenumeruj"),
            trips ? &TWEXF::Przenumeruj1Click : &TWEXF::Przenumeruj2Click);
    return menu;
}

// Stripes follow the LP value, not the row's position: an even LP gets the info background, for
// example LP 4 is striped and LP 5 is not. A highlighted row, a table without an LP field or a
// non-integer LP gets no colour, and the grid's default applies.
std::optional<QColor> TWEXF::stripe(Table& table, int row, bool highlighted) const
{
    if (highlighted) return std::nullopt;
    const int lp = table.fieldIndex(QStringLiteral("LP"));
    if (lp < 0) return std::nullopt;
    const Value& v = table.viewValue(row, lp);
    const auto* n = std::get_if<qint64>(&v);
    if (n && *n % 2 == 0) return kolory::clInfoBk;
    return std::nullopt;
}

std::optional<QColor> TWEXF::DBTRASAPaintColumnCell(int row, bool highlighted) const
{
    return stripe(m_dane.TTRASA, row, highlighted);
}

std::optional<QColor> TWEXF::DBKOSZTYPaintColumnCell(int row, bool highlighted) const
{
    return stripe(m_dane.TKOSZTY, row, highlighted);
}

void TWEXF::setStatusPanel(int index, const QString& text)
{
    // The index is not checked and must be 0 to 3, the four panels built in the constructor.
    m_panels[size_t(index)]->setText(text);
}

QString TWEXF::statusPanel(int index) const
{
    return m_panels[size_t(index)]->text();
}

// Repaints months 1 to 12 from the session's colours, then calls M01Click without a sender, which
// skips the save check and keeps the selected month.
void TWEXF::FormCreate()
{
    const SessionState& s = m_context.state;
    for (int m = 1; m <= 12; ++m) m_months[size_t(m)]->setColour(kolory::miesiaca(s.KolorMiesiaca[size_t(m)]));
    M01Click(nullptr);
}

// With a sender, pending edits are saved first and a click on a month button changes the month.
// Without a sender only the display is refreshed from the session.
void TWEXF::M01Click(QObject* sender)
{
    SessionState& s = m_context.state;
    // An entry still being edited is written before the month changes; one that cannot be
    // written keeps the month as it is, with the reason shown.
    if (sender) {
        try {
            for (Table* t : {&m_dane.TTRASA, &m_dane.TKOSZTY})
                if (t->isOpen()) t->checkBrowseMode();
        } catch (const StoreError& e) {
            // PostAbandoned ends the change silently. Any other store error is shown, and in both
            // cases the month stays as it was.
            if (!dynamic_cast<const PostAbandoned*>(&e)) m_context.messages.show(MessageKind::Error, e.message());
            return;
        }
    }
    // The previously selected button first gets back its plain colour and normal weight, before
    // any other button is marked.
    const int current = miesiace::wybrany(s);
    m_months[size_t(current)]->setColour(kolory::miesiaca(s.KolorMiesiaca[size_t(current)]));
    m_months[size_t(current)]->setBold(false);

    // Only a month button changes WybranyMiesiac, which is stored as two digits: button 3 gives
    // "03" and button 13 gives "13". A posting action passed as sender matches no button, so the
    // month stays.
    for (int m = 1; m <= 13; ++m)
        if (sender && sender == m_months[size_t(m)]) s.WybranyMiesiac = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));

    const int selected = miesiace::wybrany(s);
    // The whole-year button always counts as not posted. The selected button turns red when not
    // posted and fuchsia when posted, and it is bold in both cases.
    const bool notPosted = selected == 13 || s.KolorMiesiaca[size_t(selected)] == MonthColour::BtnShadow;
    m_months[size_t(selected)]->setColour(notPosted ? kolory::clRed : kolory::clFuchsia);
    m_months[size_t(selected)]->setBold(true);

    // Whether monthly posting and unposting are allowed is decided in the core, from the session.
    action(QStringLiteral("KM"))->setEnabled(miesiace::ksiegowanieMiesieczne(s));
    action(QStringLiteral("OM"))->setEnabled(miesiace::odksiegowanie(s));

    // The entry windows offer only the months still open.
    if (m_wexf1) m_wexf1->ustawMiesiace();
    if (m_wexf2) m_wexf2->ustawMiesiace();

    // A posted month fills panel 3 and shows the marker, which also blocks both grids' context
    // menus through PTRASAPopup.
    const bool posted = miesiace::zaksiegowany(s);
    setStatusPanel(3, posted ? QStringLiteral("miesiąc zaksięgowany") : QString());
    m_zakAction->setVisible(posted);

    m_tytul->setText(miesiace::tytul(s));
    // The filter is applied last, after the session holds the new month, so the grids show that
    // month's entries.
    miesiace::zastosujFiltr(m_dane);
}

void TWEXF::FormShow()
{
    setWindowTitle(QApplication::applicationName() + u' ' + m_context.state.SkrotFirmy);
    setStatusPanel(1, m_context.state.BiezacyRok);
    setStatusPanel(2, QString());
}

void TWEXF::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example restoring a minimised
    // window; only a show the program asks for reruns FormShow.
    if (!event->spontaneous()) FormShow();
}

void TWEXF::closeEvent(QCloseEvent* event)
{
    // When SPRAWDZ returns true, the archive window is shown before closing. The event is never
    // ignored, so the window closes whatever that window does.
    if (!m_archf) m_archf = new TARCHF(m_context, this);
    if (SPRAWDZ(m_dane)) m_archf->exec();
    QMainWindow::closeEvent(event);
}

void TWEXF::DBTRASATitleClick(int column)
{
    // An empty index name gives the table's order by number; "Dinx" orders by date. Other columns
    // leave the order as it is.
    if (column == 0) m_dane.TTRASA.setIndexName(QString());
    if (column == 1) m_dane.TTRASA.setIndexName(QStringLiteral("Dinx"));
}

void TWEXF::DBKOSZTYTitleClick(int column)
{
    if (column == 0) m_dane.TKOSZTY.setIndexName(QString());
    if (column == 1) m_dane.TKOSZTY.setIndexName(QStringLiteral("Dinx"));
}

bool TWEXF::PTRASAPopup() const
{
    // The context menus are allowed only for one single month that is not posted; the cost grid
    // uses the same rule.
    return !m_zakAction->isVisible() && m_context.state.WybranyMiesiac != u"13";
}

TWEXF6* TWEXF::routeDictionary() const
{
    return m_wexf6;
}

bool TWEXF::zakShown() const
{
    return m_zakAction->isVisible();
}

bool TWEXF::PKOSZTYPopup() const
{
    return PTRASAPopup();
}

void TWEXF::SpeedButton1Click()
{
    // The left arrow restores the starting width, as in buildRegisterGrids.
    m_trips->setFixedWidth(630);
}

void TWEXF::KBClick(QObject* sender)
{
    // When the sender is the KM action the posting is monthly; any other sender, including KB,
    // gives current posting.
    const auto rodzaj = sender == action(QStringLiteral("KM")) ? ksiegowanie::Rodzaj::Miesieczne
                                                                : ksiegowanie::Rodzaj::Biezace;
    {
        // The step object lives only inside the braces, so it ends before M01Click refreshes the
        // window. When ok() is false, nothing is posted.
        const miesiace::KrokZapisu krok(m_dane);
        if (!krok.ok()) return;
        ksiegowanie::KBClick(m_dane, rodzaj);
    }
    // The action passed as sender makes M01Click run the save check but matches no month button,
    // so the selected month stays.
    M01Click(sender);
}

void TWEXF::OMClick()
{
    {
        const miesiace::KrokZapisu krok(m_dane);
        if (!krok.ok()) return;
        ksiegowanie::OMClick(m_dane);
    }
    // As after posting, the OM action keeps the selected month and refreshes the buttons and
    // enabled commands.
    M01Click(action(QStringLiteral("OM")));
}

void TWEXF::ToolButton7Click()
{
    if (!m_wexf3) m_wexf3 = new TWEXF3(m_context, this);
    // The sums table is refreshed before the window opens, so it shows the latest posting.
    m_dane.TSUMA.refresh();
    m_wexf3->exec();
}

void TWEXF::niemaClick()
{
    // Widens the trip grid to the window width minus 420, never below zero: a 1200-pixel window
    // gives 780.
    m_trips->setFixedWidth(std::max(0, width() - 420));
}

void TWEXF::Opispojazdu1Click()
{
    if (!m_wexf4) m_wexf4 = new TWEXF4(m_context, this);
    m_wexf4->exec();
}

void TWEXF::Stawki1Click()
{
    if (!m_wexf5) m_wexf5 = new TWEXF5(m_context, this);
    m_wexf5->exec();
}

void TWEXF::Sownikopisutrasy1Click()
{
    if (!m_wexf6) {
        m_wexf6 = new TWEXF6(m_context, this);
        // After a dictionary window closes, the entry windows reload their lists, so newly added
        // texts can be chosen.
        m_wexf6->onClosed = [this] { refillEntryLists(); };
    }
    m_wexf6->exec();
}

void TWEXF::Sownikopisuceluwyjazdu1Click()
{
    if (!m_wexf7) {
        m_wexf7 = new TWEXF7(m_context, this);
        m_wexf7->onClosed = [this] { refillEntryLists(); };
    }
    m_wexf7->exec();
}

void TWEXF::Sownikopisuwydatku1Click()
{
    if (!m_wexf8) {
        m_wexf8 = new TWEXF8(m_context, this);
        m_wexf8->onClosed = [this] { refillEntryLists(); };
    }
    m_wexf8->exec();
}

void TWEXF::Pomocnik1Click()
{
    if (!m_help) m_help = new HelpWindow(this);
    m_help->showTopic(1);
}

bool TWEXF::numerujStrony(RegisterListing& listing)
{
    // The dialog is found among direct children rather than kept in a member; it is made once and
    // then reused.
    auto* f9 = findChild<TWexF9*>(QString(), Qt::FindDirectChildrenOnly);
    if (!f9) f9 = new TWexF9(m_context, this);
    // The offset is copied into the dialog and read back after it closes; the function returns
    // true whatever the dialog's result.
    f9->przesuniecie = listing.przesuniecie;
    f9->exec();
    listing.przesuniecie = f9->przesuniecie;
    return true;
}

void TWEXF::Ewidencja1Click()
{
    // The callback lets the printout ask for the page-numbering offset before it prints.
    report::DrukujRejestr(m_context, RodzajRejestru::Ewidencja, this, [this](RegisterListing& listing) { return numerujStrony(listing); });
}

void TWEXF::Zestawieniekosztw1Click()
{
    report::DrukujRejestr(m_context, RodzajRejestru::Koszty, this, [this](RegisterListing& listing) { return numerujStrony(listing); });
}

void TWEXF::Stronatytuowa1Click()
{
    report::DrukujStroneTytulowa(m_context, this);
}

void TWEXF::Owiadczenie1Click()
{
    // Kept once made: what was typed stays for the rest of the run.
    auto* w = findChild<TWexd1*>(QString(), Qt::FindDirectChildrenOnly);
    if (!w) w = new TWexd1(m_context, this);
    w->exec();
}

void TWEXF::Umowa1Click()
{
    // Like the declaration window, it is found among direct children, so what was typed in it
    // stays for the rest of the run.
    auto* w = findChild<TWexD2*>(QString(), Qt::FindDirectChildrenOnly);
    if (!w) w = new TWexD2(m_context, this);
    w->exec();
}

void TWEXF::Parametrywydruku1Click()
{
    if (!m_wexf10) m_wexf10 = new TWexF10(m_context, this);
    m_wexf10->exec();
}

void TWEXF::DaneoFirmie1Click()
{
    if (!m_firmaf) m_firmaf = new TFIRMAF(m_context, this);
    m_firmaf->exec();
}

void TWEXF::Zmianaroku1Click()
{
    // The year change window gets the main window as well as the context.
    if (!m_wexf11) m_wexf11 = new TWEXF11(m_context, *this, this);
    m_wexf11->exec();
}

void TWEXF::Otwarcieroku1Click()
{
    if (!m_rokf) m_rokf = new TROKF(m_context, this);
    m_rokf->exec();
}

void TWEXF::ArchiwowanieOdtwarzanie1Click()
{
    if (!m_archf) m_archf = new TARCHF(m_context, this);
    m_archf->exec();
}

void TWEXF::Export1Click()
{
    if (!m_expimp) m_expimp = new TFexpimp(m_context, this);
    // The trips table is passed with 1 for export; Import1Click passes 0. Both share one window.
    m_expimp->ImpExpStart(m_dane.TTRASA, 1);
}

void TWEXF::Import1Click()
{
    if (!m_expimp) m_expimp = new TFexpimp(m_context, this);
    m_expimp->ImpExpStart(m_dane.TTRASA, 0);
}

void TWEXF::Naprawaindeksw1Click()
{
    if (!m_awaria) m_awaria = new TAWARIAF(m_context, this);
    m_awaria->exec();
}

// Resets all thirteen buttons to their session colours and normal weight; the selection is marked
// again only by the next M01Click.
void TWEXF::przemalujMiesiace()
{
    const SessionState& s = m_context.state;
    for (int m = 1; m <= 13; ++m) {
        m_months[size_t(m)]->setColour(kolory::miesiaca(s.KolorMiesiaca[size_t(m)]));
        m_months[size_t(m)]->setBold(false);
    }
}

void TWEXF::Oprogramie1Click()
{
    // The name and version come from the application object.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("O programie"),
                    QStringLiteral("<b>%1</b><br>Wersja %2<br><br>Ewidencja przebiegu pojazdu i kosztów eksploatacji "
                                   "samochodu używanego do celów służbowych.")
                        .arg(QApplication::applicationName(), QApplication::applicationVersion()),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("OProgramie"));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

// ---------------------------------------------------------------------------------------
// The registers' commands; what they decide lives in the core, here only the windows.

void TWEXF::refillEntryLists()
{
    // Only entry windows already made are refreshed; a window made later reads the dictionaries
    // when it is created.
    if (m_wexf1) m_wexf1->FormCreate();
    if (m_wexf2) m_wexf2->FormCreate();
}

TWEXF1* TWEXF::tripEntryWindow() const
{
    return m_wexf1;
}

TWEXF2* TWEXF::costEntryWindow() const
{
    return m_wexf2;
}

// Entry windows are made on first use. The trip window can open the route and purpose
// dictionaries, and the cost window the expense dictionary. Any register other than Trasy gets the
// cost window.
EntryWindow* TWEXF::entryWindow(Rejestr r)
{
    if (r == Rejestr::Trasy) {
        if (!m_wexf1) {
            m_wexf1 = new TWEXF1(m_context, this);
            m_wexf1->openRouteDictionary = [this] { Sownikopisutrasy1Click(); };
            m_wexf1->openPurposeDictionary = [this] { Sownikopisuceluwyjazdu1Click(); };
        }
        return m_wexf1;
    }
    if (!m_wexf2) {
        m_wexf2 = new TWEXF2(m_context, this);
        m_wexf2->openExpenseDictionary = [this] { Sownikopisuwydatku1Click(); };
    }
    return m_wexf2;
}

bool TWEXF::closeEditWindow(Rejestr r)
{
    EntryWindow* w = nullptr;
    if (r == Rejestr::Trasy)
        w = m_wexf1;
    else
        w = m_wexf2;
    // No window, or a hidden one, has nothing to close, so the command can go on.
    if (!w || !w->isVisible()) return true;
    // A shown window cannot turn modal; closing it also settles what it was editing.
    w->close();
    // The window may refuse to close; if it is still visible, the close was refused and the caller
    // stops.
    return !w->isVisible();
}

void TWEXF::newEntry(Rejestr r)
{
    // New and copy reopen the entry window modally with exec, so an edit window shown non-modally
    // must be closed first.
    if (!closeEditWindow(r)) return;
    if (rejestr::nowy(m_dane, r)) entryWindow(r)->exec();
}

void TWEXF::editEntry(Rejestr r)
{
    // The core decides whether the selected entry may be edited. The window is then shown
    // non-modally and brought to the front.
    if (!rejestr::edycja(m_dane, r)) return;
    EntryWindow* w = entryWindow(r);
    w->show();
    w->raise();
    w->activateWindow();
}

void TWEXF::copyEntry(Rejestr r)
{
    if (!closeEditWindow(r)) return;
    if (rejestr::kopiuj(m_dane, r)) entryWindow(r)->exec();
}

void TWEXF::ToolButton1Click()
{
    newEntry(Rejestr::Trasy);
}

void TWEXF::ToolButton3Click()
{
    editEntry(Rejestr::Trasy);
}

void TWEXF::ToolButton14Click()
{
    copyEntry(Rejestr::Trasy);
}

void TWEXF::ToolButton10Click()
{
    // Deletion goes straight to the core; no window is involved.
    rejestr::kasuj(m_dane, Rejestr::Trasy);
}

void TWEXF::ToolButton5Click()
{
    newEntry(Rejestr::Koszty);
}

void TWEXF::ToolButton6Click()
{
    editEntry(Rejestr::Koszty);
}

void TWEXF::ToolButton15Click()
{
    copyEntry(Rejestr::Koszty);
}

void TWEXF::ToolButton13Click()
{
    rejestr::kasuj(m_dane, Rejestr::Koszty);
}

void TWEXF::Przenumeruj1Click()
{
    // Renumbering runs inside a step that must report ok, like posting; otherwise nothing is
    // renumbered.
    const miesiace::KrokZapisu krok(m_dane);
    if (!krok.ok()) return;
    Przenumeruj(m_dane, Rejestr::Trasy);
}

void TWEXF::Przenumeruj2Click()
{
    const miesiace::KrokZapisu krok(m_dane);
    if (!krok.ok()) return;
    Przenumeruj(m_dane, Rejestr::Koszty);
}

void TWEXF::Aktualizacjastawekwewidencji1Click()
{
    // Recalculating the trips at the current rates is left entirely to the core.
    Aktualizacjastawekwewidencji(m_dane);
}

} // namespace dromak::ui
