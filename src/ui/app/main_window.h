#pragma once

#include "core/registers/register_commands.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace dromak {
class AppContext;
class RegisterListing;
class TDANE;
class Table;
} // namespace dromak

namespace dromak::ui {

class ColourButton;
class DataGrid;
class RecordNavigator;
class TWEXF4;
class TWEXF5;
class TWEXF6;
class TWEXF7;
class TWEXF8;
class HelpWindow;
class TWexF10;
class TWEXF11;
class TROKF;
class TAWARIAF;
class TARCHF;
class TFexpimp;
class TFIRMAF;
class EntryWindow;
class TWEXF1;
class TWEXF2;
class TWEXF3;

// The main window: the vehicle strip, the month panel and both registers of the current
// vehicle, and every command of the program in its menus, toolbar and grid menus.
class TWEXF : public QMainWindow {
    Q_OBJECT

public:
    explicit TWEXF(AppContext& context, QWidget* parent = nullptr);
    ~TWEXF() override;

    // Recolours the month buttons and re-applies the month selection.
    void FormCreate();
    void FormShow();
    // Selects the month of a month button; any other sender keeps the selection.
    void M01Click(QObject* sender);
    void DBTRASATitleClick(int column);
    void DBKOSZTYTitleClick(int column);
    // The context menus open only in a single month that is not posted.
    [[nodiscard]] bool PTRASAPopup() const;
    // Row colours of the register grids: even entry numbers striped unless highlighted.
    [[nodiscard]] std::optional<QColor> DBTRASAPaintColumnCell(int row, bool highlighted) const;
    [[nodiscard]] std::optional<QColor> DBKOSZTYPaintColumnCell(int row, bool highlighted) const;
    [[nodiscard]] bool PKOSZTYPopup() const;
    void SpeedButton1Click();
    void niemaClick();

    // Posting: "Księgowanie bieżące" and "Księgowanie miesięczne" share the handler and are
    // told apart by the item that invoked it; then unposting and the summary window.
    void KBClick(QObject* sender);
    void OMClick();
    void ToolButton7Click();

    // The trip register: new, edit, copy, delete; then the same for costs.
    void ToolButton1Click();
    void ToolButton3Click();
    void ToolButton14Click();
    void ToolButton10Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void ToolButton15Click();
    void ToolButton13Click();
    void Przenumeruj1Click();
    void Przenumeruj2Click();
    void Aktualizacjastawekwewidencji1Click();

    void Opispojazdu1Click();
    void Stawki1Click();
    void Sownikopisutrasy1Click();
    void Sownikopisuceluwyjazdu1Click();
    void Sownikopisuwydatku1Click();
    void Pomocnik1Click();
    void Oprogramie1Click();
    void Ewidencja1Click();
    void Zestawieniekosztw1Click();
    void Stronatytuowa1Click();
    void Owiadczenie1Click();
    void Umowa1Click();
    void Parametrywydruku1Click();
    void DaneoFirmie1Click();
    void Zmianaroku1Click();
    void Otwarcieroku1Click();
    void Naprawaindeksw1Click();
    void ArchiwowanieOdtwarzanie1Click();
    void Export1Click();
    void Import1Click();
    // Every month button in the colour of its month, none bold (after the year changed).
    void przemalujMiesiace();

    [[nodiscard]] ColourButton* monthButton(int month) const { return m_months[size_t(month)]; }
    [[nodiscard]] QString statusPanel(int index) const;
    [[nodiscard]] QAction* action(const QString& name) const;
    [[nodiscard]] TWEXF6* routeDictionary() const;
    // The entry windows once they have been used, else null.
    [[nodiscard]] TWEXF1* tripEntryWindow() const;
    [[nodiscard]] TWEXF2* costEntryWindow() const;
    [[nodiscard]] bool zakShown() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The page-numbering window before a printed register; false when the user gave up.
    bool numerujStrony(RegisterListing& listing);
    void buildMenus();
    void buildToolbar();
    QWidget* buildVehicleStrip();
    QWidget* buildMonthPanel();
    void buildRegisterGrids(QWidget* host);
    QMenu* buildGridMenu(const QString& name, int suffix);
    // The entry window of a register, made on first use.
    EntryWindow* entryWindow(Rejestr r);
    // A new or copied entry opens modally: a shown edit window of the register goes first.
    bool closeEditWindow(Rejestr r);
    void newEntry(Rejestr r);
    void editEntry(Rejestr r);
    void copyEntry(Rejestr r);
    void refillEntryLists();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, void (TWEXF::*handler)() = nullptr);
    std::optional<QColor> stripe(Table& table, int row, bool highlighted) const;
    void setStatusPanel(int index, const QString& text);

    AppContext& m_context;
    TDANE& m_dane;
    QToolBar* m_toolBar = nullptr;
    ColourButton* m_zak = nullptr;
    QAction* m_zakAction = nullptr;
    DataGrid* m_vehicles = nullptr;
    RecordNavigator* m_vehicleNavigator = nullptr;
    QLabel* m_tytul = nullptr;
    std::array<ColourButton*, 14> m_months{};
    DataGrid* m_trips = nullptr;
    DataGrid* m_costs = nullptr;
    QMenu* m_ptrasa = nullptr;
    QMenu* m_pkoszty = nullptr;
    std::array<QLabel*, 4> m_panels{};

    QPointer<TWEXF1> m_wexf1;
    QPointer<TWEXF2> m_wexf2;
    QPointer<TWEXF3> m_wexf3;
    QPointer<TWEXF4> m_wexf4;
    QPointer<TWEXF5> m_wexf5;
    QPointer<TWEXF6> m_wexf6;
    QPointer<TWEXF7> m_wexf7;
    QPointer<TWEXF8> m_wexf8;
    QPointer<HelpWindow> m_help;
    QPointer<TWexF10> m_wexf10;
    QPointer<TWEXF11> m_wexf11;
    QPointer<TROKF> m_rokf;
    QPointer<TAWARIAF> m_awaria;
    QPointer<TARCHF> m_archf;
    QPointer<TFexpimp> m_expimp;
    QPointer<TFIRMAF> m_firmaf;
};

} // namespace dromak::ui
