#pragma once

#include "core/print/register_listing.h"

#include <QDate>
#include <QString>

#include <optional>

namespace dromak {
class MessagePort;
struct SessionState;
}

namespace dromak::report {

struct WynikWydruku {
    bool ok = false;
    QString blad;            // the Polish reason when not ok
    int strony = 0;          // pages written
    int pierwszaStrona = 0;  // the year's numbers of the first and the last page
    int ostatniaStrona = 0;
    bool zapisano = false;   // the last page number went into the month's summary row
};

// One vehicle's month of the register written to a PDF file without any window, with cursors of
// its own over the session's year: the same data, page numbering and storing as the printout
// from the main window. The numbering continues from the month before unless a first page is
// given; the last page number is stored only once the file has been written.
[[nodiscard]] WynikWydruku DrukujRejestrDoPdf(const SessionState& session, MessagePort& port, RodzajRejestru rodzaj,
                                             qint64 gauto, const QString& miesiac, const QString& pdf,
                                             const QString& program, QDate dzis,
                                             std::optional<int> pierwszaStrona = std::nullopt);

} // namespace dromak::report
