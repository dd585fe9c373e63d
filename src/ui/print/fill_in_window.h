#pragma once

#include "core/print/documents.h"
#include "report/register_printout.h"
#include "ui/app/form.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;

namespace dromak {
class AppContext;
}

namespace dromak::report {
class Report;
struct Layout;
}

namespace dromak::ui {

// A fill-in document: its fields listed with what they ask for, the typed texts copied into the
// page by "Wydruk" (printed at once) and "Podgląd" (the preview, with printing and "Zapisz PDF").
// The window is kept for the run, so what was typed stays until the program ends; nothing is
// saved. A text too long for its place on the page is marked, since the page cuts it.
class FillInWindow : public Form {
    Q_OBJECT

public:
    FillInWindow(AppContext& context, Dokument dokument, QWidget* parent = nullptr);
    ~FillInWindow() override;

    // "Wydruk": copies the texts and prints the page on the default printer, without a preview.
    void Button1Click();
    // "Podgląd": copies the texts and shows the preview.
    void Button2Click();

    [[nodiscard]] Dokument dokument() const { return m_dokument; }
    [[nodiscard]] QStringList teksty() const;
    // The page with the texts copied by the last "Wydruk" or "Podgląd".
    [[nodiscard]] const report::Report& raport() const { return *m_report; }

    // Where the two buttons send the page: the default printer and the preview. Tests put
    // their own here.
    std::function<bool(const report::Layout&)> drukarka;
    report::Presenter podglad;

private:
    [[nodiscard]] report::Layout kopiujTeksty();
    void sprawdzDlugosc(int index);

    AppContext& m_context;
    Dokument m_dokument;
    std::unique_ptr<report::Report> m_report;
    QList<QLineEdit*> m_edits;
    QList<QLabel*> m_warnings;
};

} // namespace dromak::ui
