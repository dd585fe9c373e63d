/*
 * Tests the mail window TSYSF33. The window builds a message from recipients, subject, body and an
 * optional attachment. With no server configured it writes the message to a file for the shell
 * opener; otherwise it sends over SMTP to a local test server. Rezultat is 7 after construction
 * and on every show, and 1 after a successful send. A send started from the button shows a modal
 * send window while the event loop keeps running, so a silent server can be interrupted with
 * Przerwij; only that path asks for a password.
 */
#include "core/company/mail_settings.h"
#include "support/data_dir.h"
#include "support/silent_smtp_server.h"
#include "support/smtp_test_server.h"
#include "ui/app/main_window.h"
#include "ui/app/startup.h"
#include "ui/company/mail_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;
using dromak::testing::SilentSmtpServer;
using dromak::testing::SmtpTestServer;

namespace {

// Counts how often the watched widget was shown.
class ShowCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) ++count;
        // Returning the base result lets every event, Show included, still reach the watched
        // widget.
        return QObject::eventFilter(watched, event);
    }
};

class MailWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = &d.context();
        // The context's shell opener is replaced so no program is launched. It collects the paths
        // it was given in opened and reports success.
        context->shellOpen = [this](const QString& file) {
            opened << file;
            return true;
        };
    }

    template <class T>
    static T* control(QWidget& w, const char* name)
    {
        auto* c = w.findChild<T*>(QString::fromLatin1(name));
        // EXPECT is used rather than ASSERT because gtest's ASSERT needs a void function. A
        // missing control is reported and null is returned.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    static void fill(TSYSF33& w)
    {
        // There are two addresses separated by semicolons, with a trailing one. The send test
        // expects both, plus the copy address, as envelope recipients.
        control<QLineEdit>(w, "EODBIORCA")->setText(QStringLiteral("jan@example.pl; ewa@example.pl;"));
        control<QLineEdit>(w, "ETEMAT")->setText(QStringLiteral("Ewidencja – marzec"));
        control<QTextEdit>(w, "EBODY")->setPlainText(QStringLiteral("Dzień dobry,\nw załączeniu ewidencja.\n"));
    }

    static MailSettings server(int port)
    {
        MailSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        // The connection is plain, without TLS, which the local test servers serve.
        s.tls = MailTls::None;
        s.senderAddress = QStringLiteral("biuro@firma.pl");
        s.copyAddress = QStringLiteral("kopia@firma.pl");
        return s;
    }

    static QString status(TSYSF33& w) { return control<QLabel>(w, "ESTATUS")->text(); }
    // The window that shows a send under way; hidden when none is.
    static QDialog* sendWindow(TSYSF33& w) { return control<QDialog>(w, "WYSYLANIE"); }

    DataDir d;
    AppContext* context = nullptr;
    QStringList opened;
};

} // namespace

TEST_F(MailWindow, ControlsAndTheStateOfCreation)
{
    TSYSF33 w(*context, MailSettings{});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("POCZTA"));
    EXPECT_EQ(w.Rezultat(), 7);
    for (const char* name : {"EODBIORCA", "EDW", "ETEMAT", "EPLIK"}) control<QLineEdit>(w, name);
    control<QTextEdit>(w, "EBODY");
    auto* panel = w.findChild<QWidget*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(control<QPushButton>(w, "Button1")->text(), QStringLiteral("załącznik"));
    EXPECT_EQ(control<QPushButton>(w, "BitBtn1")->text(), QStringLiteral("Wyślij"));
    EXPECT_EQ(control<QPushButton>(w, "BitBtn1")->focusPolicy(), Qt::NoFocus);
    QStringList labels;
    for (const QLabel* l : panel->findChildren<QLabel*>())
        if (l->buddy()) labels << l->text() + u'>' + l->buddy()->objectName();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Do :>EODBIORCA"), QStringLiteral("DW :>EDW"),
                                   QStringLiteral("Temat :>ETEMAT"), QStringLiteral("Plik :>EPLIK")}));
    // Empty settings leave the status line reporting missing server parameters and the copy field
    // blank. With a server set, the status is empty and EDW gets copyAddress.
    EXPECT_EQ(status(w), QStringLiteral("Brak poprawnych parametrów serwera"));
    EXPECT_TRUE(control<QLineEdit>(w, "EDW")->text().isEmpty());

    TSYSF33 configured(*context, server(25));
    EXPECT_TRUE(status(configured).isEmpty());
    EXPECT_EQ(control<QLineEdit>(configured, "EDW")->text(), QStringLiteral("kopia@firma.pl"));
}

