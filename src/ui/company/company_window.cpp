/*
 * Edits the company record in a dialog of six tab pages. Each editor is bound to a field of
 * TFIRMA, and two hidden ones to TPARA; Rows lays out label and editor pairs and binds them row by
 * row. Seat address controls are named "E" plus their field and watched by the event filter.
 * Leaving one commits its text and calls uzupelnijAdres with that field. The logo is read once in
 * the constructor and drawn whenever its tab becomes current. Showing the dialog rejects it when
 * TFIRMA is closed, otherwise returns to the first page and centres it. Status tips go to the
 * dialog's own status bar, and FormClose saves both tables' records.
 */
#include "ui/company/company_window.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/company/company_rules.h"
#include "core/store/store_error.h"
#include "core/store/store_routines.h"
#include "ui/widgets/field_text.h"

#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dromak::ui {

namespace {

// The same text serves as tooltip and as status tip; the latter reaches m_status through event().
void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

// Dark red wrapped text, for the notes that explain what an empty field means.
QLabel* maroonNote(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    l->setPalette(p);
    return l;
}

// One row of labelled edits: the label in the first column, the editor beside it.
struct Rows {
    // New widgets get this layout's parent widget as their parent, so a layout nested with
    // addLayout must already be in place when Rows uses it.
    QGridLayout* grid;
    AppContext& context;
    Table& table;
    // The next free grid row; each place() takes one, so after n rows it holds n.
    int row = 0;

    // The editor is placed before it is bound to the field, with the context's message port given
    // to bind().
    DbEdit* edit(const QString& label, const char* name, const QString& field, const QString& hint = {})
    {
        auto* e = new DbEdit(grid->parentWidget());
        place(label, e, name, hint);
        e->bind(&table, field, &context.messages);
        return e;
    }
    // The list items go in before bind() is called; an empty list leaves a combo with no choices.
    DbComboBox* combo(const QString& label, const char* name, const QString& field, const QStringList& items,
                      const QString& hint = {})
    {
        auto* c = new DbComboBox(grid->parentWidget());
        c->addItems(items);
        place(label, c, name, hint);
        c->bind(&table, field, &context.messages);
        return c;
    }
    // An empty label leaves column 0 blank but still uses up a row, as for the second line of the
    // company name.
    void place(const QString& label, QWidget* w, const char* name, const QString& hint)
    {
        w->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty()) setHint(w, hint);
        if (!label.isEmpty()) grid->addWidget(new QLabel(label, grid->parentWidget()), row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    }
};

// The seat and residence loops index this array by position in polaAdresuSiedziby(), so the field
// list and these ten labels must keep the same length and order.
const char* const kAddressLabels[] = {"ulica", "numer domu",  "numer lokalu", "kod pocztowy", "poczta",
                                      "kraj",  "województwo", "powiat",       "gmina",        "miejscowość"};

} // namespace

TFIRMAF::TFIRMAF(AppContext& context, QWidget* parent)
    : Form(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("FIRMAF"));
    setWindowTitle(QStringLiteral("Dane o Firmie"));
    QFont f = font();
    f.setPointSize(8);
    setFont(f);

    // The directory and file name are joined without a separator, so KatalogDanych must already
    // end with one. A file that fails to load leaves m_logo null.
    m_logo.load(context.state.KatalogDanych + QStringLiteral("logo.bmp"));

    m_strony = new QTabWidget(this);
    m_strony->setObjectName(QStringLiteral("STRONY"));
    m_strony->addTab(buildIdentityPage(), QStringLiteral("Dane identyfikacyjne i ewidencyjne"));
    m_strony->addTab(buildSeatPage(), QStringLiteral("Adres siedziby"));
    m_strony->addTab(buildResidencePage(), QStringLiteral("Adres zamieszkana"));
    m_strony->addTab(buildBankPage(), QStringLiteral("Rachunki bankowe"));
    m_strony->addTab(buildOtherPage(), QStringLiteral("Inne parametry"));
    m_strony->addTab(buildLogoPage(), QStringLiteral("Logo Firmy"));
    // Compared by widget rather than by index, so the logo refresh does not depend on the tab
    // order.
    connect(m_strony, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_strony->widget(index) == m_logoPage) STRONA6Show();
    });

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_strony, 1);
    layout->addWidget(m_status);
}

