#pragma once

#include "core/maintenance/export_import.h"
#include "ui/app/form.h"

#include <functional>

class QProgressBar;
class QPushButton;
class QTableWidget;

namespace dromak {
class AppContext;
class Table;
} // namespace dromak

namespace dromak::ui {

// "Export danych" / "Import danych": the trip register to and from TAB-separated text, with the
// mapping of fields to the file's columns.
class TFexpimp : public Form {
    Q_OBJECT

public:
    explicit TFexpimp(AppContext& context, QWidget* parent = nullptr);

    // Opens the window for the table: export (1) or import (0).
    void ImpExpStart(Table& table, int kierunek);
    void BplikClick();
    void BstartClick();
    void BsciezkaClick();

    // Where files are chosen; the dialogs by default, a script in tests.
    std::function<QString(bool save, const QString& startDir)> wybierzPlik;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillGrid();
    void takeGrid();

    AppContext& m_context;
    Table* m_table = nullptr;
    bool m_eksport = true;
    QString m_ostatnia;
    QString m_plikImportu;
    QList<Mapowanie> m_rows;
    QTableWidget* m_zamien;
    QPushButton* m_bstart;
    QPushButton* m_bplik;
    QProgressBar* m_progres;
};

} // namespace dromak::ui
