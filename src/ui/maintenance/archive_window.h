#pragma once

#include "ui/app/form.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace dromak {
class AppContext;
}

namespace dromak::ui {

// "Wyszukiwanie katalogu": a tree of directories; the one selected when it closes is taken.
class TARCHF1 : public Form {
    Q_OBJECT

public:
    explicit TARCHF1(QWidget* parent = nullptr);
    [[nodiscard]] QString wybrany() const;
    void pokaz(const QString& start);

private:
    class Tree;
    Tree* m_tree;
};

// "Moduł ARCHIWUM": archives every table of every year and restores them.
class TARCHF : public Form {
    Q_OBJECT

public:
    explicit TARCHF(AppContext& context, QWidget* parent = nullptr);
    void BitBtn2Click();  // "Archiwizuj"
    void BitBtn4Click();  // "Odtwarzaj"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* page(bool restore);
    void choose(QLineEdit* edit);

    AppContext& m_context;
    QTabWidget* m_tab;
    QLineEdit* m_edr = nullptr;
    QLineEdit* m_edr1 = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_date1 = nullptr;
    TARCHF1* m_chooser = nullptr;
};

} // namespace dromak::ui