QWidget* TFIRMAF::buildIdentityPage()
{
    // Created without a parent; addTab gives it the tab widget as parent.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("STRONA1"));
    Table& firma = m_context.DANE().TFIRMA;
    auto* grid = new QGridLayout(page);
    Rows r{grid, m_context, firma};
    r.edit(QStringLiteral("NIP"), "ENIP", QStringLiteral("NIP"), QStringLiteral("NIP"));
    r.edit(QStringLiteral("REGON"), "DBEdit2", QStringLiteral("REGON"), QStringLiteral("REGON"));
    r.edit(QStringLiteral("nazwa skrocona"), "DBEdit3", QStringLiteral("SKROT"),
           QStringLiteral("Nazwa skrócona używana w programie Płatnik"));
    r.edit(QStringLiteral("BDO"), "DBEdit6", QStringLiteral("RHB"),
           QStringLiteral("Symbol i numer wpisu do rejestru oraz nazwa rejestru"));
    r.edit(QStringLiteral("nazwa firmy"), "DBEdit4", QStringLiteral("NAZWA1"),
           QStringLiteral("Pełna nazwa firmy"));
    // No label: the second line of the full name sits under the first and shares its hint.
    r.edit(QString(), "DBEdit5", QStringLiteral("NAZWA2"), QStringLiteral("Pełna nazwa firmy"));
    r.combo(QStringLiteral("Rodzaj płatnika "), "DBComboBox1", QStringLiteral("RP"),
            {QStringLiteral("P - Osoba Prawna"), QStringLiteral("F - Osoba Fizyczna")},
            QStringLiteral("Rodzaj platnika - proszę wybrać ze słownika"));

    auto* box = new QGroupBox(QStringLiteral("Osoba fizyczna :"), page);
    box->setObjectName(QStringLiteral("GroupBox1"));
    setHint(box, QStringLiteral("Dane osoby prowadzącej dzialalność gospodarczą"));
    // The group box gets its own grid, and this Rows starts again at row 0.
    Rows o{new QGridLayout(box), m_context, firma};
    o.edit(QStringLiteral("nazwisko"), "DBEdit7", QStringLiteral("NAZWISKO"));
    o.edit(QStringLiteral("imię"), "DBEdit8", QStringLiteral("IMIE"));
    o.edit(QStringLiteral("PESEL"), "DBEdit9", QStringLiteral("PESEL"));
    o.edit(QStringLiteral("data urodzenia (dzień-miesiąc-rok)"), "DBEdit10", QStringLiteral("DATAUR"),
           QStringLiteral("(dzień - miesiąc - rok)"));
    // Created with an empty item list.
    o.combo(QStringLiteral("rodzaj dok."), "DBComboBox3", QStringLiteral("RD"), {});
    o.edit(QStringLiteral("seria i numer dkumentu"), "DBEdit20", QStringLiteral("NRD"));
    // Spans both columns on the first free row; with edits in rows 0 to 6, the box goes in row 7
    // and the stretch in row 8 keeps everything at the top.
    grid->addWidget(box, r.row, 0, 1, 2);
    grid->setRowStretch(r.row + 1, 1);
    return page;
}

QWidget* TFIRMAF::buildSeatPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("STRONA2"));
    setHint(page, QStringLiteral("adres siedziby firmy"));
    auto* grid = new QGridLayout(page);
    Rows r{grid, m_context, m_context.DANE().TFIRMA};
    const QStringList& fields = polaAdresuSiedziby();
    for (int i = 0; i < fields.size(); ++i) {
        const QString label = QString::fromUtf8(kAddressLabels[i]);
        // Named after their field: the address copying finds the field by the control's name.
        const QByteArray name = "E" + fields[i].toLatin1();
        // The cast gives both branches of the conditional one pointer type.
        QWidget* w =
            fields[i] == QStringLiteral("WOJEWODZTWO")
                ? static_cast<QWidget*>(r.combo(label, name.constData(), fields[i], listaWojewodztw()))
                : r.edit(label, name.constData(), fields[i]);
        // Only the seat address controls are watched; the e-mail and WWW editors below are not, so
        // leaving them copies nothing.
        w->installEventFilter(this);
    }
    r.edit(QStringLiteral("e-mail"), "DBEdit29", QStringLiteral("EMAIL"));
    r.edit(QStringLiteral("WWW"), "DBEdit30", QStringLiteral("WWW"));
    grid->setRowStretch(r.row, 1);
    return page;
}

