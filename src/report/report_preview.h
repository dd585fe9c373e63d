#pragma once

#include "report/report_layout.h"

#include <QPrintPreviewDialog>
#include <QString>

class QAction;
class QPrinter;
class QWidget;

namespace dromak {
class AppContext;
class MessagePort;
struct SessionState;
}

namespace dromak::report {

// The preview every document is shown in. The user prints from it, or saves the document as a
// PDF file ("Zapisz PDF"), which is how bookkeepers get their copy.
class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT

public:
    // The session tells which files hold the program's data: no PDF replaces them.
    ReportPreview(const Layout& layout, QPrinter& printer, MessagePort& messages, const SessionState& session,
                  QWidget* parent = nullptr);

    // The name the save dialog proposes.
    void setSuggestedFileName(const QString& name) { m_suggested = name; }
    [[nodiscard]] QAction* savePdfAction() const { return m_savePdf; }

    // Writes the document to the file; a file of the program's data is refused, and a failure
    // is told to the user and leaves nothing half written.
    bool ZapiszPdf(const QString& path);
    // Asks for the file name, then saves.
    void ZapiszPdfClick();

private:
    const Layout& m_layout;
    MessagePort& m_messages;
    const SessionState& m_session;
    QAction* m_savePdf = nullptr;
    QString m_suggested;
};

// The printer set-up dialog, then the preview; returns when the preview has been closed.
// A cancelled set-up keeps the printer as it was and still shows the preview.
void showReport(const Layout& layout, AppContext& context, QWidget* parent = nullptr,
                const QString& suggestedFileName = {});

} // namespace dromak::report
