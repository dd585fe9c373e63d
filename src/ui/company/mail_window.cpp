/*
 * Builds the mail form and connects it to a MailDispatch that does the actual sending. The
 * dispatch reports status texts back through setStatus, which fills both the form's label and the
 * send dialog. It reports progress to the MailSendDialog, and that dialog's "Przerwij" is routed
 * back to the dispatch. BitBtn1Click collects the fields and a password, runs the send to its end,
 * and then folds the outcome into m_rezultat. A show started by the program centres the window and
 * resets m_rezultat to 7.
 */
#include "ui/company/mail_window.h"

#include "core/app/app_context.h"
#include "ui/company/mail_send_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

namespace dromak::ui {

TSYSF33::TSYSF33(AppContext& context, MailSettings settings, QWidget* parent)
    : Form(parent)
    , m_dispatch(context, std::move(settings))
{
    setObjectName(QStringLiteral("SYSF33"));
    setWindowTitle(QStringLiteral("POCZTA"));
    QFont f = font();
    f.setPointSize(8);
    setFont(f);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(m_panel);
    // Adds one labelled line edit in the given grid row, with the label in column 0 and the edit
    // in column 1, and returns the edit so the caller can keep it.
    auto edit = [this, grid](const QString& label, const char* name, int row) {
        auto* e = new QLineEdit(m_panel);
        e->setObjectName(QString::fromLatin1(name));
        auto* l = new QLabel(label, m_panel);
        l->setBuddy(e);
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    m_odbiorca = edit(QStringLiteral("Do :"), "EODBIORCA", 0);
    m_dw = edit(QStringLiteral("DW :"), "EDW", 1);
    m_temat = edit(QStringLiteral("Temat :"), "ETEMAT", 2);
    m_plik = edit(QStringLiteral("Plik :"), "EPLIK", 3);
    m_zalacznik = new QPushButton(QStringLiteral("załącznik"), m_panel);
    m_zalacznik->setObjectName(QStringLiteral("Button1"));
    grid->addWidget(m_zalacznik, 3, 2);

    m_wyslij = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Wyślij"), m_panel);
    m_wyslij->setObjectName(QStringLiteral("BitBtn1"));
    // The button takes no focus and is not auto-default, so pressing Enter in a field does not
    // start a send.
    m_wyslij->setFocusPolicy(Qt::NoFocus);
    m_wyslij->setAutoDefault(false);
    m_status = new QLabel(m_panel);
    m_status->setObjectName(QStringLiteral("ESTATUS"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setWordWrap(true); // the client's error texts are long
    grid->addWidget(m_wyslij, 4, 0);
    // The status label spans columns 1 and 2, so long error texts wrap under both the field and
    // the attachment button.
    grid->addWidget(m_status, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    m_body = new QTextEdit(this);
    m_body->setObjectName(QStringLiteral("EBODY"));
    m_body->setAcceptRichText(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panel);
    layout->addWidget(m_body, 1);
    resize(560, 420);

    connect(m_wyslij, &QPushButton::clicked, this, [this] { BitBtn1Click(m_wyslij); });
    connect(m_zalacznik, &QPushButton::clicked, this, &TSYSF33::Button1Click);
    m_dispatch.setStatus([this](const QString& text) { setStatus(text); });
    // The send dialog is created once, owned by this window, and reused as the dispatch's progress
    // port for every send.
    m_wysylanie = new MailSendDialog(this);
    m_dispatch.setProgress(m_wysylanie);
    connect(m_wysylanie, &MailSendDialog::przerwij, this, [this] { m_dispatch.przerwij(); });

    // The default prompt hides what is typed. Cancelling gives nullopt; OK with nothing typed
    // gives an empty string, which is still returned as a password.
    passwordPrompt = [this](const QString& user, const QString& host) -> std::optional<QString> {
        bool ok = false;
        const QString password = QInputDialog::getText(
            this, QStringLiteral("POCZTA"), QStringLiteral("Hasło użytkownika %1 na serwerze %2:").arg(user, host),
            QLineEdit::Password, {}, &ok);
        if (!ok) return std::nullopt;
        return password;
    };

    // Called last because it writes into m_status and m_dw, which must already exist.
    FormCreate();
}

void TSYSF33::FormCreate()
{
    const MailSettings& s = m_dispatch.settings();
    // Invalid settings are only noted here; a send is still attempted when the user asks for one.
    if (!s.valid()) m_status->setText(QStringLiteral("Brak poprawnych parametrów serwera"));
    m_dw->setText(s.copyAddress);
}

void TSYSF33::FormShow()
{
    m_rezultat = 7;
}

void TSYSF33::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring after minimising; only
    // a show started by the program recentres the window and resets the result.
    if (event->spontaneous()) return;
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TSYSF33::setStatus(const QString& text)
{
    m_status->setText(text);
    m_wysylanie->setStatus(text);
}

void TSYSF33::BitBtn1Click(QObject* sender)
{
    // The event loop runs while a send is under way; a send asked for meanwhile does nothing.
    if (m_dispatch.sending()) return;
    const MailSettings& s = m_dispatch.settings();
    // Works on a local copy so the typed password can be wiped afterwards, while a password given
    // through setPassword is kept.
    QString password = m_password;
    // The prompt appears only when all of these hold: the settings are valid, a user name is set,
    // no password is stored, the call comes from the button, and a prompt is installed.
    // BitBtn1Click(nullptr) therefore never asks and sends with whatever is stored, possibly
    // empty.
    if (s.valid() && !s.user.isEmpty() && password.isEmpty() && sender && passwordPrompt) {
        std::optional<QString> asked = passwordPrompt(s.user, s.host);
        if (!asked) {
            m_rezultat = 7;
            setStatus(QStringLiteral("Nie podano hasła do serwera poczty."));
            return;
        }
        password = std::move(*asked);
    }
    const MailForm form{m_odbiorca->text(), m_dw->text(), m_temat->text(), m_body->toPlainText(), m_plik->text()};
    const MailReport report = m_dispatch.wyslij(form, password, sender != nullptr);
    // Overwrites the local copy's characters before it goes out of scope.
    password.fill(QChar(0));
    // The current value is passed in so the report can return it unchanged when it has no new
    // outcome.
    m_rezultat = report.rezultat(m_rezultat);
}

void TSYSF33::Button1Click()
{
    // Made on first use: most runs of the program never attach anything.
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(this);
        m_openDialog->setObjectName(QStringLiteral("OpenDialog1"));
        // Only one file that already exists can be picked.
        m_openDialog->setFileMode(QFileDialog::ExistingFile);
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
    }
    if (m_openDialog->exec() != QDialog::Accepted) return;
    const QStringList files = m_openDialog->selectedFiles();
    // Only the first selection is taken, converted to the platform's separators.
    if (!files.isEmpty()) m_plik->setText(QDir::toNativeSeparators(files.first()));
}

} // namespace dromak::ui
