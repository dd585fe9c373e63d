/*
 * Tests the text print window TDRUKF against the print engine TDRUK that the test data directory's
 * context holds. The tests cover loading stored settings into the engine, showing engine fields in
 * the controls and changing them back, saving settings, printing a preview's lines to a file or a
 * printer, the title dialog, and the no-printer warning. The fixture clears the settings store
 * before each test and builds the window lazily through okno(), which also makes it the engine's
 * host. Messages the code reports land in d.port, whose log the tests read. Modal dialogs are
 * answered from zero-delay timers that fire inside the dialog's own event loop.
 */
#include "core/app/app_context.h"
#include "core/print/text_print.h"
#include "support/data_dir.h"
#include "ui/print/text_print_title_dialog.h"
#include "ui/print/text_print_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;

namespace {

// The exact warning text that tests compare against the port's texts when no printer is installed.
const QString kBrakDrukarki = QStringLiteral("Uwaga nie posiadasz zainstalowanej drukarki !!");

// Returns a new QSettings on the same organization and application pair each call, so the fixture,
// the tests and the window all work on one store.
QSettings ustawienia()
{
    return QSettings(QStringLiteral("KV"), QStringLiteral("DRUK"));
}

// Reads a whole file as bytes.
QByteArray zawartosc(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

class TextPrintWindow : public ::testing::Test {
protected:
    // Clears and syncs the store first, so every test starts with nothing stored; the no-printer
    // warning test depends on that for its default printer destination.
    void SetUp() override
    {
        QSettings s = ustawienia();
        s.clear();
        s.sync();
        // Points at the context's engine itself, so changes through druk are what the window sees
        // and sets.
        druk = &d.context().DRUK();
    }
    // The window as start-up makes it: the engine's host from then on.
    TDRUKF& okno()
    {
        // Built on first use only, so a test can write settings or construct its own TDRUKF before
        // any fixture window exists.
        if (!m_okno) {
            m_okno = std::make_unique<TDRUKF>(d.context());
            // From here on the engine works through this window; podglad relies on it to put the
            // preview on screen.
            druk->setHost(m_okno.get());
            // Drops whatever construction reported, so later log checks see only what the test
            // itself caused.
            d.port.clear();
        }
        return *m_okno;
    }
    template <typename T>
    T* child(const char* name)
    {
        // Searches all descendants by object name; EXPECT rather than ASSERT because gtest's
        // ASSERT macros can't be used in a function that returns a value.
        T* w = okno().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QRadioButton* item(const char* group, int index)
    {
        // The index follows findChildren's order, which the tests take to be the order the group
        // box shows.
        return child<QGroupBox>(group)->findChildren<QRadioButton*>().at(index);
    }
    int checkedItem(const char* group)
    {
        // Returns the index of the checked button in that same order, or -1 when none is checked.
        const QList<QRadioButton*> items = child<QGroupBox>(group)->findChildren<QRadioButton*>();
        for (int i = 0; i < items.size(); ++i) {
            if (items[i]->isChecked()) return i;
        }
        return -1;
    }
    QString checkedDestination()
    {
        QString on;
        // Names every checked destination button, space separated; the four sit in different group
        // boxes, so a result such as "EDOS BW" would show two left on together.
        for (const char* name : {"EWINDOWS", "EDOS", "EEXPORT", "BW"}) {
            if (child<QRadioButton>(name)->isChecked()) on += QString::fromLatin1(name) + u' ';
        }
        return on.trimmed();
    }
    // A preview of four lines, as a caller leaves it.
    void podglad(const QStringList& lines)
    {
        druk->Bufor = false;
        // The false after the title means no title dialog, unlike the true in the title test;
        // "Lista" later shows up as the printer job's document name.
        druk->START(QStringLiteral("Lista"), false, 0, 0, false);
        for (const QString& l : lines) druk->PISZ(l);
        // After STOP the window is visible and holds the lines, each ending in a newline.
        druk->STOP(false);
    }

    // Supplies the data directory, the context with its engine, and the message port the tests
    // read.
    DataDir d;
    TDRUK* druk = nullptr;

private:
    // Owned here, so it is destroyed with the fixture after each test.
    std::unique_ptr<TDRUKF> m_okno;
};

} // namespace

TEST_F(TextPrintWindow, StoredSettingsAreLoadedEvenWithoutAPrinter)
{
    {
        QSettings s = ustawienia();
        s.setValue(QStringLiteral("DRTYP"), 3);
        s.setValue(QStringLiteral("DRPORT"), 2);
        s.setValue(QStringLiteral("DRPL"), 3);
        s.setValue(QStringLiteral("DRBUFOR"), 1);
        s.setValue(QStringLiteral("DRLEWY"), 4);
        s.setValue(QStringLiteral("DRLINIDOS"), 5);
        s.setValue(QStringLiteral("LPT3"), QStringLiteral("/dev/usb/lp0"));
    }
    // Set true only to show that loading the stored settings turns it off.
    druk->Auto = true;
    // Constructing a window is what loads the stored settings into the engine.
    TDRUKF w(d.context());
    const bool brakDrukarek = QPrinterInfo::availablePrinters().isEmpty();
    // Printing to a file, nobody needs to hear that there is no printer.
    w.OstrzezOBrakuDrukarki();
    EXPECT_TRUE(d.port.log().isEmpty());
    // Without printers the printer box stays empty; with printers its content depends on the
    // machine, so it isn't checked.
    if (brakDrukarek) {
        EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("EDRUKARKA"))->count(), 0);
    }
    EXPECT_FALSE(druk->Auto);
    // The stored numbers map to these values: DRTYP 3 to drBW, DRPORT 2 to drLPT3, DRPL 3 to
    // drLATIN852.
    EXPECT_EQ(druk->TypWydruku, drBW);
    EXPECT_EQ(druk->Port, drLPT3);
    EXPECT_EQ(druk->Pl, drLATIN852);
    EXPECT_TRUE(druk->Bufor);
    EXPECT_EQ(druk->MarL, 4);
    EXPECT_EQ(druk->MaxLiniaDOS, 70);  // too few lines to hold a page
    // The LPT3 key holds that port's device path.
    EXPECT_EQ(druk->urzadzenie(drLPT3), QStringLiteral("/dev/usb/lp0"));
    // LPT1 has no stored key, so it keeps its default device.
    EXPECT_EQ(druk->urzadzenie(drLPT1), QStringLiteral("/dev/lp0"));
}

