#pragma once

#include "core/store/table.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace dromak {
class MessagePort;
}

namespace dromak::ui {

// Text of a stored value the way a field shows it in a grid ("12,50 zł", "### ##0.00"), for
// rows other than the current one, where no Field handle reads the value.
[[nodiscard]] QString valueDisplayText(const Table& table, int fieldIndex, const Value& value);
// Text of a stored value as it is edited: money without the currency sign.
[[nodiscard]] QString valueEditText(const Table& table, int fieldIndex, const Value& value);
[[nodiscard]] bool isNumberField(FieldType type);

// An edit mask of the data ("9999.99.99": a digit or blank at each 9, the rest fixed and kept
// with the value) as a QLineEdit input mask; empty when there is no mask.
[[nodiscard]] QString inputMaskFor(const QString& editMask);
// Sets up a line edit for a field: its mask, or its length for a text field.
void prepareLineEdit(QLineEdit& edit, const Table& table, int fieldIndex);
// What a line edit holds for the field: a masked edit with nothing typed is empty.
[[nodiscard]] QString lineEditValue(const QLineEdit& edit);

// Shows an error to the user; without a port of its own a message box does.
void showError(MessagePort* port, QWidget* parent, const QString& text);
// Shows an error of the tables the same way; an abandoned post was told by its own handler.
void showStoreError(MessagePort* port, QWidget* parent, const StoreError& error);

} // namespace dromak::ui
