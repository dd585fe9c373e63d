#pragma once

#include "core/print/register_listing.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace dromak {
class AppContext;
class MessagePort;
struct SessionState;
} // namespace dromak

namespace dromak::report {

struct WynikWydruku {
    bool ok = false;
    QString blad;           // the Polish reason when not ok
    int strony = 0;         // pages written
    int pierwszaStrona = 0; // the year's numbers of the first and the last page
    int ostatniaStrona = 0;
    bool zapisano = false; // the last page number went into the month's summary row
    QString bladNumeracji; // why it did not although the month has its row; empty otherwise
};

// One vehicle's month of the register written to a PDF file without any window, with cursors of
// its own over the session's year: the same data, page numbering and storing as the printout
// from the main window. The numbering continues from the month before unless a first page is
// given; the last page number is stored only once the file has been written. A file of the
// program's own data is refused before anything is read.
[[nodiscard]] WynikWydruku DrukujRejestrDoPdf(const SessionState& session, MessagePort& port,
                                              RodzajRejestru rodzaj, qint64 gauto, const QString& miesiac,
                                              const QString& pdf, const QString& program, QDate dzis,
                                              std::optional<int> pierwszaStrona = std::nullopt);

struct Layout;

// Shows the page-numbering window for the listing (its offset in, the user's back); false
// when the user gave up.
using Numerator = std::function<bool(RegisterListing& listing)>;
// Shows the document (printer set-up, then the preview) and returns when it has been closed.
using Presenter = std::function<void(const Layout& layout, const QString& suggestedFileName)>;

// The printout of the main window's vehicle and month: nothing for "13" (all months); a message
// when there is no vehicle or an entry of the register is being edited; otherwise the numbering window, the
// document and, once it has been closed, the last page number stored in the month's summary row. The register
// is read as the main window shows it. Without a presenter the document goes to the printer set-up and the
// preview.
void DrukujRejestr(AppContext& context, RodzajRejestru rodzaj, QWidget* parent, const Numerator& numerator,
                   const Presenter& presenter = {});

} // namespace dromak::report
