#include "report/report_preview.h"

#include "core/app/ports.h"
#include "report/report_painter.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>

namespace dromak::report {

ReportPreview::ReportPreview(const Layout& layout, QPrinter& printer, MessagePort& messages, QWidget* parent)
    : QPrintPreviewDialog(&printer, parent)
    , m_layout(layout)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(layout.title);
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { printLayout(*target, m_layout); });
    m_savePdf = new QAction(QStringLiteral("Zapisz PDF"), this);
    m_savePdf->setObjectName(QStringLiteral("ZapiszPdf"));
    m_savePdf->setToolTip(QStringLiteral("Zapisz dokument jako plik PDF"));
    connect(m_savePdf, &QAction::triggered, this, &ReportPreview::ZapiszPdfClick);
    if (auto* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(m_savePdf);
    } else {
        addAction(m_savePdf);
    }
}

bool ReportPreview::ZapiszPdf(const QString& path)
{
    QString error;
    if (writePdf(m_layout, path, &error)) return true;
    m_messages.show(
        MessageKind::Error,
        QStringLiteral("Nie można zapisać pliku %1\n%2").arg(QDir::toNativeSeparators(path), error));
    return false;
}

void ReportPreview::ZapiszPdfClick()
{
    const QString start = m_suggested.isEmpty() ? QDir::homePath() : QDir::home().filePath(m_suggested);
    // The dialog adds ".pdf" itself, so its question before replacing a file covers the name
    // that is really written.
    QFileDialog dialog(this, QStringLiteral("Zapisz PDF"), start, QStringLiteral("Dokument PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    ZapiszPdf(dialog.selectedFiles().constFirst());
}

void showReport(const Layout& layout, MessagePort& messages, QWidget* parent,
                const QString& suggestedFileName)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, layout);
    {
        QPrintDialog setup(&printer, parent);
        setup.setObjectName(QStringLiteral("PrinterSetup"));
        setup.setOption(QAbstractPrintDialog::PrintToFile, true);
        (void)setup.exec();
    }
    // The set-up may have changed the paper; our margins are in the document.
    printer.setFullPage(true);
    ReportPreview preview(layout, printer, messages, parent);
    preview.setSuggestedFileName(suggestedFileName);
    preview.exec();
}

} // namespace dromak::report
