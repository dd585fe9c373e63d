#pragma once

#include <QDialog>

class QTextBrowser;

namespace dromak::ui {

// The program's help: one page of topics, opened at the topic a window asks for.
class HelpWindow : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);
    void showTopic(int context);
    [[nodiscard]] QString text() const;

private:
    QTextBrowser* m_browser;
};

} // namespace dromak::ui