TEST_F(TextPrintWindow, ControlsAsDesigned)
{
    TDRUKF& w = okno();
    EXPECT_EQ(w.objectName(), QStringLiteral("DRUK"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Moduł wydruku"));
    w.show();
    EXPECT_EQ(w.size(), QSize(682, 491));  // everything fits
    QStringList ports;
    // The port box lists exactly three ports, in this order.
    for (int i = 0; i < child<QComboBox>("EPORT")->count(); ++i) ports << child<QComboBox>("EPORT")->itemText(i);
    EXPECT_EQ(ports, (QStringList{QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3")}));
    QStringList rodzaje, kodowania;
    for (QRadioButton* b : child<QGroupBox>("ERD")->findChildren<QRadioButton*>()) rodzaje << b->text();
    for (QRadioButton* b : child<QGroupBox>("EPL")->findChildren<QRadioButton*>()) kodowania << b->text();
    EXPECT_EQ(rodzaje, (QStringList{QStringLiteral("automatyczny"), QStringLiteral("zagęszczony"),
                                    QStringLiteral("normalny"), QStringLiteral("rozstrzelony")}));
    EXPECT_EQ(kodowania, (QStringList{QStringLiteral("brak"), QStringLiteral("MAZOVIA"), QStringLiteral("LATIN"),
                                      QStringLiteral("WINDOWS")}));
    EXPECT_EQ(child<QGroupBox>("ERD")->title(), QStringLiteral("Rodzaj wydruku :"));
    EXPECT_TRUE(child<QGroupBox>("ERD")->font().bold());
    // The group box title is bold, but that doesn't spread to the items under it.
    EXPECT_FALSE(item("ERD", 0)->font().bold());
    auto* txt = child<QCheckBox>("CheckBox1");
    EXPECT_EQ(txt->text(), QStringLiteral("Plik tekstowy  - TXT"));
    EXPECT_TRUE(txt->isChecked());
    // The TXT box is checked and disabled, so it only shows a fixed choice.
    EXPECT_FALSE(txt->isEnabled());
    EXPECT_EQ(child<QPushButton>("KDRUK")->text(), QStringLiteral("DRUKUJ"));
    EXPECT_EQ(child<QPushButton>("KZAPISZ")->text(), QStringLiteral("ZAPISZ USTAWIENIA"));
    EXPECT_EQ(child<QRadioButton>("BW")->text(), QStringLiteral("Bez wycinania"));
    auto* edruk = child<QPlainTextEdit>("EDRUK");
    EXPECT_EQ(edruk->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(edruk->isReadOnly());
    // QFontInfo checks the font actually resolved, not only the one requested.
    EXPECT_TRUE(QFontInfo(edruk->font()).fixedPitch());
    EXPECT_EQ(edruk->font().pointSize(), 8);
    // Each 0 admits one optional digit, so at most two digits go in, with an underscore shown for
    // a blank.
    EXPECT_EQ(child<QLineEdit>("WIERSZY")->inputMask(), QStringLiteral("00;_"));
}

TEST_F(TextPrintWindow, ShowingPutsTheFieldsIntoTheControls)
{
    // The window exists before the fields are set, so its own loading at construction can't
    // overwrite them.
    TDRUKF& w = okno();
    druk->TypWydruku = drEKSPORT;
    druk->Port = drLPT2;
    druk->Rodzaj = drROZSZCZELONY;
    druk->Pl = drMAZOWIA;
    druk->Podzial = false;
    druk->Bufor = true;
    druk->MarG = 3;
    druk->MarL = 12;
    druk->MaxLiniaDOS = 55;
    w.show();
    // Only EEXPORT is on, the button for drEKSPORT.
    EXPECT_EQ(checkedDestination(), QStringLiteral("EEXPORT"));
    EXPECT_EQ(child<QComboBox>("EPORT")->currentText(), QStringLiteral("LPT2"));
    // The device line shows the selected port's device: LPT2's default here.
    EXPECT_EQ(child<QLineEdit>("EURZADZENIE")->text(), QStringLiteral("/dev/lp1"));
    // drROZSZCZELONY is the fourth ERD item (index 3), and drMAZOWIA is the second EPL item (index
    // 1).
    EXPECT_EQ(checkedItem("ERD"), 3);
    EXPECT_EQ(checkedItem("EPL"), 1);
    EXPECT_FALSE(child<QCheckBox>("EPodzial")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("EBUFOR")->isChecked());
    EXPECT_EQ(child<QLineEdit>("MARGINESG")->text(), QStringLiteral("3"));
    EXPECT_EQ(child<QLineEdit>("MARGINESL")->text(), QStringLiteral("12"));
    EXPECT_EQ(child<QLineEdit>("WIERSZY")->text(), QStringLiteral("55"));
    // Showing changed none of the fields.
    EXPECT_EQ(druk->TypWydruku, drEKSPORT);
    EXPECT_EQ(druk->MaxLiniaDOS, 55);
    EXPECT_FALSE(druk->Podzial);

    // A printout in between changes the fields; the next showing follows them.
    w.hide();
    druk->TypWydruku = drWINDOWS;
    druk->Podzial = true;
    druk->MarG = 0;
    w.show();
    EXPECT_EQ(checkedDestination(), QStringLiteral("EWINDOWS"));
    EXPECT_TRUE(child<QCheckBox>("EPodzial")->isChecked());
    EXPECT_EQ(child<QLineEdit>("MARGINESG")->text(), QStringLiteral("0"));
}

TEST_F(TextPrintWindow, ControlsChangeTheFields)
{
    TDRUKF& w = okno();
    w.show();
    // One choice over four group boxes; clicking the chosen one keeps it.
    const struct {
        const char* button;
        TTypWydruku typ;
    } cele[] = {{"BW", drBW},
                {"EDOS", drDOS},
                {"EEXPORT", drEKSPORT},
                {"EWINDOWS", drWINDOWS},
                {"EWINDOWS", drWINDOWS}};
    for (const auto& c : cele) {
        SCOPED_TRACE(c.button);
        // A real click, so the buttons' own handlers both set the field and uncheck the other
        // boxes.
        child<QRadioButton>(c.button)->click();
        EXPECT_EQ(druk->TypWydruku, c.typ);
        // Exactly one destination stays on after each click, across the four group boxes.
        EXPECT_EQ(checkedDestination(), QString::fromLatin1(c.button));
    }

    // A programmatic index change reaches the handler just as a user's choice does; index 2 is
    // LPT3.
    child<QComboBox>("EPORT")->setCurrentIndex(2);
    EXPECT_EQ(druk->Port, drLPT3);
    auto* urzadzenie = child<QLineEdit>("EURZADZENIE");
    // Choosing the port puts that port's default device into the line.
    EXPECT_EQ(urzadzenie->text(), QStringLiteral("/dev/lp2"));
    urzadzenie->setText(QStringLiteral("/dev/usb/lp1"));
    // setText doesn't emit editingFinished, so it is raised by hand; the device is stored only on
    // that signal.
    Q_EMIT urzadzenie->editingFinished();
    EXPECT_EQ(druk->urzadzenie(drLPT3), QStringLiteral("/dev/usb/lp1"));
    // A device change touches only the selected port.
    EXPECT_EQ(druk->urzadzenie(drLPT1), QStringLiteral("/dev/lp0"));
    urzadzenie->clear();
    Q_EMIT urzadzenie->editingFinished();
    // An empty device line brings back the port's default rather than storing the empty text.
    EXPECT_EQ(druk->urzadzenie(drLPT3), QStringLiteral("/dev/lp2"));

    // ERD index 2 sets drNORMALNY, and EPL index 3 sets drLATIN852.
    item("ERD", 2)->click();
    EXPECT_EQ(druk->Rodzaj, drNORMALNY);
    item("EPL", 3)->click();
    EXPECT_EQ(druk->Pl, drLATIN852);
    child<QCheckBox>("EBUFOR")->click();
    // The click is expected to turn Bufor on, which depends on it being off in a fresh window.
    EXPECT_TRUE(druk->Bufor);
    // Podzial's starting value isn't fixed here, so only the flip is checked.
    const bool podzial = druk->Podzial;
    child<QCheckBox>("EPodzial")->click();
    EXPECT_NE(druk->Podzial, podzial);

    const struct {
        const char* edit;
        // A pointer to member lets one loop drive all three number edits and their fields.
        qint32 TDRUK::*field;
    } liczby[] = {{"MARGINESG", &TDRUK::MarG}, {"MARGINESL", &TDRUK::MarL}, {"WIERSZY", &TDRUK::MaxLiniaDOS}};
    for (const auto& l : liczby) {
        SCOPED_TRACE(l.edit);
        auto* e = child<QLineEdit>(l.edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("4x7"));  // the mask lets only digits in
        // "4x7" traced through the mask: 4 goes in, x is refused, 7 goes in, so "47" is stored as
        // 47.
        EXPECT_EQ(druk->*l.field, 47);
        e->clear();
        // Empty text counts as zero.
        EXPECT_EQ(druk->*l.field, 0);
    }
}

TEST_F(TextPrintWindow, SavingWritesTheSettings)
{
    // The window is built first, because constructing one loads the store into the engine and
    // would replace the fields set below.
    okno();
    druk->TypWydruku = drDOS;
    druk->Port = drLPT2;
    druk->Rodzaj = drGESTY;
    druk->Pl = drLATIN;
    druk->Podzial = true;
    druk->Bufor = false;
    druk->MarL = 6;
    druk->MarG = 2;
    druk->MaxLiniaDOS = 60;
    // Index 1 is LPT2's device, as the read-back through urzadzenie(drLPT2) below confirms.
    druk->Urzadzenia[1] = QStringLiteral("/dev/usb/lp0");
    child<QPushButton>("KZAPISZ")->click();
    QSettings s = ustawienia();
    const struct {
        const char* key;
        int value;
    } values[] = {{"DRTYP", 1},     {"DRPORT", 1}, {"DREKSPORT", 0}, {"DRRODZAJ", 1}, {"DRPL", 2},
                  {"DRPODZIAL", 1}, {"DRBUFOR", 0}, {"DRLEWY", 6},     {"DRGORA", 2},   {"DRLINIDOS", 60}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.key);
        // A missing key ends the test instead of comparing a default.
        ASSERT_TRUE(s.contains(QString::fromLatin1(v.key)));
        EXPECT_EQ(s.value(QString::fromLatin1(v.key)).toInt(), v.value);
    }
    EXPECT_EQ(s.value(QStringLiteral("LPT2")).toString(), QStringLiteral("/dev/usb/lp0"));
    EXPECT_TRUE(d.port.log().isEmpty());  // no confirmation

    // A new window (the next start) reads them back.
    druk->TypWydruku = drWINDOWS;
    druk->MaxLiniaDOS = 70;
    TDRUKF again(d.context());
    EXPECT_EQ(druk->TypWydruku, drDOS);
    EXPECT_EQ(druk->MaxLiniaDOS, 60);
    EXPECT_EQ(druk->urzadzenie(drLPT2), QStringLiteral("/dev/usb/lp0"));
}

TEST_F(TextPrintWindow, PrintsTheSelectedCompleteLines)
{
    TDRUKF& w = okno();
    druk->TypWydruku = drBW;
    druk->Pl = drLATIN852;
    podglad({QStringLiteral("pierwsza"), QStringLiteral("druga żółć"), QStringLiteral("trzecia"),
             QStringLiteral("czwarta")});
    ASSERT_TRUE(w.isVisible());
    auto* edruk = child<QPlainTextEdit>("EDRUK");
    // The preview text has a newline after every line, the last one included.
    EXPECT_EQ(edruk->toPlainText(), QStringLiteral("pierwsza\ndruga żółć\ntrzecia\nczwarta\n"));

    // From the start of the second line into the middle of the fourth.
    QTextCursor c(edruk->document()->findBlockByNumber(1));
    // The selection runs from the start of line two to three characters into line four, so only
    // lines two and three are complete.
    c.setPosition(edruk->document()->findBlockByNumber(3).position() + 3, QTextCursor::KeepAnchor);
    edruk->setTextCursor(c);
    const QString plik = d.file(QStringLiteral("wybrane.txt"));
    QString suffix, name;
    // The timer fires inside the file dialog's own loop, records what it proposes, then chooses
    // the test's file.
    QTimer::singleShot(0, &w, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        suffix = dialog->defaultSuffix();
        name = dialog->selectedFiles().value(0);
        dialog->selectFile(plik);
        // accept is invoked as a slot on the dialog, which ends its exec and lets the click
        // return.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    child<QPushButton>("KDRUK")->click();
    EXPECT_EQ(suffix, QStringLiteral("txt"));
    // The proposed file is named eksport.txt.
    EXPECT_TRUE(name.endsWith(QStringLiteral("/eksport.txt"))) << name.toStdString();
    // Only the two complete lines are written, each ending in CRLF, with the Polish letters given
    // as the bytes Pl selects.
    EXPECT_EQ(zawartosc(plik), QByteArray("druga \xBF\xF3\xB3\xE6\r\ntrzecia\r\n"));
    // Printing clears the selection, so the next click prints everything.
    EXPECT_FALSE(edruk->textCursor().hasSelection());

    // Nothing selected: all of it.
    druk->PlikWyjsciowy = d.file(QStringLiteral("wszystko.txt"));
    child<QPushButton>("KDRUK")->click();
    EXPECT_EQ(zawartosc(druk->PlikWyjsciowy),
              QByteArray("pierwsza\r\ndruga \xBF\xF3\xB3\xE6\r\ntrzecia\r\nczwarta\r\n"));

    // A cancelled save dialog writes nothing and says nothing.
    druk->PlikWyjsciowy.clear();
    QTimer::singleShot(0, &w, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) qobject_cast<QDialog*>(dialog)->reject();
    });
    child<QPushButton>("KDRUK")->click();
    // A cancelled dialog writes nothing and reports nothing.
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST_F(TextPrintWindow, AFileOfTheProgramsDataIsRefusedAndAnotherAskedFor)
{
    TDRUKF& w = okno();
    druk->TypWydruku = drBW;
    druk->Pl = drLATIN852;
    podglad({QStringLiteral("pierwsza")});
    // The test's name has this path, under the year's folder in the data directory, as one of the
    // program's own data files.
    const QString refused = d.file(QStringLiteral("2019/AUTO/wydruk.txt"));
    const QString chosen = d.file(QStringLiteral("wydruk.txt"));
    int dialogs = 0;
    // Held in a std::function so the lambda can re-arm itself by name for the dialog that follows
    // the refusal.
    std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The first dialog gets the refused path, the second the allowed one.
        dialog->selectFile(++dialogs == 1 ? refused : chosen);
        // The second answer is scheduled before the first accept, because the refusal opens the
        // next dialog modally and its timer must already be waiting.
        if (dialogs == 1) QTimer::singleShot(0, &w, answer);
        QMetaObject::invokeMethod(dialog, "accept");
    };
    QTimer::singleShot(0, &w, answer);
    child<QPushButton>("KDRUK")->click();
    EXPECT_EQ(dialogs, 2);
    // Exactly one error is reported, and it names the year folder.
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
    EXPECT_TRUE(d.port.log()[0].message.text.contains(QStringLiteral("leży w katalogu roku")));
    // The refused file is never created.
    EXPECT_FALSE(QFile::exists(refused));
    EXPECT_EQ(zawartosc(chosen), QByteArray("pierwsza\r\n"));
}

TEST_F(TextPrintWindow, TheTitleDialogStartsFromTheCurrentTitle)
{
    okno();
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TDRUKTYT*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Nazwa wydruku"));
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("Etytul"));
        shown = edit->text();
        edit->setText(QStringLiteral("Koszty marzec"));
        // The dialog's first push button, taken as its OK.
        dialog->findChild<QPushButton*>()->click();
    });
    // With true as the second argument START opens the title dialog, filled with the given title.
    druk->START(QStringLiteral("Koszty"), true, 0, 0, false);
    druk->STOP(false);
    EXPECT_EQ(shown, QStringLiteral("Koszty"));
    EXPECT_EQ(druk->Tytul, QStringLiteral("Koszty marzec"));

    // The same dialog again; closed without OK, the title is still taken from it.
    TDRUKTYT* first = okno().oknoTytulu();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TDRUKTYT*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog, first);
        shown = dialog->findChild<QLineEdit*>(QStringLiteral("Etytul"))->text();
        dialog->findChild<QLineEdit*>(QStringLiteral("Etytul"))->setText(QStringLiteral("Trasy"));
        dialog->reject();
    });
    druk->START(QStringLiteral("Wykaz"), true, 0, 0, false);
    druk->STOP(false);
    // The kept dialog is refilled with the new title, not left holding "Koszty marzec".
    EXPECT_EQ(shown, QStringLiteral("Wykaz"));
    EXPECT_EQ(druk->Tytul, QStringLiteral("Trasy"));
}

