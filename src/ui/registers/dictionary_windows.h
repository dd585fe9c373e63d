#pragma once

#include "ui/app/form.h"

#include <QList>

#include <functional>

namespace dromak {
class AppContext;
class Table;
} // namespace dromak

namespace dromak::ui {

struct GridColumn;

// A dictionary of ready texts edited in a grid; on closing it is saved and the entry windows
// that offer its texts are told.
class DictionaryWindow : public Form {
    Q_OBJECT

public:
    DictionaryWindow(AppContext& context, Table& table, const QString& caption, const QList<GridColumn>& columns,
                     QWidget* parent);

    // Run after the dictionary was saved on closing.
    std::function<void()> onClosed;

protected:
    void FormHide() override;

private:
    AppContext& m_context;
    Table& m_table;
};

// "Słownik - Opis trasy."
class TWEXF6 : public DictionaryWindow {
    Q_OBJECT
public:
    explicit TWEXF6(AppContext& context, QWidget* parent = nullptr);
};

// "Słownik - Cel wyjazdu."
class TWEXF7 : public DictionaryWindow {
    Q_OBJECT
public:
    explicit TWEXF7(AppContext& context, QWidget* parent = nullptr);
};

// "Słownik - Rodzaju wydatku"
class TWEXF8 : public DictionaryWindow {
    Q_OBJECT
public:
    explicit TWEXF8(AppContext& context, QWidget* parent = nullptr);
};

} // namespace dromak::ui