TEST_F(MailWindow, WithoutServerTheMessageFileIsOpenedAndRezultatStays)
{
    TSYSF33 w(*context, MailSettings{});
    fill(w);
    // Called directly with a null sender and no server, the window writes email.eml in the data
    // directory and passes that path to the opener. Rezultat stays 7.
    w.BitBtn1Click(nullptr);
    EXPECT_EQ(opened, QStringList{d.file(QStringLiteral("email.eml"))});
    EXPECT_TRUE(QFile::exists(d.file(QStringLiteral("email.eml"))));
    EXPECT_EQ(w.Rezultat(), 7);
    EXPECT_TRUE(d.port.log().isEmpty());

    // An attachment that is not there: said on the status line, nothing written or opened.
    QFile::remove(d.file(QStringLiteral("email.eml")));
    opened.clear();
    control<QLineEdit>(w, "EPLIK")->setText(d.file(QStringLiteral("brak.pdf")));
    w.BitBtn1Click(nullptr);
    EXPECT_EQ(status(w), QStringLiteral("Nie ma pliku załącznika: ") + d.file(QStringLiteral("brak.pdf")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(d.file(QStringLiteral("email.eml"))));
}

TEST_F(MailWindow, SendSetsRezultatAndShowingResetsIt)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.error().isEmpty()) << smtp.error().toStdString();
    TSYSF33 w(*context, server(smtp.port()));
    fill(w);

    w.BitBtn1Click(nullptr);
    EXPECT_EQ(w.Rezultat(), 1);
    EXPECT_TRUE(d.port.log().isEmpty());
    ASSERT_EQ(smtp.messages().size(), 1);
    QStringList rcpt;
    // rcpt_tos in the server's record lists the envelope recipients in the order they were given.
    for (const QJsonValue& v : smtp.messages()[0][QStringLiteral("rcpt_tos")].toArray()) rcpt << v.toString();
    EXPECT_EQ(rcpt, (QStringList{QStringLiteral("jan@example.pl"), QStringLiteral("ewa@example.pl"),
                                 QStringLiteral("kopia@firma.pl")}));

    w.show();
    // Showing the window resets Rezultat to 7 even after a successful send.
    EXPECT_EQ(w.Rezultat(), 7);

    // The button: the send window while it lasts, then the outcome in a box.
    ShowCounter shown;
    sendWindow(w)->installEventFilter(&shown);
    control<QPushButton>(w, "BitBtn1")->click();
    // The send window was shown exactly once and is hidden again by the time click returns.
    EXPECT_EQ(shown.count, 1);
    EXPECT_FALSE(sendWindow(w)->isVisible());
    EXPECT_EQ(w.Rezultat(), 1);
    EXPECT_EQ(status(w), QStringLiteral("Wysłano poprawnie."));
    // The outcome box is the only message shown, and it repeats the status line.
    EXPECT_EQ(d.port.texts(), QStringList{QStringLiteral("Wysłano poprawnie.")});
    EXPECT_EQ(smtp.messages().size(), 2);
    w.hide();
    w.show();
    EXPECT_EQ(w.Rezultat(), 7);
    w.hide();
}

