#pragma once

#include "core/company/mail_sender.h"
#include "core/company/mail_settings.h"
#include "core/company/mime_message.h"

#include <QString>

#include <atomic>
#include <functional>

namespace dromak {

class AppContext;
class ProgressPort;

// What the mail window holds when "Wyślij" is pressed.
struct MailForm {
    QString odbiorca; // "Do :", addresses separated by ";"
    QString dw;       // "DW :", one copy address
    QString temat;
    QString tresc;
    QString plik;     // path of the attachment, empty for none
};

struct MailReport {
    bool viaServer = false; // false: written to the message file instead
    MailOutcome outcome = MailOutcome::NotSent;
    QString status;         // for the window's status line
    QString file;           // the message file, when one was written
    // The window's result after this send: 1 sent, 7 not sent; a message file leaves it as it was.
    [[nodiscard]] int rezultat(int before) const
    {
        if (!viaServer) return before;
        return outcome == MailOutcome::Sent ? 1 : 7;
    }
};

// The send action of the mail window: with a server, renders the message and hands it over;
// without one, writes it to "email.eml" and opens that with the desktop's mail program.
// Messages are shown through the context's port only when showMessages is set (the user pressed
// the button); a caller running it without a sender object reads the report.
// Talking to the server runs in the background: the progress port shows it from the connection
// to the end, the caller's event loop keeps running, and przerwij() stops it.
class MailDispatch {
public:
    MailDispatch(AppContext& context, MailSettings settings);

    [[nodiscard]] const MailSettings& settings() const { return m_settings; }
    // Where the message file goes: the configured directory or the working directory.
    [[nodiscard]] QString messageFile() const;

    void setStatus(std::function<void(const QString&)> status) { m_status = std::move(status); }
    // Where a send to the server shows its progress; the context's progress port unless set.
    void setProgress(ProgressPort* progress) { m_progress = progress; }

    // True while the server is being talked to.
    [[nodiscard]] bool sending() const { return m_sending; }
    // Asks the send under way to stop; it ends within about a second, reported as interrupted.
    void przerwij() { m_przerwij = true; }

    // The password is needed only when the settings name a user; it is used for this send only.
    [[nodiscard]] MailReport wyslij(const MailForm& form, const QString& password, bool showMessages);

private:
    // The message the form describes, from the configured sender.
    [[nodiscard]] MailMessage wiadomosc(const MailForm& form) const;
    MailReport toServer(const MailForm& form, const QString& password, bool showMessages);
    MailReport toFile(const MailForm& form, bool showMessages);
    void status(const QString& text) const;

    AppContext& m_context;
    MailSettings m_settings;
    std::function<void(const QString&)> m_status;
    ProgressPort* m_progress = nullptr;
    bool m_sending = false;
    std::atomic<bool> m_przerwij = false;
};

} // namespace dromak
