/*
 * Converts between table fields and line-edit text. inputMaskFor translates the data layer's edit
 * masks into QLineEdit input-mask syntax one character at a time, prepareLineEdit applies that
 * mask or a text field's size limit, and lineEditValue reads an untouched masked edit back as
 * empty. The error helpers send a message to the given port or else to a message box, and show
 * nothing for an abandoned post.
 */
#include "ui/widgets/field_text.h"

#include "core/app/locale.h"
#include "core/app/ports.h"
#include "ui/widgets/message_box_port.h"

#include <QLineEdit>


namespace dromak::ui {

namespace {

bool isMoneyLike(FieldType type)
{
    return type == FieldType::Floating || type == FieldType::Money;
}

// Characters with a meaning in a QLineEdit input mask; literals among them need a backslash.
bool qtMaskSpecial(QChar c)
{
    // Any of these used as a literal must be escaped, or Qt would read it as a mask code.
    return QStringView(u"AaNnXx90Dd#HhBb><![]{}\\;").contains(c);
}

} // namespace

bool isNumberField(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::AutoInc || isMoneyLike(type);
}

QString valueDisplayText(const Table& table, int fieldIndex, const Value& value)
{
    return table.displayTextOf(fieldIndex, value);
}

QString valueEditText(const Table& table, int fieldIndex, const Value& value)
{
    return table.textOf(fieldIndex, value);
}

QString inputMaskFor(const QString& editMask)
{
    // Our masks come as "mask;keep literals;blank"; only the mask part matters here, the
    // literals are always kept with the value.
    const QString mask = editMask.section(u';', 0, 0);
    if (mask.isEmpty()) return {};
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        // The two digit codes swap between the formats: the data mask's 9 (digit or blank) is Qt's
        // 0, and its 0 (required digit) is Qt's 9.
        case u'9':
            out += u'0';
            break; // digit or blank
        case u'0':
            out += u'9';
            break; // digit required
        case u'#':
            out += u'#';
            break;
        case u'L':
            out += u'A';
            break;
        case u'l':
            out += u'a';
            break;
        case u'A':
            out += u'N';
            break;
        case u'a':
            out += u'n';
            break;
        case u'C':
            out += u'X';
            break;
        case u'c':
            out += u'x';
            break;
        case u'>':
        case u'<':
            out += c;
            break;
        case u'!':
            // '!' is dropped from the result.
            break;
        case u'_':
            // '_' becomes a literal space.
            out += u' ';
            break;
        case u'\\':
            // An escaped character is copied as a literal and escaped again if Qt would read it as
            // a code; a trailing lone backslash is dropped.
            if (i + 1 < mask.size()) {
                const QChar lit = mask[++i];
                if (qtMaskSpecial(lit)) out += u'\\';
                out += lit;
            }
            break;
        default:
            // Every other character is a literal; for example, "9999.99.99" becomes
            // "0000.00.00;_".
            if (qtMaskSpecial(c)) out += u'\\';
            out += c;
        }
    }
    // ";_" makes the underscore the blank that Qt shows in unfilled positions.
    return out + QStringLiteral(";_");
}

void prepareLineEdit(QLineEdit& edit, const Table& table, int fieldIndex)
{
    // Resets first, so the edit does not keep a previous field's mask or length; 32767 is
    // QLineEdit's default maximum length.
    edit.setInputMask({});
    edit.setMaxLength(32767);
    if (fieldIndex < 0 || fieldIndex >= table.fieldCount()) return;
    const QString mask = inputMaskFor(table.fieldDisplay(fieldIndex).editMask);
    const FieldDef& def = table.fieldDefs()[fieldIndex];
    // A mask takes precedence over a length limit, and only a Text field with a positive size gets
    // the limit.
    if (!mask.isEmpty())
        edit.setInputMask(mask);
    else if (def.type == FieldType::Text && def.size > 0)
        edit.setMaxLength(def.size);
}

QString lineEditValue(const QLineEdit& edit)
{
    const QString text = edit.text();
    const QString mask = edit.inputMask();
    if (mask.isEmpty()) return text;
    // With nothing typed Qt still gives the fixed characters ("..").
    QString literals;
    // Collects the mask's literals in order, up to ';'. For "0000.00.00;_" this gives "..", which
    // is exactly what text() returns when nothing has been typed.
    for (qsizetype i = 0; i < mask.size() && mask[i] != u';'; ++i) {
        const QChar c = mask[i];
        if (c == u'\\') {
            if (i + 1 < mask.size()) literals += mask[++i];
        } else if (!qtMaskSpecial(c)) {
            literals += c;
        }
    }
    // A partly filled edit is returned as it stands, literals included.
    return text == literals ? QString() : text;
}

void showError(MessagePort* port, QWidget* parent, const QString& text)
{
    if (port) {
        port->show(MessageKind::Error, text);
        return;
    }
    MessageBoxPort boxes(parent);
    boxes.show(MessageKind::Error, text);
}

void showStoreError(MessagePort* port, QWidget* parent, const StoreError& error)
{
    // Every other StoreError is shown through its message.
    if (dynamic_cast<const PostAbandoned*>(&error)) return;
    showError(port, parent, error.message());
}

} // namespace dromak::ui
