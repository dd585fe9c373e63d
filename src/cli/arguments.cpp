/*
 * Parses one command's arguments against its option definitions into three stores: option values
 * by name (empty text for a switch), the whole numbers that followed each switch, and the
 * positionals in order. parse makes one left-to-right pass and returns the first problem's
 * message. After the pass it checks required options and then the positional count. The members
 * are never cleared, so each parse needs a fresh object.
 */
#include "cli/arguments.h"

namespace dromak::cli {

namespace {

const OptionDef* find(const QList<OptionDef>& options, const QString& name)
{
    for (const OptionDef& o : options)
        if (o.name == name) return &o;
    return nullptr;
}

// Accepts only text that toInt reads as a non-negative int, so "-3" or "x" ends a switch's run of
// numbers.
bool wholeNumber(const QString& text, int* out)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0) return false;
    *out = n;
    return true;
}

} // namespace

QString ParsedArguments::parse(const QStringList& args, const QList<OptionDef>& options, int minPositionals,
                               int maxPositionals)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QStringLiteral("--"))) {
            m_positionals << arg;
            continue;
        }
        QString name = arg;
        QString inlineValue;
        bool hasInline = false;
        // eq > 0 splits "--rok=RRRR" into a name and an inline value; without "=" the whole
        // argument is the name.
        if (const qsizetype eq = arg.indexOf(u'='); eq > 0) {
            name = arg.left(eq);
            inlineValue = arg.mid(eq + 1);
            hasInline = true;
        }
        const OptionDef* def = find(options, name);
        if (!def) return QStringLiteral("nieznana opcja %1").arg(name);
        // A shared option given both before and after the command name arrives here twice and is
        // refused.
        if (m_values.contains(name)) return QStringLiteral("opcja %1 podana więcej niż raz").arg(name);
        if (def->value.isEmpty()) {
            if (hasInline) return QStringLiteral("opcja %1 nie przyjmuje wartości").arg(name);
            m_values.insert(name, QString());
            QList<int> numbers;
            int n = 0;
            // With trailingNumbers 3, "--przyklad 2 5 x" stores [2, 5], and "x" becomes a
            // positional on the next pass.
            while (numbers.size() < def->trailingNumbers && i + 1 < args.size() && wholeNumber(args[i + 1], &n)) {
                numbers << n;
                ++i;
            }
            m_numbers.insert(name, numbers);
            continue;
        }
        if (hasInline) {
            m_values.insert(name, inlineValue);
        } else if (i + 1 < args.size()) {
            // The next argument becomes the value whatever it looks like, even one starting with
            // "--".
            m_values.insert(name, args[++i]);
        } else {
            return QStringLiteral("opcja %1 wymaga wartości %2").arg(name, def->value);
        }
    }
    for (const OptionDef& o : options)
        if (o.required && !m_values.contains(o.name)) return QStringLiteral("brak opcji %1 %2").arg(o.name, o.value);
    if (m_positionals.size() < minPositionals) return QStringLiteral("za mało argumentów");
    if (m_positionals.size() > maxPositionals)
        return QStringLiteral("nadmiarowy argument %1").arg(m_positionals.value(maxPositionals));
    return {};
}

} // namespace dromak::cli
