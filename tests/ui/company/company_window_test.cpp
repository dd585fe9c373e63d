/*
 * Tests the company data window TFIRMAF against the TFIRMA record of a prepared data directory.
 * Each test builds the window on the directory's context, drives it with key clicks or direct
 * widget calls, closes it, and then reads the record back through refresh. This checks what was
 * saved rather than what the window still shows. Closing the window ends any edit and stores it,
 * and the empty port log confirms the save raised no error.
 */
#include "core/app/data_module.h"
#include "core/company/company_rules.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "ui/app/main_window.h"
#include "ui/company/company_window.h"
#include "ui/widgets/db_edits.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;

namespace {

class CompanyWindow : public ::testing::Test {
protected:
    // SetUp runs after the fixture's DataDir has been built, so dane points at that directory's
    // data module for the whole test.
    void SetUp() override { dane = &d.dane(); }

    // The company record as another reader of the file sees it.
    QString stored(const QString& field)
    {
        dane->TFIRMA.refresh();
        return dane->TFIRMA.field(field).asString();
    }

    DataDir d;
    TDANE* dane = nullptr;
};

// Types into a control and leaves it with Tab, as a user would.
void typeAndLeave(QWidget* w, const QString& text)
{
    ASSERT_NE(w, nullptr);
    w->setFocus();
    // Selecting all first makes the typed text replace the field's old content instead of being
    // inserted into it.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    QTest::keyClicks(w, text);
    // Tab moves the focus away, and that is when the window's leave handlers run and copy values
    // between fields.
    QTest::keyClick(w, Qt::Key_Tab);
}

void showActive(QWidget& w)
{
    w.show();
    // Key clicks reach the focused widget only in an active window, so the tests wait for
    // activation before typing.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

TEST_F(CompanyWindow, MenuOpensOneWindowModallyOnTheFirstPage)
{
    TWEXF main(dane->context());
    main.show();
    QList<QWidget*> opened;
    QStringList tabs;
    for (int i = 0; i < 2; ++i) {
        // A zero-delay timer fires once the modal loop started by trigger is running, so the
        // lambda sees the window as the active modal widget. One timer is queued before each of
        // the two triggers.
        QTimer::singleShot(0, &main, [&] {
            auto* w = qobject_cast<TFIRMAF*>(QApplication::activeModalWidget());
            opened << w;
            // If no modal TFIRMAF appeared, a null is recorded and the checks below fail instead
            // of crashing.
            if (!w) return;
            auto* strony = w->findChild<QTabWidget*>(QStringLiteral("STRONY"));
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Dane o Firmie"));
            EXPECT_EQ(strony->currentIndex(), 0);
            tabs.clear();
            for (int t = 0; t < strony->count(); ++t)
                tabs << strony->widget(t)->objectName() + u'=' + strony->tabText(t);
            strony->setCurrentIndex(3); // the next opening starts from the first page again
            w->close();
        });
        // trigger returns only after the lambda has closed the modal window.
        main.action(QStringLiteral("DaneoFirmie1"))->trigger();
    }
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened[0], nullptr);
    // Both openings got the same window object, so the menu reuses one window instead of building
    // a new one.
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_EQ(tabs, (QStringList{
                        QStringLiteral("STRONA1=Dane identyfikacyjne i ewidencyjne"),
                        QStringLiteral("STRONA2=Adres siedziby"), QStringLiteral("STRONA7=Adres zamieszkana"),
                        QStringLiteral("STRONA3=Rachunki bankowe"),
                        QStringLiteral("TabSheet1=Inne parametry"), QStringLiteral("STRONA6=Logo Firmy")}));
}

TEST_F(CompanyWindow, LeavingSeatAddressFillsResidenceAndIsSavedOnClose)
{
    TFIRMAF w(dane->context());
    showActive(w);
    // Lesna typed here is expected back in ZULICA, while Polna typed into EULICA reaches ULICA
    // only, so leaving the street does not overwrite the residence street.
    typeAndLeave(w.findChild<QWidget*>(QStringLiteral("DBEdit37")), QStringLiteral("Lesna"));
    typeAndLeave(w.findChild<QWidget*>(QStringLiteral("EULICA")), QStringLiteral("Polna"));
    typeAndLeave(w.findChild<QWidget*>(QStringLiteral("EKOD")), QStringLiteral("26-600"));
    typeAndLeave(w.findChild<QWidget*>(QStringLiteral("EPOCZTA")), QStringLiteral("Radom"));
    typeAndLeave(w.findChild<QWidget*>(QStringLiteral("EWOJEWODZTWO")), QStringLiteral("MAZOWIECKIE"));
    // After leaving the fields the record is still in edit mode, and nothing is saved until the
    // window closes.
    ASSERT_TRUE(dane->TFIRMA.editing());
    // What the residence page shows follows the record.
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("DBEdit43"))->text(), QStringLiteral("Radom"));
    w.close();

    EXPECT_FALSE(dane->TFIRMA.editing());
    EXPECT_TRUE(d.port.log().isEmpty()) << d.port.texts().join(u'|').toStdString();
    // Leaving EPOCZTA with Radom fills powiat, gmina and miejscowosc of both addresses. The postal
    // code and voivodeship are also copied into their Z fields.
    const QList<std::pair<const char*, const char*>> expected = {
        {"ULICA", "Polna"},
        {"ZULICA", "Lesna"},
        {"KOD", "26-600"},
        {"ZKOD", "26-600"},
        {"POCZTA", "Radom"},
        {"ZPOCZTA", "Radom"},
        {"POWIAT", "Radom"},
        {"GMINA", "Radom"},
        {"MIEJSCOWOSC", "Radom"},
        {"ZPOWIAT", "Radom"},
        {"ZGMINA", "Radom"},
        {"ZMIEJSCOWOSC", "Radom"},
        {"WOJEWODZTWO", "MAZOWIECKIE"},
        {"ZWOJEWODZTWO", "MAZOWIECKIE"},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(stored(QString::fromLatin1(field)), QString::fromLatin1(value)) << field;
}