TEST_F(TextPrintWindow, WarnsAtStartWhenThePrinterDestinationHasNoPrinter)
{
    // The warning depends on there being no printer, so machines with one skip the test.
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed here";
    d.port.clear();
    TDRUKF w(d.context());  // no stored settings: the printer destination
    EXPECT_TRUE(d.port.texts().isEmpty());  // not before the program is on the screen
    // The call start-up makes once the program is on the screen.
    w.OstrzezOBrakuDrukarki();
    EXPECT_EQ(d.port.texts(), QStringList{kBrakDrukarki});
    ASSERT_EQ(d.port.log().size(), 1);
    // The warning is reported as a Warning, not an Error.
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Warning);
}

TEST_F(TextPrintWindow, PreviewOverAModalWindowTakesTheInput)
{
    TDRUKF& w = okno();
    QDialog modal;
    Qt::WindowModality seen = Qt::NonModal;
    QWidget* active = nullptr;
    // Runs inside modal.exec's loop, so the preview appears while another modal dialog is up.
    QTimer::singleShot(0, [&] {
        podglad({QStringLiteral("a")});
        seen = w.windowModality();
        active = QApplication::activeModalWidget();
        // Closing the preview and rejecting the dialog lets exec return.
        w.close();
        modal.reject();
    });
    modal.exec();
    // Shown over a modal window, the preview becomes application modal and takes the input itself.
    EXPECT_EQ(seen, Qt::ApplicationModal);
    EXPECT_EQ(active, &w);
    podglad({QStringLiteral("b")});
    // Shown with no modal window open, it is non-modal again, so the modality is decided at each
    // showing.
    EXPECT_EQ(w.windowModality(), Qt::NonModal);
}

