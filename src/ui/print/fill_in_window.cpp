/*
 * Builds the fill-in window shared by the contract and the declaration. The window has one grey
 * field per starting text, each with a warning that appears when the text will not fit its printed
 * item. Printing and previewing both copy the current texts into the document's report and lay it
 * out. The layout then goes to drukarka or podglad, which default to the report module's printer
 * and preview and can be replaced.
 */
#include "ui/print/fill_in_window.h"

#include "core/app/app_context.h"
#include "report/document_printout.h"
#include "report/document_reports.h"
#include "report/report_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dromak::ui {

namespace {

// Makes a 12-point bold button that is not auto-default, so Enter in a field does not press it.
QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    QFont f = b->font();
    f.setPointSize(12);
    f.setBold(true);
    b->setFont(f);
    b->setAutoDefault(false);
    return b;
}

} // namespace

FillInWindow::FillInWindow(AppContext& context, Dokument dokument, QWidget* parent)
    : Form(parent)
    , m_context(context)
    , m_dokument(dokument)
    , m_report(report::FormularzDokumentu(dokument))
{
    // Defaults for printing and previewing; either std::function can be replaced, and an empty one
    // makes its button do nothing.
    drukarka = [this](const report::Layout& layout) { return report::printNow(layout, m_context.messages); };
    podglad = [this](const report::Layout& layout, const QString& name) {
        report::showPreview(layout, m_context, this, name);
    };

    auto* main = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* print = button("Button1", QStringLiteral("Wydruk"), this);
    auto* preview = button("Button2", QStringLiteral("Podgląd"), this);
    connect(print, &QPushButton::clicked, this, &FillInWindow::Button1Click);
    connect(preview, &QPushButton::clicked, this, &FillInWindow::Button2Click);
    buttons->addWidget(print);
    buttons->addWidget(preview);
    buttons->addStretch();
    main->addLayout(buttons);

    const bool contract = dokument == Dokument::Umowa;
    auto* note = new QLabel(QStringLiteral("Wypełnij  pola szare !"), this);
    note->setObjectName(QStringLiteral("Uwaga"));
    QFont noteFont(report::installedFamily(QStringLiteral("Times New Roman")));
    noteFont.setPointSize(14);
    noteFont.setBold(true);
    note->setFont(noteFont);
    main->addWidget(note);
    note->setVisible(contract);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setWidgetResizable(true);
    // The fields follow the window's width; only a low window scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    auto* grid = new QGridLayout(page);
    QFont editFont(report::installedFamily(contract ? QStringLiteral("Times New Roman") : QStringLiteral("Arial")));
    editFont.setPointSize(10);
    editFont.setBold(true);
    // One field is made per starting text, named Edit1, Edit2 and so on.
    const QStringList start = PoczatkoweTeksty(dokument);
    for (int i = 0; i < start.size(); ++i) {
        const int n = i + 1;
        auto* caption = new QLabel(OpisPola(dokument, n) + u':', page);
        auto* edit = new QLineEdit(start[i], page);
        edit->setObjectName(QStringLiteral("Edit%1").arg(n));
        edit->setFont(editFont);
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: #c0c0c0; border: none; padding: 2px; }"));
        caption->setBuddy(edit);
        auto* warning = new QLabel(QStringLiteral("za długi – na wydruku zostanie obcięty"), page);
        warning->setObjectName(QStringLiteral("Uwaga%1").arg(n));
        warning->setStyleSheet(QStringLiteral("color: #b00000;"));
        // The warning's line is kept while it is hidden: the fields must not move under the
        // mouse while the user types, or the next click lands in another field.
        QSizePolicy keep = warning->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        warning->setSizePolicy(keep);
        warning->setVisible(false);
        // Each field uses two grid rows: row 2i holds its caption and edit, and row 2i+1 its
        // warning. For example, i = 2 uses rows 4 and 5.
        grid->addWidget(caption, 2 * i, 0);
        grid->addWidget(edit, 2 * i, 1);
        grid->addWidget(warning, 2 * i + 1, 1);
        m_edits << edit;
        m_warnings << warning;
        // The length is checked on each change. The starting texts are set before this connection,
        // so they are not checked until edited.
        connect(edit, &QLineEdit::textChanged, this, [this, i] { sprawdzDlugosc(i); });
    }
    // The seventh field (Edit7) of the declaration gets the hint; this indexing needs at least
    // seven starting texts.
    if (!contract) m_edits[6]->setToolTip(QStringLiteral("miesiąc i rok"));
    grid->setColumnStretch(1, 1);
    // The stretch row after the last used row keeps the fields packed at the top.
    grid->setRowStretch(2 * int(start.size()), 1);
    scroll->setWidget(page);
    main->addWidget(scroll, 1);

    if (contract) {
        setObjectName(QStringLiteral("WexD2"));
        setWindowTitle(QStringLiteral("Umowa o używaniu prywatnego samochodu"));
        resize(785, 735);
    } else {
        setObjectName(QStringLiteral("Wexd1"));
        setWindowTitle(QStringLiteral("Oświadczenie o używaniu prywatnego samochodu."));
        resize(696, 479);
    }
}

FillInWindow::~FillInWindow() = default;

QStringList FillInWindow::teksty() const
{
    QStringList out;
    for (const QLineEdit* e : m_edits) out << e->text();
    return out;
}

// Writes the current texts into the report before laying it out, so each print or preview reflects
// the fields as they are now.
report::Layout FillInWindow::kopiujTeksty()
{
    report::WpiszTeksty(*m_report, teksty());
    return report::layOut(*m_report);
}

void FillInWindow::Button1Click()
{
    const report::Layout layout = kopiujTeksty();
    if (drukarka) (void)drukarka(layout);
}

void FillInWindow::Button2Click()
{
    const report::Layout layout = kopiujTeksty();
    if (podglad) podglad(layout, NazwaPlikuDokumentu(m_dokument));
}

void FillInWindow::sprawdzDlugosc(int index)
{
    // Field n is checked against the report item "e<n>"; when there is no such item, the warning
    // stays hidden.
    const report::Item* item = m_report->item(QStringLiteral("e%1").arg(index + 1));
    m_warnings[index]->setVisible(item && !report::miesciSie(*item, m_edits[index]->text()));
}

} // namespace dromak::ui
