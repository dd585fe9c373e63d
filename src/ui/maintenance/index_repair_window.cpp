/*
 * Builds the window that runs the index repair under an exclusive lock on the working directory,
 * writing its log line by line into a read-only text box. The repair calls back to append lines or
 * replace the last one. Each callback repaints and processes pending events, so the log stays
 * current during the run.
 */
#include "ui/maintenance/index_repair_window.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/maintenance/index_repair.h"
#include "core/store/workdir_lock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace dromak::ui {

TAWARIAF::TAWARIAF(AppContext& context, QWidget* parent)
    : Form(parent)
    , m_context(context)
    , m_erap(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("AWARIAF"));
    setWindowTitle(QStringLiteral("Naprawa Indeksów"));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* start = new QPushButton(QStringLiteral("START"), panel);
    start->setObjectName(QStringLiteral("BitBtn1"));
    connect(start, &QPushButton::clicked, this, &TAWARIAF::Button1Click);
    auto* top = new QHBoxLayout(panel);
    top->addWidget(start);
    top->addStretch(1);
    m_erap->setObjectName(QStringLiteral("ERAP"));
    m_erap->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(m_erap, 1);
    resize(560, 400);
}

void TAWARIAF::Button1Click()
{
    const WylacznyKatalog wylacznie(m_context.workdirLock, m_context.messages);
    if (!wylacznie.ok()) return;
    // User input is excluded, so clicks made during the repair are not handled while it runs.
    auto show = [this] {
        m_erap->repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    bool cleared = false;
    // The old log is cleared only when the first new line arrives; a run that logs nothing leaves
    // the previous text.
    auto log = [&](const QString& line) {
        if (!cleared) {
            m_erap->clear();
            cleared = true;
        }
        m_erap->appendPlainText(line);
        show();
    };
    // Removes the last line and appends its replacement, so a line can be updated in place.
    auto replace = [&](const QString& line) {
        QTextCursor c(m_erap->document()->lastBlock());
        c.select(QTextCursor::BlockUnderCursor);
        c.removeSelectedText();
        m_erap->appendPlainText(line);
        show();
    };
    NaprawaIndeksow(m_context.DANE(), log, replace);
}

QString TAWARIAF::log() const
{
    return m_erap->toPlainText();
}

} // namespace dromak::ui