QWidget* TFIRMAF::buildResidencePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("STRONA7"));
    auto* grid = new QGridLayout(page);
    Rows r{grid, m_context, m_context.DANE().TFIRMA};
    // Chosen by position alongside kAddressLabels, so "DBComboBox4" at index 6 lines up with the
    // label "województwo".
    const char* const names[] = {"DBEdit37", "DBEdit38",    "DBEdit39", "DBEdit40", "DBEdit41",
                                 "DBEdit42", "DBComboBox4", "DBEdit43", "DBEdit44", "DBEdit45"};
    const QStringList& fields = polaAdresuSiedziby();
    for (int i = 0; i < fields.size(); ++i) {
        const QString label = QString::fromUtf8(kAddressLabels[i]);
        // The residence fields are the seat fields with a "Z" in front, for example ZWOJEWODZTWO.
        // These controls carry no event filter.
        const QString field = QStringLiteral("Z") + fields[i];
        if (fields[i] == QStringLiteral("WOJEWODZTWO"))
            r.combo(label, names[i], field, listaWojewodztw());
        else
            r.edit(label, names[i], field);
    }
    grid->setRowStretch(r.row, 1);
    return page;
}

QWidget* TFIRMAF::buildBankPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("STRONA3"));
    setHint(page, QStringLiteral("Rachunki bankowe firmy"));
    auto* grid = new QGridLayout(page);
    Rows r{grid, m_context, m_context.DANE().TFIRMA};
    struct Bank {
        const char* fields[3];
        const char* names[3];
    };
    // Each entry pairs a bank's three fields with the object names of their editors, position by
    // position.
    const Bank banks[] = {
        {{"BANK", "ADRES1", "NUM1"}, {"DBEdit11", "DBEdit13", "DBEdit14"}},
        {{"BANK2", "ADRES2", "NUM2"}, {"DBEdit15", "DBEdit16", "DBEdit17"}},
        {{"BANK3", "ADRES3", "NUM3"}, {"DBEdit18", "DBEdit19", "DBEdit21"}},
    };
    for (int b = 0; b < 3; ++b) {
        const QString n = QString::number(b + 1);
        // Numbered from 1: b = 0 gives "nazwa banku 1 :". The nine rows fill grid rows 0 to 8.
        const QString labels[] = {QStringLiteral("nazwa banku %1 :").arg(n),
                                  QStringLiteral("adres banku %1 :").arg(n),
                                  QStringLiteral("rachunek %1 :").arg(n)};
        for (int i = 0; i < 3; ++i)
            r.edit(labels[i], banks[b].names[i], QString::fromLatin1(banks[b].fields[i]));
    }
    grid->setRowStretch(r.row, 1);
    return page;
}

