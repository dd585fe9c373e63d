/*
 * Builds a dialog that holds one fixed HTML help text in a text browser. showTopic scrolls to the
 * anchor named "t" followed by the topic number, then shows the window without making it modal and
 * brings it to the front. text returns what the browser holds as plain text, without markup, for
 * callers that need the help as a string.
 */
#include "ui/app/help_window.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace dromak::ui {

namespace {

// The HTML is a raw UTF-8 literal. It defines the anchor t1 at its very top, so topic 1 opens the
// help at its start.
const char* const kHelp = R"(
<a name="t1"></a><h2>Dromak – ewidencja przebiegu pojazdu</h2>
<p>Program prowadzi dla każdego pojazdu dwie ewidencje: <b>ewidencję przebiegu pojazdu</b>
(trasa, cel wyjazdu, liczba kilometrów, stawka za 1 km i wartość) oraz <b>ewidencję kosztów
eksploatacji</b> (dokument zakupu, rodzaj wydatku, kwota). Miesiąc po miesiącu ewidencje są
księgowane do zestawienia rocznego.</p>

<h3>Okno główne</h3>
<ul>
<li><b>Pasek pojazdu</b> u góry pokazuje bieżący pojazd; strzałkami przechodzi się do
poprzedniego lub następnego, dwukrotne kliknięcie otwiera opis pojazdu.</li>
<li><b>Przyciski miesięcy</b> wybierają miesiąc księgowania, którego wpisy widać w obu
tabelach; „Wszystkie” pokazuje wpisy całego roku. Miesiąc zaksięgowany ma przycisk zielony,
niezaksięgowany szary; wybrany miesiąc jest wyróżniony pogrubieniem (czerwony – niezaksięgowany,
różowy – zaksięgowany). Dla miesiąca zaksięgowanego pojawia się napis „ZAKSIĘGOWANY !!!”.</li>
<li><b>Lewa tabela</b> to ewidencja przebiegu, <b>prawa</b> – koszty eksploatacji. Kliknięcie
tytułu kolumny „L.p.” porządkuje wpisy według numeru, kolumny „Data” – według daty.
Prawy przycisk myszy nad tabelą otwiera menu (nowy, edycja, kopia, kasowanie, przenumerowanie),
dostępne tylko w pojedynczym, niezaksięgowanym miesiącu.</li>
<li>Pasek narzędzi zawiera najczęstsze polecenia: nowa trasa, edycja, kopia i kasowanie
trasy oraz kosztu, sumy i zmianę roku.</li>
</ul>

<h3>Słowniki</h3>
<p>W menu „Słowniki” są opisy pojazdów, stawki za 1 km przebiegu (według daty, osobno dla
pojemności do 900 cm3 i powyżej) oraz słowniki opisu trasy, celu wyjazdu i rodzaju wydatku,
z których można wybierać gotowe teksty przy wpisywaniu.</p>

<h3>Księgowanie</h3>
<p>„Księgowanie bieżące” przelicza zestawienie pojazdu bez zamykania miesiąca.
„Księgowanie miesięczne” zamyka pierwszy niezaksięgowany miesiąc: wyliczane są kilometry,
wartość przejazdów, koszty eksploatacji i koszty podlegające odliczeniu (mniejsza z wartości
przejazdów i kosztów, narastająco od początku roku), a miesiąc zostaje zablokowany przed
zmianami. „Odksięgowanie miesiąca” otwiera ponownie ostatni zaksięgowany miesiąc.
„Zestawienie zbiorcze” pokazuje dwanaście miesięcy pojazdu.</p>

<h3>Wydruki</h3>
<p>Menu „Wydruki” drukuje ewidencję przebiegu pojazdu i zestawienie kosztów za wybrany
miesiąc (numeracja stron biegnie od poprzedniego miesiąca), stronę tytułową, oświadczenie
i umowę. Marginesy wydruków ustawia się w „Parametry / Parametry wydruku”.</p>

<h3>Lata i dane</h3>
<p>Każdy rok ma własny katalog danych. „Otwarcie roku” zakłada nowy rok z pojazdami, stawkami
i słownikami poprzedniego, „Zmiana roku” przełącza program na inny rok.
„Archiwowanie / Odtwarzanie” kopiuje wszystkie dane do archiwum i z powrotem.</p>
)";

} // namespace

HelpWindow::HelpWindow(QWidget* parent)
    : QDialog(parent)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("Pomoc"));
    setWindowTitle(QStringLiteral("Pomoc"));
    m_browser->setObjectName(QStringLiteral("Tekst"));
    // fromUtf8 keeps the Polish letters intact; reading the literal as Latin-1 would garble every
    // multibyte character in it.
    m_browser->setHtml(QString::fromUtf8(kHelp));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    // Only the starting size in pixels is set; the vertical layout lets the browser follow any
    // size the user gives the window.
    resize(640, 560);
}

void HelpWindow::showTopic(int context)
{
    // The topic number becomes the anchor name: context 1 gives "t1", the anchor at the top of the
    // text.
    m_browser->scrollToAnchor(QStringLiteral("t%1").arg(context));
    // show rather than exec keeps the help non-modal. A second call while the window is open only
    // scrolls, raises and activates it.
    show();
    raise();
    activateWindow();
}

QString HelpWindow::text() const
{
    return m_browser->toPlainText();
}

} // namespace dromak::ui
