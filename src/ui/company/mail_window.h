#pragma once

#include "core/company/mail_dispatch.h"
#include "core/company/mail_settings.h"
#include "ui/app/form.h"

#include <functional>
#include <optional>

class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace dromak {
class AppContext;
}

namespace dromak::ui {

class MailSendDialog;

// "POCZTA": one message with recipients, a copy address, a subject, a body and one attachment,
// sent through the configured SMTP server or, without one, saved as "email.eml" and handed to
// the desktop's mail program. Made hidden at start-up for other parts of the program, which fill
// the controls and either show the window or call BitBtn1Click(nullptr) and read Rezultat().
class TSYSF33 : public Form {
    Q_OBJECT

public:
    TSYSF33(AppContext& context, MailSettings settings, QWidget* parent = nullptr);

    // 1: the last send went through; 7: it did not. Reset to 7 whenever the window is shown; a
    // message saved to the file leaves it as it was.
    [[nodiscard]] int Rezultat() const { return m_rezultat; }

    // The send action. With a sender (the button) it asks for the password when needed and
    // shows the outcome in message boxes; without one it shows nothing. Either way it returns
    // when the send is over; meanwhile the send window shows it and the event loop runs.
    void BitBtn1Click(QObject* sender);
    // Chooses the file to attach.
    void Button1Click();

    // A caller that knows the server password hands it over here; it stays in memory only.
    void setPassword(const QString& password) { m_password = password; }
    // Asks the user for the password; nothing when cancelled. Tests replace it.
    std::function<std::optional<QString>(const QString& user, const QString& host)> passwordPrompt;

    [[nodiscard]] const MailSettings& settings() const { return m_dispatch.settings(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void setStatus(const QString& text);

    MailDispatch m_dispatch;
    QString m_password;
    int m_rezultat = 7;

    QFrame* m_panel = nullptr;
    QLineEdit* m_odbiorca = nullptr;
    QLineEdit* m_dw = nullptr;
    QLineEdit* m_temat = nullptr;
    QLineEdit* m_plik = nullptr;
    QPushButton* m_zalacznik = nullptr;
    QPushButton* m_wyslij = nullptr;
    QLabel* m_status = nullptr;
    QTextEdit* m_body = nullptr;
    QFileDialog* m_openDialog = nullptr;
    MailSendDialog* m_wysylanie = nullptr;
};

} // namespace dromak::ui
