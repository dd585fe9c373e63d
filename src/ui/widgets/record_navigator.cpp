/*
 * A bar of tool buttons drives a Table's cursor and editing. The constructor makes one QToolButton
 * for each kButtons entry and stores it in d->tools at the same index, so that index is how every
 * later member finds a button. setTable hooks the table's signals to updateStates, which enables
 * each button from the table's open, editing and position state. click runs the action, hands a
 * StoreError to showStoreError and then refreshes the states. setButtons sets only visibility, and
 * updateStates sets only enabling, so a hidden button still gets its enabled state.
 */
#include "ui/widgets/record_navigator.h"

#include "core/app/ports.h"
#include "ui/widgets/field_text.h"
#include "ui/widgets/message_box_port.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

#include <array>

namespace dromak::ui {

namespace {

// Ties an enum bit to the button's objectName and to its tooltip and status hint. The hint is
// UTF-16, so the Polish letters need no codec.
struct ButtonInfo {
    RecordNavigator::Button button;
    const char* name;
    const char16_t* hint;
};

// This order fixes the left-to-right order of the bar and the index into Private::tools. Each of
// the ten bits from First to Refresh appears once; All does not appear.
constexpr std::array<ButtonInfo, 10> kButtons{{
    {RecordNavigator::First, "First", u"Pierwszy"},
    {RecordNavigator::Prior, "Prior", u"Poprzedni"},
    {RecordNavigator::Next, "Next", u"Następny"},
    {RecordNavigator::Last, "Last", u"Ostatni"},
    {RecordNavigator::Insert, "Insert", u"Nowy"},
    {RecordNavigator::Delete, "Delete", u"Kasuj"},
    {RecordNavigator::Edit, "Edit", u"Edytuj"},
    {RecordNavigator::Post, "Post", u"Zapisz"},
    {RecordNavigator::Cancel, "Cancel", u"Przerwij"},
    {RecordNavigator::Refresh, "Refresh", u"Odśwież"},
}};

// The classic navigator glyphs, drawn small; the style has nothing fitting for most of them.
QIcon glyph(RecordNavigator::Button which, const QColor& ink, QStyle* style)
{
    // Only Refresh takes the style's icon. Every other glyph is painted on a transparent 16x16
    // pixmap in ink.
    if (which == RecordNavigator::Refresh) return style->standardIcon(QStyle::SP_BrowserReload);
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Draws a filled triangle with its tip at (tipX, 8) and its base upright at baseX, from y 3 to
    // 13. When tipX is less than baseX it points left: Prior, triangle(4, 11), points left, and
    // Next, triangle(12, 5), points right.
    auto triangle = [&](qreal tipX, qreal baseX) {
        QPainterPath path;
        path.moveTo(tipX, 8);
        path.lineTo(baseX, 3);
        path.lineTo(baseX, 13);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (which) {
    case RecordNavigator::First:
        // A 2-pixel bar over x 3..5, with a left-pointing triangle whose tip touches the bar at x
        // 5.
        p.drawRect(QRectF(3, 3, 2, 10));
        triangle(5, 12);
        break;
    case RecordNavigator::Prior:
        triangle(4, 11);
        break;
    case RecordNavigator::Next:
        triangle(12, 5);
        break;
    case RecordNavigator::Last:
        // Mirrors First: the bar lies over x 11..13 and the triangle's tip at x 11 points right.
        p.drawRect(QRectF(11, 3, 2, 10));
        triangle(11, 4);
        break;
    // Two 2-pixel bars crossing at the centre, drawn as a plus sign.
    case RecordNavigator::Insert:
        p.drawRect(QRectF(7, 3, 2, 10));
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case RecordNavigator::Delete:
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case RecordNavigator::Edit: {
        QPainterPath path;
        path.moveTo(8, 3);
        path.lineTo(13, 12);
        path.lineTo(3, 12);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case RecordNavigator::Post: {
        // The check mark is stroked rather than filled, so the brush is switched off and a green
        // pen is used.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 128, 0), 2.2));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
        break;
    }
    case RecordNavigator::Cancel:
        // The two crossing lines are drawn only by the red pen; lines take no fill.
        p.setPen(QPen(QColor(176, 0, 0), 2.2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    // This case is left only for All, which gets an empty pixmap.
    default:
        break;
    }
    return QIcon(pm);
}

} // namespace

// table is a QPointer, so it reads null once the table object is gone. port is not owned here.
// buttons is the visibility mask and starts as All. connections keeps the links to the current
// table so that setTable can undo them.
struct RecordNavigator::Private {
    QPointer<Table> table;
    MessagePort* port = nullptr;
    unsigned buttons = All;
    std::array<QToolButton*, kButtons.size()> tools{};
    QList<QMetaObject::Connection> connections;
};

RecordNavigator::RecordNavigator(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The ink is read once here, so the glyphs keep the colour the palette had at construction.
    const QColor ink = palette().color(QPalette::ButtonText);
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const ButtonInfo& info = kButtons[i];
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(info.name));
        const QString hint = QString::fromUtf16(info.hint);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setIcon(glyph(info.button, ink, style()));
        b->setAutoRaise(false);
        // The editors keep the focus, so what is being typed is handed over by the post itself.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const Button which = info.button;
        // The lambda captures the enum value, so a mouse click takes the same path through click()
        // as a call from code.
        connect(b, &QToolButton::clicked, this, [this, which] { click(which); });
        layout->addWidget(b);
        d->tools[i] = b;
    }
    // With no table yet, open is false, so every button starts disabled.
    updateStates();
}

RecordNavigator::~RecordNavigator() = default;

void RecordNavigator::setTable(Table* table)
{
    // The old table's links are cut first, so that its signals stop updating this bar once another
    // table is set.
    for (const QMetaObject::Connection& c : std::as_const(d->connections))
        disconnect(c);
    d->connections.clear();
    d->table = table;
    if (table) {
        for (auto signal : {&Table::dataChanged, &Table::currentChanged, &Table::stateChanged, &Table::opened,
                            &Table::closed})
            d->connections << connect(table, signal, this, &RecordNavigator::updateStates);
        // The states are also recomputed when the table object is destroyed.
        d->connections << connect(table, &QObject::destroyed, this, &RecordNavigator::updateStates);
    }
    updateStates();
}

Table* RecordNavigator::table() const
{
    return d->table;
}

void RecordNavigator::setMessagePort(MessagePort* port)
{
    d->port = port;
}

void RecordNavigator::setButtons(unsigned buttons)
{
    // Bits outside All are dropped: setButtons(First | Next | 0x800) keeps 0x5.
    d->buttons = buttons & All;
    for (size_t i = 0; i < kButtons.size(); ++i)
        d->tools[i]->setVisible((d->buttons & kButtons[i].button) != 0);
}

unsigned RecordNavigator::buttons() const
{
    return d->buttons;
}

QToolButton* RecordNavigator::button(Button which) const
{
    // Returns nullptr for a hidden button even though the widget still exists. It also returns
    // nullptr for All, which matches no entry.
    if (!(d->buttons & which)) return nullptr;
    for (size_t i = 0; i < kButtons.size(); ++i)
        if (kButtons[i].button == which) return d->tools[i];
    return nullptr;
}

void RecordNavigator::click(Button which)
{
    Table* t = d->table;
    // With no table, nothing happens, not even a refresh of the states.
    if (!t) return;
    try {
        switch (which) {
        case First:
            t->first();
            break;
        case Prior:
            t->prior();
            break;
        case Next:
            t->next();
            break;
        case Last:
            t->last();
            break;
        case Insert:
            t->insert();
            break;
        case Edit:
            t->edit();
            break;
        case Post:
            t->post();
            break;
        case Cancel:
            t->cancel();
            break;
        case Refresh:
            t->refresh();
            break;
        // Delete asks first. With no port set, a temporary MessageBoxPort parented to this bar
        // asks instead. Without a port or a box, the answer stays No.
        case Delete: {
            const Message question{
                MessageKind::Confirmation, QStringLiteral("Usunąć rekord?"), {}, Answer::Yes | Answer::No, 0};
            Answer answer = Answer::No;
            if (d->port) {
                answer = d->port->ask(question);
            } else {
                MessageBoxPort boxes(this);
                answer = boxes.ask(question);
            }
            // The check goes through the QPointer again, not through t, because the table may be
            // gone by the time the answer comes back.
            if (answer == Answer::Yes && d->table) d->table->remove();
            break;
        }
        // All is a mask, not a button, so it does nothing.
        case All:
            break;
        }
    } catch (const StoreError& e) {
        showStoreError(d->port, this, e);
    }
    // The states are refreshed after failed actions too, so the buttons match whatever state the
    // table was left in.
    updateStates();
}

void RecordNavigator::updateStates()
{
    Table* t = d->table;
    const bool open = t && t->isOpen();
    const bool canModify = open && !t->readOnlyFile();
    const bool editing = open && t->editing();
    const bool inserting = open && t->state() == Table::State::Insert;
    const int count = open ? t->recordCount() : 0;
    const int pos = open ? t->recNo() : -1;
    // A record being inserted is not in the set yet: moving anywhere posts it first.
    const bool up = count > 0 && (inserting || pos > 0);
    const bool down = count > 0 && (inserting || pos < count - 1);
    // Goes over every entry, so hidden buttons get their enabled state too.
    auto set = [&](Button which, bool on) {
        for (size_t i = 0; i < kButtons.size(); ++i)
            if (kButtons[i].button == which) d->tools[i]->setEnabled(on);
    };
    set(First, up);
    set(Prior, up);
    set(Next, down);
    set(Last, down);
    set(Insert, canModify);
    set(Delete, canModify && count > 0);
    set(Edit, canModify && !editing);
    set(Post, canModify && editing);
    set(Cancel, canModify && editing);
    set(Refresh, open);
}

} // namespace dromak::ui