TEST_F(MailWindow, SilentServerLeavesTheWindowRunningAndPrzerwijEndsTheSend)
{
    struct Case {
        SilentSmtpServer::Until until;
        QString text;
    };
    // A server that goes silent after connecting gives the plain interruption text. One that goes
    // silent after the end of data warns that the message may already have been accepted.
    const Case cases[] = {
        {SilentSmtpServer::Until::Connected, QStringLiteral("Wysyłanie przerwane.")},
        {SilentSmtpServer::Until::EndOfData,
         QStringLiteral("Wysyłanie przerwane. Serwer otrzymał już całą wiadomość i mógł ją przyjąć.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.until));
        // The port is cleared so each case's single-message check sees only its own message.
        d.port.clear();
        SilentSmtpServer silent(c.until);
        ASSERT_GT(silent.port(), 0);
        TSYSF33 w(*context, server(silent.port()));
        fill(w);
        w.show();

        // Ticks only while an event loop runs; the user presses "Przerwij" once the server has
        // gone silent and the window has been seen to keep running for a while.
        int ticks = 0;
        // The ticker counts only while an event loop runs, so ticks rising during the click show
        // the window kept processing events.
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start();
        QElapsedTimer sinceStopped;
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [&] {
            // The user acts once: only after the server has gone silent and at least 5 ticks,
            // about 50 ms, have passed. A valid sinceStopped means this has already happened.
            if (sinceStopped.isValid() || !silent.silent() || ticks < 5) return;
            // A caller asking for a send meanwhile gets nothing started and is not held up.
            QElapsedTimer second;
            second.start();
            // A second send requested while one is running must return within 500 ms without
            // starting anything.
            w.BitBtn1Click(nullptr);
            EXPECT_LT(second.elapsed(), 500);
            sinceStopped.start();
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_EQ(modal, sendWindow(w));
            auto* przerwij = modal->findChild<QPushButton*>(QStringLiteral("BPRZERWIJ"));
            ASSERT_NE(przerwij, nullptr);
            EXPECT_EQ(przerwij->text(), QStringLiteral("Przerwij"));
            przerwij->click();
        });
        user.start();

        // click returns only after the send has ended, and the user timer does all its work while
        // this call is still inside.
        control<QPushButton>(w, "BitBtn1")->click();
        ASSERT_TRUE(sinceStopped.isValid()) << "the send blocked the window";
        // The send must end within 2.5 s of pressing Przerwij.
        EXPECT_LT(sinceStopped.elapsed(), 2500);
        EXPECT_FALSE(sendWindow(w)->isVisible());
        EXPECT_EQ(w.Rezultat(), 7);
        EXPECT_EQ(status(w), c.text);
        EXPECT_EQ(d.port.texts(), QStringList{c.text});
        // After an interruption the window drops the connection; the test waits up to 5 s for the
        // server to see it close.
        EXPECT_TRUE(silent.waitUntilHungUp(5000));
        w.hide();
    }
}

TEST_F(MailWindow, PasswordIsAskedOnlyFromTheButtonAndCancelSendsNothing)
{
    SmtpTestServer smtp(SmtpTestServer::Options().login(QStringLiteral("biuro"), QStringLiteral("sekret")));
    ASSERT_TRUE(smtp.error().isEmpty()) << smtp.error().toStdString();
    MailSettings s = server(smtp.port());
    s.user = QStringLiteral("biuro");
    TSYSF33 w(*context, s);
    fill(w);
    QStringList asked;
    std::optional<QString> answer;
    // The prompt records which user and host it was asked for, and an empty optional means the
    // user cancelled.
    w.passwordPrompt = [&](const QString& user, const QString& host) {
        asked << user + u'@' + host;
        return answer;
    };

    // On the first press the answer is empty, so the send is cancelled: nothing reaches the
    // server, Rezultat stays 7 and no message is shown.
    control<QPushButton>(w, "BitBtn1")->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("biuro@127.0.0.1")});
    EXPECT_EQ(w.Rezultat(), 7);
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_TRUE(d.port.log().isEmpty());

    answer = QStringLiteral("sekret");
    // With the right password the login succeeds and one message is delivered.
    control<QPushButton>(w, "BitBtn1")->click();
    EXPECT_EQ(w.Rezultat(), 1);
    EXPECT_EQ(smtp.messages().size(), 1);

    // A caller without a sender object hands the password over; nobody is asked.
    asked.clear();
    w.setPassword(QStringLiteral("sekret"));
    w.BitBtn1Click(nullptr);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(w.Rezultat(), 1);
    EXPECT_EQ(smtp.messages().size(), 2);
}

TEST_F(MailWindow, AttachmentIsChosenInTheOpenDialog)
{
    TSYSF33 w(*context, MailSettings{});
    const QString file = d.file(QStringLiteral("WEX.DB"));
    // A zero-delay timer fires once the file dialog's modal loop is running, so the dialog is the
    // active modal widget.
    QTimer::singleShot(0, &w, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("OpenDialog1"));
        dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept(); // the file dialog hides accept()
    });
    w.Button1Click();
    EXPECT_EQ(control<QLineEdit>(w, "EPLIK")->text(), file);
}

TEST(MailWindowStartup, IsMadeHiddenWithTheMainWindowFromTheUsersSettings)
{
    {
        // The settings are written under KV/POCZTA. The path check makes sure they land only
        // inside the directory XDG_CONFIG_HOME points to.
        QSettings store(QStringLiteral("KV"), QStringLiteral("POCZTA"));
        ASSERT_EQ(store.fileName(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/KV/POCZTA.conf"));
        store.setValue(QStringLiteral("host"), QStringLiteral("smtp.firma.pl"));
        store.setValue(QStringLiteral("copyAddress"), QStringLiteral("kopia@firma.pl"));
    }
    DataDir d;
    Startup s({}, QStringLiteral(DROMAK_TEST_BIN_DIR), d.path(), &d.port, &d.clock);
    const bool started = s.run();
    // The settings are cleared right after run and before any assert, so a failing check cannot
    // leave them behind for later tests.
    QSettings(QStringLiteral("KV"), QStringLiteral("POCZTA")).clear();
    ASSERT_TRUE(started);
    TSYSF33* w = s.mailWindow();
    ASSERT_NE(w, nullptr);
    // The mail window is created along with the main window but stays hidden.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("POCZTA"));
    EXPECT_EQ(w->settings().host, QStringLiteral("smtp.firma.pl"));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("EDW"))->text(), QStringLiteral("kopia@firma.pl"));
    s.mainWindow()->close();
}
