/*
 * Builds the register's title page and shows, prints or writes it. The windowless path checks for
 * a GUI application and an allowed output file, opens its own vehicle and parameter tables for the
 * registration number, lays the page out and writes a PDF, reporting the outcome in WynikWydruku.
 * The window path reads the main data module's vehicle and parameter cursors and hands the layout
 * to the presenter or to showReport. showPreview and printNow both configure a high-resolution
 * printer from the layout before using it.
 */
#include "report/document_printout.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/ports.h"
#include "core/maintenance/output_target.h"
#include "report/document_reports.h"
#include "report/report_painter.h"
#include "report/report_preview.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace dromak::report {

WynikWydruku DrukujStroneTytulowaDoPdf(const SessionState& session, const QString& pnr, const QString& pdf)
{
    WynikWydruku w;
    // A plain QCoreApplication fails this cast, so the error is returned before any table is
    // opened or any font is measured.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        w.blad = QStringLiteral("Wydruk do pliku PDF wymaga dostępu do czcionek (QGuiApplication).");
        return w;
    }
    // An empty reason means the output path is allowed; any other text becomes the result's error
    // unchanged.
    if (const QString why = odmowaPlikuWyjsciowego(session, pdf); !why.isEmpty()) {
        w.blad = why;
        return w;
    }
    TabelePojazdu tabele(session, pnr);
    if (!tabele.blad().isEmpty()) {
        w.blad = tabele.blad();
        return w;
    }
    // The page is read from the tables this function opened itself, not from the main window's
    // cursors.
    const Layout layout = UlozStroneTytulowa(CzytajStroneTytulowa(tabele.pojazdy(), tabele.para()));
    QString error;
    if (!writePdf(layout, pdf, &error)) {
        w.blad = QStringLiteral("Nie można zapisać pliku %1\n%2").arg(pdf, error);
        return w;
    }
    w.ok = true;
    // The title page is numbered on its own, so its pages always run from 1 to the number of pages
    // laid out.
    w.strony = int(layout.pages.size());
    w.pierwszaStrona = 1;
    w.ostatniaStrona = w.strony;
    return w;
}

void DrukujStroneTytulowa(AppContext& context, QWidget* parent, const Presenter& presenter)
{
    // Without an open data module nothing is shown and no message is given.
    if (!context.hasDANE()) return;
    TDANE& dane = context.DANE();
    const DaneStronyTytulowej d = CzytajStroneTytulowa(dane.TAUTO, dane.TPARA);
    const Layout layout = UlozStroneTytulowa(d);
    if (presenter)
        presenter(layout, d.nazwaPliku());
    else
        showReport(layout, context, parent, d.nazwaPliku());
}

void showPreview(const Layout& layout, AppContext& context, QWidget* parent, const QString& suggestedFileName)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, layout);
    ReportPreview preview(layout, printer, context.messages, context.state, parent);
    preview.setSuggestedFileName(suggestedFileName);
    preview.exec();
}

bool printNow(const Layout& layout, MessagePort& messages)
{
    // The warning is shown only when there is neither a default printer nor any listed printer; it
    // points the user to saving a PDF from the preview.
    if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty()) {
        messages.show(MessageKind::Warning,
                      QStringLiteral("Nie znaleziono drukarki.\nDokument można zapisać jako PDF w podglądzie "
                                     "(przycisk „Podgląd”, potem „Zapisz PDF”)."));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, layout);
    // The message names the printer that setUpPrinter left selected.
    if (!printLayout(printer, layout)) {
        messages.show(MessageKind::Error, QStringLiteral("Nie można rozpocząć wydruku na drukarce %1.")
                                              .arg(printer.printerName()));
        return false;
    }
    return true;
}

} // namespace dromak::report