TEST_F(CompanyWindow, TabbingThroughSeatControlEditsAndCloseSavesUnchanged)
{
    const QString before = stored(QStringLiteral("NAZWA1"));
    TFIRMAF w(dane->context());
    showActive(w);
    auto* ulica = w.findChild<QWidget*>(QStringLiteral("EULICA"));
    ulica->setFocus();
    QTest::keyClick(ulica, Qt::Key_Tab);
    // Tabbing out of EULICA without typing is enough to put the record into edit mode.
    EXPECT_TRUE(dane->TFIRMA.editing());
    w.close();
    EXPECT_FALSE(dane->TFIRMA.editing());
    // Closing still posts the record, and the untouched company name comes back as it was.
    EXPECT_EQ(stored(QStringLiteral("NAZWA1")), before);
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST_F(CompanyWindow, ComboBoxesOfferTheirLists)
{
    TFIRMAF w(dane->context());
    auto items = [&](const char* name) {
        auto* c = w.findChild<QComboBox*>(QString::fromLatin1(name));
        QStringList out;
        for (int i = 0; c && i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    EXPECT_EQ(items("EWOJEWODZTWO"), listaWojewodztw());
    EXPECT_EQ(items("DBComboBox4"), listaWojewodztw());
    EXPECT_EQ(items("DBComboBox1"),
              (QStringList{QStringLiteral("P - Osoba Prawna"), QStringLiteral("F - Osoba Fizyczna")}));
    // DBComboBox3 is expected to have no items at all.
    EXPECT_EQ(items("DBComboBox3"), QStringList{});

    // The kind of taxpayer keeps the one letter its field holds.
    showActive(w);
    auto* rp = w.findChild<QComboBox*>(QStringLiteral("DBComboBox1"));
    rp->setFocus();
    // Starting from the first item, one Down key moves to the second. The box then shows just the
    // stored letter F, not the full item text.
    rp->setCurrentIndex(0);
    QTest::keyClick(rp, Qt::Key_Down);
    EXPECT_EQ(rp->currentText(), QStringLiteral("F"));
    QTest::keyClick(rp, Qt::Key_Tab);
    w.close();
    EXPECT_EQ(stored(QStringLiteral("RP")), QStringLiteral("F"));
}

TEST_F(CompanyWindow, LogoTickStoresTrueOrFalse)
{
    TFIRMAF w(dane->context());
    showActive(w);
    auto* box = w.findChild<QCheckBox*>(QStringLiteral("DBCheckBox1"));
    ASSERT_NE(box, nullptr);
    for (const char* expected : {"True", "False"}) {
        // The loop expects the box to start unticked: the first click stores True and the second
        // stores False. The window is closed to save and shown again between clicks.
        box->click();
        w.close();
        EXPECT_EQ(stored(QStringLiteral("LOGO")), QString::fromLatin1(expected));
        showActive(w);
    }
}

TEST_F(CompanyWindow, LogoPageShowsThePictureAndItsSize)
{
    struct Case {
        QSize file; // empty: no logo file
        const char* label;
        QSize shown;
    };
    // With no file the label reads 0 / 0 and the pixmap is empty. A 600×300 image is scaled to
    // 280×140, keeping its 2:1 shape, and a 100×50 image fits and is shown at its own size.
    for (const Case c : {Case{QSize(), "Wymiar rysuknku :  0 / 0", QSize(0, 0)},
                         Case{QSize(600, 300), "Wymiar rysuknku :  600 / 300", QSize(280, 140)},
                         Case{QSize(100, 50), "Wymiar rysuknku :  100 / 50", QSize(100, 50)}}) {
        const QString path = dane->context().state.KatalogDanych + QStringLiteral("logo.bmp");
        // Removing the file first means each case starts without the logo left by the previous
        // one.
        QFile::remove(path);
        if (!c.file.isEmpty()) {
            QImage logo(c.file, QImage::Format_RGB32);
            logo.fill(Qt::red);
            ASSERT_TRUE(logo.save(path, "BMP"));
        }
        TFIRMAF w(dane->context());
        w.show();
        // Index 5 is the sixth page, the logo page in the tab order checked by the first test.
        w.findChild<QTabWidget*>(QStringLiteral("STRONY"))->setCurrentIndex(5);
        EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LabelRys"))->text(), QString::fromUtf8(c.label));
        const QPixmap shown = w.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap();
        EXPECT_EQ(shown.size(), c.shown) << c.label;
        w.close();
    }
}

TEST_F(CompanyWindow, ClosesAtOnceWithoutCompanyTable)
{
    // With the company table closed, exec is expected to return by itself, before the guard timer
    // can fire.
    dane->TFIRMA.close();
    TFIRMAF w(dane->context());
    bool stillOpen = false;
    // Only a guard so a failure cannot hang the run.
    QTimer::singleShot(5000, &w, [&] {
        stillOpen = true;
        w.reject();
    });
    w.exec();
    EXPECT_FALSE(stillOpen);
}
