/*
 * Shows a laid-out report in the print preview dialog and lets the user print it or save it as a
 * PDF file. The constructor connects the dialog's paintRequested signal to printLayout, so each
 * preview refresh and each print repaints from the same Layout, and it puts a save-PDF action on
 * the dialog's toolbar. showReport runs the printer set-up dialog first, drops an output file that
 * is refused, and then opens the preview on that printer. Both ways of writing a file first ask
 * odmowaPlikuWyjsciowego, which returns a non-empty reason when the file is refused.
 */
#include "report/report_preview.h"

#include "core/app/app_context.h"
#include "core/app/ports.h"
#include "core/maintenance/output_target.h"
#include "report/report_painter.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>

namespace dromak::report {

// The layout, message port and session are held as references, so they must outlive the dialog;
// showReport keeps all three alive for the whole of exec.
ReportPreview::ReportPreview(const Layout& layout, QPrinter& printer, MessagePort& messages,
                             const SessionState& session, QWidget* parent)
    : QPrintPreviewDialog(&printer, parent)
    , m_layout(layout)
    , m_messages(messages)
    , m_session(session)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(layout.title);
    // The file check applies only when the target has an output file name; an empty name means
    // paper or the preview itself. A refused file paints nothing and shows the reason instead.
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        // The preview's print dialog may send the document to a file as well.
        if (const QString why = odmowaPlikuWyjsciowego(m_session, target->outputFileName());
            !target->outputFileName().isEmpty() && !why.isEmpty()) {
            m_messages.show(MessageKind::Error, why);
            return;
        }
        (void)printLayout(*target, m_layout);
    });
    m_savePdf = new QAction(QStringLiteral("Zapisz PDF"), this);
    m_savePdf->setObjectName(QStringLiteral("ZapiszPdf"));
    m_savePdf->setToolTip(QStringLiteral("Zapisz dokument jako plik PDF"));
    connect(m_savePdf, &QAction::triggered, this, &ReportPreview::ZapiszPdfClick);
    // The action goes on the first toolbar the dialog built; without one it is added to the dialog
    // itself and stays reachable through savePdfAction.
    if (auto* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(m_savePdf);
    } else {
        addAction(m_savePdf);
    }
}

bool ReportPreview::ZapiszPdf(const QString& path)
{
    // A refused path returns before writePdf is called, so nothing is painted or written for it.
    if (const QString why = odmowaPlikuWyjsciowego(m_session, path); !why.isEmpty()) {
        m_messages.show(MessageKind::Error, why);
        return false;
    }
    QString error;
    if (writePdf(m_layout, path, &error)) return true;
    // The message joins the path, in the platform's separators, with writePdf's reason on a second
    // line.
    m_messages.show(
        MessageKind::Error,
        QStringLiteral("Nie można zapisać pliku %1\n%2").arg(QDir::toNativeSeparators(path), error));
    return false;
}

void ReportPreview::ZapiszPdfClick()
{
    // With a suggested name the dialog opens in the home directory with that name filled in;
    // without one it opens on the home directory alone.
    const QString start = m_suggested.isEmpty() ? QDir::homePath() : QDir::home().filePath(m_suggested);
    // The dialog adds ".pdf" itself, so its question before replacing a file covers the name
    // that is really written.
    QFileDialog dialog(this, QStringLiteral("Zapisz PDF"), start, QStringLiteral("Dokument PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // A cancelled dialog, or one that returns no file, saves nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    ZapiszPdf(dialog.selectedFiles().constFirst());
}

void showReport(const Layout& layout, AppContext& context, QWidget* parent, const QString& suggestedFileName)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, layout);
    {
        QPrintDialog setup(&printer, parent);
        setup.setObjectName(QStringLiteral("PrinterSetup"));
        // Print-to-file is offered here, which is why the chosen output file is checked just
        // below.
        setup.setOption(QAbstractPrintDialog::PrintToFile, true);
        (void)setup.exec();
    }
    // Printing to a file is printing too: never over the program's data.
    if (const QString file = printer.outputFileName(); !file.isEmpty()) {
        if (const QString why = odmowaPlikuWyjsciowego(context.state, file); !why.isEmpty()) {
            context.messages.show(MessageKind::Error, why);
            // Clearing the name sends the job to the printer instead of to the refused file.
            printer.setOutputFileName(QString());
        }
    }
    // The set-up may have changed the paper; our margins are in the document.
    printer.setFullPage(true);
    ReportPreview preview(layout, printer, context.messages, context.state, parent);
    preview.setSuggestedFileName(suggestedFileName);
    preview.exec();
}

} // namespace dromak::report
