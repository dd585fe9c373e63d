#pragma once

#include "report/report_layout.h"

#include <QPrintPreviewDialog>
#include <QString>

class QAction;
class QPrinter;
class QWidget;

namespace dromak {
class MessagePort;
}

namespace dromak::report {

// The preview every document is shown in. The user prints from it, or saves the document as a
// PDF file ("Zapisz PDF"), which is how bookkeepers get their copy.
class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT

public:
    ReportPreview(const Layout& layout, QPrinter& printer, MessagePort& messages, QWidget* parent = nullptr);

    // The name the save dialog proposes.
    void setSuggestedFileName(const QString& name) { m_suggested = name; }
    [[nodiscard]] QAction* savePdfAction() const { return m_savePdf; }

    // Writes the document to the file; a failure is told to the user and leaves nothing half
    // written.
    bool ZapiszPdf(const QString& path);
    // Asks for the file name, then saves.
    void ZapiszPdfClick();

private:
    const Layout& m_layout;
    MessagePort& m_messages;
    QAction* m_savePdf = nullptr;
    QString m_suggested;
};

// The printer set-up dialog, then the preview; returns when the preview has been closed.
// A cancelled set-up keeps the printer as it was and still shows the preview.
void showReport(const Layout& layout, MessagePort& messages, QWidget* parent = nullptr,
                const QString& suggestedFileName = {});

} // namespace dromak::report
