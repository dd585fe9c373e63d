#pragma once

#include "core/registers/register_commands.h"
#include "ui/app/form.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace dromak {
class AppContext;
class TDANE;
class Table;
} // namespace dromak

namespace dromak::ui {

class DbComboBox;
class DbEdit;
class TDATAF;

// What the trip and the cost entry windows share: the number, the posting month, the date with
// its calendar button, the save button, the lock of a posted entry and the question on closing.
// Every control is bound to the register's view; the commands behind it live in the core.
class EntryWindow : public Form {
    Q_OBJECT

public:
    EntryWindow(AppContext& context, Rejestr rejestr, QWidget* parent);

    // The lists of the drop-down boxes: the posting months here, the dictionaries in the windows.
    virtual void FormCreate();
    // The posting months still open for entries.
    void ustawMiesiace();
    void FormShow();
    void ZAPISZClick();
    void SpeedButton7Click();

protected:
    bool FormCloseQuery() override;
    void FormHide() override;
    void showEvent(QShowEvent* event) override;

    [[nodiscard]] TDANE& dane();
    [[nodiscard]] Table& widok();
    // Data controls bound to a field of the view; the lock makes them read-only.
    DbEdit* edit(const char* name, const QString& field);
    DbComboBox* box(const char* name, const QString& field);
    [[nodiscard]] QLabel* label(const QString& text, QWidget* buddy);
    // The rows both windows start with: number and posting month, then the date with the
    // calendar button under its own caption.
    [[nodiscard]] QGridLayout* headerGrid(const QString& dateCaption);
    // New items for a box without losing the text it shows (a refill would pick the first item).
    static void wypelnij(QComboBox* box, const QStringList& items);
    // One field of every row of a dictionary, in its order; its cursor stays where it is.
    [[nodiscard]] static QStringList teksty(const Table& slownik, const QString& field);

    AppContext& m_context;
    const Rejestr m_rejestr;
    DbEdit* m_lp = nullptr;
    DbComboBox* m_mc = nullptr;
    DbEdit* m_data = nullptr;
    QToolButton* m_calendar = nullptr;
    QPushButton* m_save = nullptr;

private:
    QList<DbEdit*> m_edits;
    QList<DbComboBox*> m_boxes;
    QPointer<TDATAF> m_picker;
};

} // namespace dromak::ui
