#pragma once

#include <QDialog>

class QLineEdit;

namespace dromak::ui {

// "Nazwa wydruku": asks for the title of a printout, starting from the current one.
class TDRUKTYT : public QDialog {
    Q_OBJECT

public:
    explicit TDRUKTYT(QWidget* parent = nullptr);

    // The title FormShow puts into the edit.
    void ustawTytul(const QString& tytul) { m_biezacy = tytul; }
    [[nodiscard]] QString tytul() const;
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_biezacy;
    QLineEdit* m_etytul;
};

} // namespace dromak::ui