TEST_F(TextPrintWindow, PrinterJobOnTheChosenPrinter)
{
    TDRUKF& w = okno();
    druk->TypWydruku = drWINDOWS;
    podglad({QStringLiteral("Zażółć gęślą jaźń")});
    // On a machine without printers the first click only warns, once, and starts no job.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // Nothing to print on: said once, nothing started.
        child<QPushButton>("KDRUK")->click();
        EXPECT_EQ(d.port.texts(), QStringList{kBrakDrukarki});
        d.port.clear();
    }
    const QString pdf = d.file(QStringLiteral("wydruk.pdf"));
    // Giving the window's own QPrinter a PDF file lets the job run with no printer installed.
    w.drukarka().setOutputFormat(QPrinter::PdfFormat);
    w.drukarka().setOutputFileName(pdf);
    child<QPushButton>("KDRUK")->click();
    EXPECT_TRUE(d.port.log().isEmpty());
    EXPECT_GT(QFile(pdf).size(), 0);
    // The job carries the preview's title as its document name.
    EXPECT_EQ(w.drukarka().docName(), QStringLiteral("Lista"));
}

TEST_F(TextPrintWindow, PrinterSetUpWorksOnTheWindowsPrinter)
{
    TDRUKF& w = okno();
    w.show();
    QPrinter* shown = nullptr;
    QString name;
    QTimer::singleShot(0, &w, [&] {
        // The print setup dialog must be what is modal when the timer fires.
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        name = dialog->objectName();
        shown = dialog->printer();
        dialog->reject();
    });
    child<QToolButton>("SpeedButton1")->click();
    EXPECT_EQ(name, QStringLiteral("Drukarkasetup"));
    // The dialog works on the window's own printer object, the same one drukarka() returns.
    EXPECT_EQ(shown, &w.drukarka());
}
