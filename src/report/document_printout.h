#pragma once

#include "core/print/documents.h"
#include "report/register_printout.h"

#include <QString>

class QWidget;

namespace dromak {
class AppContext;
class MessagePort;
struct SessionState;
}

namespace dromak::report {

struct Layout;

// The title page of the vehicle with that registration number written to a PDF file without
// any window, with cursors of its own over the session's year (the command line's
// "drukuj strona-tytulowa"). The session names the data directory and the year as the program
// has them (the parameter table is found from its working directory). Margins from the
// parameter table, 10 mm when it cannot be read.
// Needs a QGuiApplication (fonts); says so instead of failing without one.
[[nodiscard]] WynikWydruku DrukujStroneTytulowaDoPdf(const SessionState& session, const QString& pnr,
                                                    const QString& pdf);

// The title page of the main window's vehicle: printer set-up, then the preview (or the
// presenter when one is given). Without a vehicle the page carries its fixed texts alone.
void DrukujStroneTytulowa(AppContext& context, QWidget* parent, const Presenter& presenter = {});

// The preview alone, without the printer set-up first; printing and "Zapisz PDF" from there.
void showPreview(const Layout& layout, AppContext& context, QWidget* parent, const QString& suggestedFileName);

// Prints at once on the default printer. False, and the user told why, when there is no
// printer or it cannot be started.
bool printNow(const Layout& layout, MessagePort& messages);

} // namespace dromak::report
