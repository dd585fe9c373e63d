#pragma once

#include "ui/app/form.h"
#include "ui/widgets/db_edits.h"

#include <QPixmap>

class QCheckBox;
class QLabel;
class QStatusBar;
class QTabWidget;

namespace dromak {
class AppContext;
}

namespace dromak::ui {

// "Dane o Firmie": the company record edited in place on six pages; closing saves it.
class TFIRMAF : public Form {
    Q_OBJECT

public:
    explicit TFIRMAF(AppContext& context, QWidget* parent = nullptr);

    // A seat address control was left: the residence address and the post office's
    // neighbours are filled where still empty.
    void EULICAExit(QWidget* control);
    // The logo page is shown: the picture and its size.
    void STRONA6Show();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormClose() override;

private:
    QWidget* buildIdentityPage();
    QWidget* buildSeatPage();
    QWidget* buildResidencePage();
    QWidget* buildBankPage();
    QWidget* buildOtherPage();
    QWidget* buildLogoPage();

    AppContext& m_context;
    QTabWidget* m_strony = nullptr;
    QStatusBar* m_status = nullptr;
    QCheckBox* m_logoBox = nullptr;
    FieldBinding m_logoBinding;
    QLabel* m_image = nullptr;
    QLabel* m_size = nullptr;
    QWidget* m_logoPage = nullptr;
    // Read once: the file is looked at when the window is first made.
    QPixmap m_logo;
};

} // namespace dromak::ui