QWidget* TFIRMAF::buildOtherPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    Table& firma = m_context.DANE().TFIRMA;
    auto* layout = new QVBoxLayout(page);

    auto* office = new QGridLayout;
    // Nested in the page layout before Rows uses it, so grid->parentWidget() already returns the
    // page.
    layout->addLayout(office);
    office->addWidget(new QLabel(QStringLiteral("Urząd skarbowy, do którego składana jest deklaracja"), page),
                      0, 0, 1, 2);
    // Starts at row 1 because row 0 holds the office title spanning both columns.
    Rows u{office, m_context, firma, 1};
    u.edit(QString(), "DBEdit1", QStringLiteral("Urzad"), QStringLiteral("Nazwa urzędu skarbowego"));
    u.edit(QStringLiteral("Numer urzędu:"), "DBEdit12", QStringLiteral("ZAPAS1"),
           QStringLiteral("Nazwa urzędu skarbowego"));

    auto* pathBox = new QGroupBox(QStringLiteral(" Ścieżka dostępu do plików : "), page);
    auto* pathLayout = new QVBoxLayout(pathBox);
    auto* dr = new DbEdit(pathBox);
    dr->setObjectName(QStringLiteral("DBEdit36"));
    // The data directory ends with this platform's separator, not a backslash.
    setHint(dr,
            QStringLiteral("Uwaga! Ścieżka dostępu musi kończyć się znakiem \"%1\"").arg(QDir::separator()));
    dr->bind(&firma, QStringLiteral("DR"), &m_context.messages);
    pathLayout->addWidget(dr);
    pathLayout->addWidget(maroonNote(
        QStringLiteral("Jeżeli ścieżka dostępu nie jest wpisana to dane znajdują się w katalogu programu."),
        pathBox));
    layout->addWidget(pathBox);

    auto* yearBox = new QGroupBox(QStringLiteral(" Rok obrachunkowy "), page);
    auto* yearGrid = new QGridLayout(yearBox);
    auto* obr = new DbEdit(yearBox);
    obr->setObjectName(QStringLiteral("DBEdit35"));
    obr->bind(&firma, QStringLiteral("OBRDATA"), &m_context.messages);
    obr->setMaximumWidth(60);
    yearGrid->addWidget(new QLabel(QStringLiteral("Data początku okresu obrachunkowego :"), yearBox), 0, 0);
    yearGrid->addWidget(obr, 0, 1);
    yearGrid->addWidget(new QLabel(QStringLiteral("[ mm.dd ]"), yearBox), 0, 2);
    yearGrid->addWidget(
        maroonNote(
            QStringLiteral(
                "Jeżeli data początku okresu nie jest wpisana to okres obrachunkowy zaczyna się 01.01."),
            yearBox),
        1, 0, 1, 3);
    yearGrid->setColumnStretch(3, 1);
    layout->addWidget(yearBox);

    auto* archBox = new QGroupBox(QStringLiteral("Archiwowanie "), page);
    auto* archGrid = new QGridLayout(archBox);
    auto* archData = new DbEdit(archBox);
    archData->setObjectName(QStringLiteral("DBEdit26"));
    archData->bind(&firma, QStringLiteral("ARCHDATA"), &m_context.messages);
    // Shown only; the field is read but not edited here.
    archData->setDataReadOnly(true);
    auto* archDni = new DbEdit(archBox);
    archDni->setObjectName(QStringLiteral("DBEdit27"));
    archDni->bind(&firma, QStringLiteral("ARCHDNI"), &m_context.messages);
    archDni->setMaximumWidth(60);
    archGrid->addWidget(new QLabel(QStringLiteral("Data ostatniej aktualizacji archiwum :"), archBox), 0, 0);
    archGrid->addWidget(archData, 0, 1);
    archGrid->addWidget(new QLabel(QStringLiteral("Okres aktualizacji archiwum :"), archBox), 1, 0);
    archGrid->addWidget(archDni, 1, 1);
    archGrid->addWidget(new QLabel(QStringLiteral("dni."), archBox), 1, 2);
    archGrid->setColumnStretch(3, 1);
    layout->addWidget(archBox);

    // The update check keeps its settings in the parameter table; the group is never shown.
    auto* updateBox = new QGroupBox(page);
    updateBox->setObjectName(QStringLiteral("GroupBoxAktualizacja"));
    auto* updateLayout = new QVBoxLayout(updateBox);
    Table& para = m_context.DANE().TPARA;
    for (const char* field : {"ADATA", "ACYKL"}) {
        auto* e = new DbEdit(updateBox);
        // Gives the names "DBEditADATA" and "DBEditACYKL".
        e->setObjectName(QStringLiteral("DBEdit") + QString::fromLatin1(field));
        e->bind(&para, QString::fromLatin1(field), &m_context.messages);
        updateLayout->addWidget(e);
    }
    // Hidden but still bound, so FormClose's save of TPARA covers these fields.
    updateBox->hide();
    layout->addWidget(updateBox);
    layout->addStretch(1);
    return page;
}

