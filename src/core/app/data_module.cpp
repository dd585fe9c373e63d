#include "core/app/data_module.h"

#include "core/app/app_context.h"
#include "core/app/ports.h"
#include "core/app/utils.h"
#include "core/maintenance/archive.h"
#include "core/registers/entry_bounds.h"
#include "core/registers/rates.h"
#include "core/store/catalog.h"
#include "core/store/store_routines.h"
#include "core/store/year.h"

#include <QFileInfo>

namespace dromak {

namespace {

// A table of an older version without a field the program reads would fail every command
// that reads it: it stays closed, as a table that does not open, and the user is told which
// field it lacks (when a port is given). Returns what is missing, empty when nothing is.
QString closeIfIncomplete(Table& t, const QString& tableName, MessagePort* port)
{
    const QString missing = missingFieldsProblem(t, tableName);
    if (missing.isEmpty()) return missing;
    t.close();
    if (port) port->show(MessageKind::Error, missing + QStringLiteral("\nTabela nie została otwarta."));
    return missing;
}

} // namespace

TDANE::TDANE(AppContext& context)
    : TAUTO(SESJA, QStringLiteral("TAUTO"))
    , TTRASA(SESJA, QStringLiteral("TTRASA"))
    , TKOSZTY(SESJA, QStringLiteral("TKOSZTY"))
    , TSUMA(SESJA, QStringLiteral("TSUMA"))
    , NTRASA(SESJA, QStringLiteral("NTRASA"))
    , NKOSZTY(SESJA, QStringLiteral("NKOSZTY"))
    , TSTAWKA(SESJA, QStringLiteral("TSTAWKA"))
    , TOPISTRASA(SESJA, QStringLiteral("TOPISTRASA"))
    , TOPISCEL(SESJA, QStringLiteral("TOPISCEL"))
    , TOPISKOSZT(SESJA, QStringLiteral("TOPISKOSZT"))
    , TFIRMA(SESJA, QStringLiteral("TFIRMA"))
    , TPARA(SESJA, QStringLiteral("TPARA"))
    , m_context(context)
{
    const QString gauto = QStringLiteral("GAUTO");
    for (Table* t : {&TTRASA, &TKOSZTY, &TSUMA, &NTRASA, &NKOSZTY}) t->setMaster(&TAUTO, gauto, gauto);

    katalog::applyDisplay(TAUTO, katalog::AUTO());
    katalog::applyDisplay(TTRASA, katalog::TRASA());
    katalog::applyDisplay(NTRASA, katalog::TRASA());
    katalog::applyDisplay(TKOSZTY, katalog::KOSZTY());
    katalog::applyDisplay(NKOSZTY, katalog::KOSZTY());
    katalog::applyDisplay(TSUMA, katalog::SUMA());
    katalog::applyDisplay(TSTAWKA, katalog::STAWKA());

    // Registers are shown by posting month; the main window switches the filters on and off.
    for (Table* t : {&TTRASA, &NTRASA, &TKOSZTY, &NKOSZTY})
        t->setFilter([this](Table& r) { return monthFilter(r); });

    TAUTO.setAfterScroll([this](Table&) { TAUTOAfterScroll(); });

    TTRASA.setOnChange(QStringLiteral("DATA"), [this](Field) { TTRASADATAChange(); });
    TTRASA.setOnChange(QStringLiteral("LKM"), [this](Field) { TTRASALKMChange(); });
    TTRASA.setOnChange(QStringLiteral("STAWKA"), [this](Field) { TTRASALKMChange(); });
    TTRASA.setOnChange(QStringLiteral("OPIS1"), [this](Field) { TTRASAOPIS1Change(); });
    TKOSZTY.setOnChange(QStringLiteral("DATA"), [this](Field) { TKOSZTYDATAChange(); });
    for (Table* t : {&TTRASA, &TKOSZTY})
        t->setOnPostError([this](Table&, const StoreError& e) { return registerPostError(e); });
    // However an entry typed on screen gets written (its window, a month or vehicle chosen while
    // it is being edited), it is written only whole and sound. Batch work runs with the controls
    // off and keeps rules of its own: the import checks its lines itself and may update single
    // fields of entries, renumbering touches only the numbers.
    TTRASA.setPostCheck([](Table& t) { return t.controlsDisabled() ? QString() : entryProblem(t, true); });
    TKOSZTY.setPostCheck([](Table& t) { return t.controlsDisabled() ? QString() : entryProblem(t, false); });
    // The second cursors serve commands only; they read a vehicle's entries when one needs them.
    NTRASA.setLoadOnDemand(true);
    NKOSZTY.setLoadOnDemand(true);
}

TDANE::~TDANE()
{
    SESJA.close();
}

bool TDANE::monthFilter(Table& t) const
{
    return t.field(QStringLiteral("MC")).asString() == m_context.state.WybranyMiesiac;
}

void TDANE::openYearTable(Table& t, const QString& tableName, const QString& label)
{
    SessionState& s = m_context.state;
    t.close();
    t.setFileName(katalog::yearTablePath(s.KatalogDanych, s.BiezacyRok, tableName));
    try {
        t.open();
    } catch (const StoreError&) {
        if (!label.isEmpty()) BladOtwarcia(m_context.messages, label + t.fileName());
        return;
    }
    closeIfIncomplete(t, tableName, label.isEmpty() ? nullptr : &m_context.messages);
}

void TDANE::DataModuleCreate()
{
    SessionState& s = m_context.state;
    MessagePort& port = m_context.messages;

    s.RejestrTabel.clear();

    for (const QString& arg : std::as_const(s.arguments)) {
        if (arg.left(3).toLower() == u"dr=") {
            s.KatalogDanych = arg.mid(3);
            s.KatalogDanych.replace(u'_', u' ');
        }
    }

    // A restore cut while it swapped the files in is finished before any of them is read.
    (void)dokonczOdtwarzanie(s.KatalogDanych.isEmpty() ? s.workingDir : resolvePath(s, s.KatalogDanych));
    QString firmaProblem;
    bool firmaOpen = OtworzTabele(TFIRMA, s.KatalogDanych + QStringLiteral("FIRMA"),
                                  QStringLiteral("Brak danych o firmie"), s, port, &firmaProblem);
    if (firmaOpen) {
        firmaProblem = closeIfIncomplete(TFIRMA, QStringLiteral("FIRMA"), s.KatalogDanych.isEmpty() ? nullptr : &port);
        firmaOpen = firmaProblem.isEmpty();
    }
    // A company table that is there but cannot be read holds the data directory: looking for
    // the years in the program's own directory instead would only name the wrong place.
    const bool dataDirUnknown = !firmaOpen && s.KatalogDanych.isEmpty() && QFileInfo::exists(TFIRMA.fileName());
    if (dataDirUnknown) {
        port.show(MessageKind::Error,
                  QStringLiteral("Nie można odczytać tabeli firmy %1:\n%2\n"
                                 "W niej zapisany jest katalog danych, więc tabele roku nie zostały otwarte.")
                      .arg(TFIRMA.fileName(), firmaProblem));
    }
    if (firmaOpen && s.KatalogDanych.isEmpty()) {
        s.KatalogDanych = TFIRMA.field(QStringLiteral("DR")).asString();
        (void)dokonczOdtwarzanie(resolvePath(s, s.KatalogDanych));
    }

    QString paraProblem;
    const bool paraOpen = OtworzTabele(TPARA, QStringLiteral("WEX"), QString(), s, port, &paraProblem);
    // A missing parameter table ends the start quietly; one that is there but does not open
    // is told with its reason.
    if (!paraOpen && QFileInfo::exists(TPARA.fileName()))
        port.show(MessageKind::Error,
                  QStringLiteral("Nie można otworzyć tabeli parametrów %1:\n%2").arg(TPARA.fileName(), paraProblem));
    if (!firmaOpen && !paraOpen) {
        port.show(MessageKind::Error,
                  QStringLiteral("Błąd sterownika BDE.\n"
                                 "Sterownik bazy danych można pobrać ze strony pobierania producenta programu.\n"
                                 "W razie kłopotów prosimy o kontakt z dostawcą programu."));
        s.PrzerwijStart = true;
        return;
    }
    if (!paraOpen) {
        s.PrzerwijStart = true;
        return;
    }

    s.SkrotFirmy = firmaOpen ? TFIRMA.field(QStringLiteral("SKROT")).asString() : QString();

    UzupelnijPara(TPARA, s, port);
    if (dataDirUnknown) {
        s.PierwszeUruchomienie = false;
        return;
    }
    UstalRok(TFIRMA, s, port);

    openYearTable(TAUTO, QStringLiteral("AUTO"), QStringLiteral("Pojazdy : "));
    openYearTable(TTRASA, QStringLiteral("TRASA"), QStringLiteral("Trasa : "));
    NTRASA.close();
    if (TTRASA.isOpen()) openYearTable(NTRASA, QStringLiteral("TRASA"), QString());
    openYearTable(TKOSZTY, QStringLiteral("KOSZTY"), QStringLiteral("Koszty : "));
    NKOSZTY.close();
    if (TKOSZTY.isOpen()) openYearTable(NKOSZTY, QStringLiteral("KOSZTY"), QString());
    openYearTable(TSUMA, QStringLiteral("SUMA"), QStringLiteral("Sumy : "));
    ObliczMiesiace();
    openYearTable(TSTAWKA, QStringLiteral("STAWKA"), QStringLiteral("Stawki : "));
    openYearTable(TOPISTRASA, QStringLiteral("OPISTRASA"), QStringLiteral("Słownik opisu trasy : "));
    openYearTable(TOPISCEL, QStringLiteral("OPISCEL"), QStringLiteral("Słownik opisu celu wyjazdu : "));
    openYearTable(TOPISKOSZT, QStringLiteral("OPISKOSZT"), QStringLiteral("Słownik opisu wydatku : "));

    s.PierwszeUruchomienie = false;
}

void TDANE::ObliczMiesiace()
{
    SessionState& s = m_context.state;
    s.OstatniZaksiegowany = 0;
    if (!TSUMA.isOpen()) return;
    const Value gauto = TAUTO.isOpen() ? TAUTO.field(QStringLiteral("GAUTO")).value() : Value{};
    for (int m = 1; m <= 12; ++m) {
        const QString mc = FormatujMaske(QStringLiteral("99"), m);
        const bool posted = !isNull(gauto) && TSUMA.findKey({gauto, mc}) &&
                            TSUMA.field(QStringLiteral("OZN")).asString() == u"*";
        s.KolorMiesiaca[size_t(m)] = posted ? MonthColour::MoneyGreen : MonthColour::BtnShadow;
        if (posted) s.OstatniZaksiegowany = m;
    }
}

void TDANE::TTRASADATAChange()
{
    const QString data = TTRASA.field(QStringLiteral("DATA")).asString();
    TTRASA.field(QStringLiteral("MC")).setAsString(data.mid(5, 2));
    const qint64 poj = TAUTO.isOpen() ? TAUTO.field(QStringLiteral("POJ")).asInt() : 0;
    TTRASA.field(QStringLiteral("STAWKA")).setDouble(stawkaNaDzien(TSTAWKA, data, poj));
}

void TDANE::TTRASALKMChange()
{
    const double km = TTRASA.field(QStringLiteral("LKM")).asDouble();
    const double rate = TTRASA.field(QStringLiteral("STAWKA")).asDouble();
    // Kilometres or a rate out of bounds are named as they were typed, not as the value that
    // their product would have made.
    for (const auto& [name, number] : {std::pair{QStringLiteral("LKM"), km}, std::pair{QStringLiteral("STAWKA"), rate}})
        if (const QString bounds = checkEntryBounds(name, number); !bounds.isEmpty())
            throw StoreError(engine_code::InvalidValue, bounds);
    TTRASA.field(QStringLiteral("WARTOSC")).setDouble(Zaokraglij2(km * rate));
}

void TDANE::TTRASAOPIS1Change()
{
    if (!TOPISTRASA.isOpen()) return;
    const QString route = TTRASA.field(QStringLiteral("OPIS1")).asString();
    if (route.isEmpty() || !TOPISTRASA.locate(QStringLiteral("OPIS"), route, true)) return;
    TTRASA.field(QStringLiteral("CEL1")).setAsString(TOPISTRASA.field(QStringLiteral("CEL")).asString());
    TTRASA.field(QStringLiteral("LKM")).setValue(TOPISTRASA.field(QStringLiteral("LKM")).value());
}

void TDANE::TKOSZTYDATAChange()
{
    const QString data = TKOSZTY.field(QStringLiteral("DATA")).asString();
    TKOSZTY.field(QStringLiteral("MC")).setAsString(data.mid(5, 2));
}

PostErrorAction TDANE::registerPostError(const StoreError& error)
{
    if (!error.hasCode(engine_code::KeyViolation)) return PostErrorAction::Fail;
    m_context.messages.beep();
    m_context.messages.show(MessageKind::Error,
                            QStringLiteral("Wpis o danym numerze już istnieje, wprowadź inny numer wpisu."));
    return PostErrorAction::Abandon;
}

void TDANE::TAUTOAfterScroll()
{
    ObliczMiesiace();
    if (FormCreateHook) FormCreateHook();
}

} // namespace dromak
