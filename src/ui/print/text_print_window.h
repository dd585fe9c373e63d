#pragma once

#include "core/print/print_canvas.h"
#include "ui/app/form.h"

#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QRadioButton;

namespace dromak {
class AppContext;
class TDRUK;
}

namespace dromak::ui {

class TDRUKTYT;

// "Moduł wydruku": the text engine's settings and its preview. It serves the engine as its
// host: the title dialog, the save dialog, the printer and the preview. Created once at
// start-up and kept; the settings live in QSettings("KV", "DRUK").
class TDRUKF : public Form, public TextPrintHost {
    Q_OBJECT

public:
    explicit TDRUKF(AppContext& context, QWidget* parent = nullptr);
    ~TDRUKF() override;

    // TextPrintHost
    QString askTitle(const QString& current) override;
    QString chooseFile(const QString& defaultName, const QString& defaultSuffix) override;
    std::unique_ptr<PrintCanvas> beginPrinterJob(const QString& title) override;
    void showPreview() override;

    // Events. The four destination buttons share EWINDOWSClick.
    void EWINDOWSClick(QAbstractButton* sender);
    void EDRUKARKAChange(int index);
    void EPORTChange(int index);
    void ERDClick(int index);
    void EPLClick(int index);
    void EPodzialClick();
    void EBUFORClick();
    void MARGINESGChange();
    void MARGINESLChange();
    void WIERSZYChange();
    void SpeedButton1Click();
    void KDRUKClick();
    void KZAPISZClick();
    void FormShow();
    // The device file of the port shown in EPORT.
    void EURZADZENIEChange();

    // "Uwaga nie posiadasz zainstalowanej drukarki !!" when the printer is the destination and
    // there is none; start-up tells it once the main window is on the screen.
    void OstrzezOBrakuDrukarki();

    // The printer the Windows destination prints on (EDRUKARKA, the set-up dialog).
    [[nodiscard]] QPrinter& drukarka() { return *m_printer; }
    // The title dialog once it has been asked for.
    [[nodiscard]] TDRUKTYT* oknoTytulu() const { return m_tytul; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void buildControls();
    void pokazUrzadzenie();

    AppContext& m_context;
    TDRUK& m_druk;
    std::unique_ptr<QPrinter> m_printer;
    TDRUKTYT* m_tytul = nullptr;
    // Held while EWINDOWSClick (or FormShow) checks the destination buttons itself.
    bool m_wyborTrwa = false;

    QRadioButton* m_cele[4] = {};
    QComboBox* m_drukarki = nullptr;
    QComboBox* m_port = nullptr;
    QLineEdit* m_urzadzenie = nullptr;
    QButtonGroup* m_rodzaj = nullptr;
    QButtonGroup* m_pl = nullptr;
    QString m_katalog;  // where the last file was saved
    QLineEdit* m_marginesG = nullptr;
    QLineEdit* m_marginesL = nullptr;
    QLineEdit* m_wierszy = nullptr;
    QCheckBox* m_podzial = nullptr;
    QCheckBox* m_bufor = nullptr;
    QPlainTextEdit* m_podglad = nullptr;
};

} // namespace dromak::ui
