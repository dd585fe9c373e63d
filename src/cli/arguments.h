#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace dromak::cli {

// One option a command accepts.
struct OptionDef {
    QString name;          // "--pojazd"
    QString value;         // what follows it, as help shows it ("PNR"); empty for a switch
    QString help;          // one line of help
    bool required = false;
    int trailingNumbers = 0;  // a switch that may be followed by up to this many whole numbers
};

// What a command line said: option values (empty text for a switch), the numbers that followed
// a switch, and the other arguments in order.
class ParsedArguments {
public:
    [[nodiscard]] bool has(const QString& name) const { return m_values.contains(name); }
    [[nodiscard]] QString value(const QString& name, const QString& fallback = {}) const
    {
        return m_values.value(name, fallback);
    }
    [[nodiscard]] QList<int> numbers(const QString& name) const { return m_numbers.value(name); }
    [[nodiscard]] const QStringList& positionals() const { return m_positionals; }

    // Reads args against the options; "--name value" and "--name=value" both work. Returns a
    // Polish description of what is wrong, empty when everything fits.
    QString parse(const QStringList& args, const QList<OptionDef>& options, int minPositionals, int maxPositionals);

private:
    QHash<QString, QString> m_values;
    QHash<QString, QList<int>> m_numbers;
    QStringList m_positionals;
};

} // namespace dromak::cli
