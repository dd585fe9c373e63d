#pragma once

#include "core/store/store_session.h"
#include "core/store/table.h"

#include <functional>

namespace dromak {

class AppContext;

// The data module every window works on: the engine session, the vehicle cursor and its
// detail cursors, the dictionaries, the company and parameter tables.
class TDANE {
public:
    explicit TDANE(AppContext& context);
    ~TDANE();
    TDANE(const TDANE&) = delete;
    TDANE& operator=(const TDANE&) = delete;

    // The initialisation: finds the data directory and the year and (re)opens every table.
    // Run when the module is created and again after a year change, a restore or an index
    // repair; it works on the shared state as it is at that moment.
    void DataModuleCreate();
    // The current vehicle changed: month statuses, then the main window's repaint.
    void TAUTOAfterScroll();
    // Month statuses of the current vehicle from its summary rows.
    void ObliczMiesiace();

    // Rules of the registers: every write through the views fires them, whoever writes.
    void TTRASADATAChange();
    void TTRASALKMChange();
    void TTRASAOPIS1Change();
    void TKOSZTYDATAChange();
    // A duplicate entry number is told and the save abandoned, the record staying in editing.
    PostErrorAction registerPostError(const StoreError& error);

    // The main window's FormCreate, run after every vehicle move once the window exists.
    std::function<void()> FormCreateHook;

    AppContext& context() { return m_context; }

    StoreSession SESJA;
    Table TAUTO;
    Table TTRASA;
    Table TKOSZTY;
    Table TSUMA;
    Table NTRASA;
    Table NKOSZTY;
    Table TSTAWKA;
    Table TOPISTRASA;
    Table TOPISCEL;
    Table TOPISKOSZT;
    Table TFIRMA;
    Table TPARA;

private:
    bool monthFilter(Table& t) const;
    void openYearTable(Table& t, const QString& tableName, const QString& label);

    AppContext& m_context;
};

} // namespace dromak