QWidget* TFIRMAF::buildLogoPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("STRONA6"));
    // Kept for the tab-change check in the constructor.
    m_logoPage = page;
    auto* layout = new QGridLayout(page);

    auto* title = new QLabel(QStringLiteral("Logo firmy do wydruku na fakturze:"), page);
    title->setObjectName(QStringLiteral("Label28"));
    layout->addWidget(title, 0, 0);

    m_logoBox = new QCheckBox(QStringLiteral("Wydruk logo na dokumentach"), page);
    m_logoBox->setObjectName(QStringLiteral("DBCheckBox1"));
    // LOGO is kept as the text "True" or "False"; any other stored text shows as unchecked.
    m_logoBinding.bind(
        m_logoBox, &m_context.DANE().TFIRMA, QStringLiteral("LOGO"), &m_context.messages,
        [this] { return m_logoBox->isChecked() ? QStringLiteral("True") : QStringLiteral("False"); },
        [this](const QString& text) { m_logoBox->setChecked(text == QStringLiteral("True")); });
    // clicked fires only for user clicks, not for setChecked, so the field is marked typed and
    // written at once on each click, without waiting for focus to leave.
    connect(m_logoBox, &QCheckBox::clicked, this, [this] {
        m_logoBinding.markTyped();
        m_logoBinding.commit();
    });
    layout->addWidget(m_logoBox, 1, 0);

    m_image = new QLabel(page);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setFixedSize(280, 160);
    m_image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_image, 2, 0);

    m_size = new QLabel(page);
    m_size->setObjectName(QStringLiteral("LabelRys"));
    layout->addWidget(m_size, 3, 0);

    auto* memo = new QPlainTextEdit(page);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    QPalette grey = memo->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    grey.setColor(QPalette::Text, Qt::darkGray);
    memo->setPalette(grey);
    memo->setPlainText(QStringLiteral(
        "Logo firmy jest rysunkiem w formacie BMP o nazwie LOGO umieszczonym w katalogu danych.\n"
        "Wymiar rysunku w pikselach zależy od rozdzielczości drukarki.\n"
        "Dla logo o wymiarach 5 cm na 2,5 cm na wydruku rysunek musi mieć 600 na 300 pikseli "
        "przy rozdzielczości 300x300 dpi oraz 1200 na 600 pikseli przy rozdzielczości 600x600 dpi."));
    // The help text spans rows 0 to 3 in the second column, beside the check box, picture and
    // size.
    layout->addWidget(memo, 0, 1, 4, 1);
    layout->setRowStretch(4, 1);
    return page;
}

void TFIRMAF::STRONA6Show()
{
    // Shrunk to the frame keeping its proportions; a smaller picture shows at its own size.
    const QSize frame = m_image->size();
    // With the 280 x 160 frame, a 600 x 300 logo scales by 280/600 to 280 x 140, while a 200 x 100
    // one is shown unscaled. A null logo clears the label.
    if (m_logo.isNull())
        m_image->clear();
    else if (m_logo.width() > frame.width() || m_logo.height() > frame.height())
        m_image->setPixmap(m_logo.scaled(frame, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_image->setPixmap(m_logo);
    // Always the file's own size, never the scaled one; a null logo reads 0 / 0.
    m_size->setText(QStringLiteral("Wymiar rysuknku :  %1 / %2").arg(m_logo.width()).arg(m_logo.height()));
}

void TFIRMAF::EULICAExit(QWidget* control)
{
    try {
        // mid(1) drops the leading "E" of the control's name, so "EWOJEWODZTWO" gives the field
        // "WOJEWODZTWO". Only StoreError is caught here.
        uzupelnijAdres(m_context.DANE().TFIRMA, control->objectName().mid(1));
    } catch (const StoreError& e) {
        showStoreError(&m_context.messages, this, e);
    }
}

void TFIRMAF::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // Shows that come from the window system, such as a restore after minimising, keep the current
    // page and position.
    if (event->spontaneous()) return;
    if (!m_context.DANE().TFIRMA.isOpen()) {
        // Queued, so the rejection runs after this show event has been handled.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    m_strony->setCurrentIndex(0);
    // Moves by the difference between the screen's free-area centre and the dialog's own centre.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

bool TFIRMAF::event(QEvent* event)
{
    // A dialog has no status bar of its own to show the hints in.
    if (event->type() == QEvent::StatusTip) {
        // Marked handled, so the tip is shown here only.
        m_status->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return Form::event(event);
}

bool TFIRMAF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus that goes to a popup or another window comes back: the control is not left.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // The typed text goes into its field before the copying reads it.
            if (auto* e = qobject_cast<DbEdit*>(watched)) e->commit();
            // Each watched control is either an edit or a combo, so at most one of these commits
            // runs.
            if (auto* c = qobject_cast<DbComboBox*>(watched)) c->commit();
            // Runs for every other reason focus leaves, such as Tab or a click on another control.
            EULICAExit(static_cast<QWidget*>(watched));
        }
    }
    // Passed on rather than consumed, so the control still gets its own focus-out.
    return Form::eventFilter(watched, event);
}

void TFIRMAF::FormClose()
{
    // TFIRMA is saved first, then TPARA for the hidden update-check fields.
    ZapiszRekord(m_context.DANE().TFIRMA, m_context.messages);
    ZapiszRekord(m_context.DANE().TPARA, m_context.messages);
}

} // namespace dromak::ui
