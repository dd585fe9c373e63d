#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>

namespace dromak {

// Field types with the type codes written to structure files.
enum class FieldType : int {
    Unknown = 0,
    Text = 1,
    Integer = 3,
    Logical = 5,
    Floating = 6,
    Money = 7,
    AutoInc = 14,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;  // characters for text fields, 0 otherwise
    bool required = false;

    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

enum IndexOption : unsigned {
    IxPrimary = 1,
    IxUnique = 2,
    IxCaseInsensitive = 4,
    IxDescending = 8,
};

struct IndexDef {
    QString name;    // empty for the primary index
    QString fields;  // field names separated by ";"
    unsigned options = 0;

    [[nodiscard]] QStringList fieldList() const { return fields.split(u';', Qt::SkipEmptyParts); }
    [[nodiscard]] bool primary() const { return options & IxPrimary; }
    [[nodiscard]] bool unique() const { return options & IxUnique; }
    [[nodiscard]] bool caseInsensitive() const { return options & IxCaseInsensitive; }

    friend bool operator==(const IndexDef&, const IndexDef&) = default;
};

// One stored value: empty, whole number, floating number or text. Logical values are whole
// numbers 0 and 1, money is floating, as in the files.
using Value = std::variant<std::monostate, qint64, double, QString>;

[[nodiscard]] inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// Orders values the way the table files order their keys: empty first, then numbers by value,
// then text by code point (or with ASCII letters folded when caseInsensitive).
[[nodiscard]] int compareValues(const Value& a, const Value& b, bool caseInsensitive);

} // namespace dromak
