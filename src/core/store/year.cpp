/*
 * Settles the session's current year. It collects the data directory's subdirectories whose names
 * start with 1 or 2. On first start it moves the year back by one when today falls before the
 * company's accounting-period start. A "rok" argument overrides that, and a year with no directory
 * falls back to the newest listed one with a warning. From 16 December it reminds the user when
 * next year's directory is missing.
 */
#include "core/store/year.h"

#include "core/app/locale.h"
#include "core/app/ports.h"
#include "core/app/session.h"
#include "core/app/utils.h"
#include "core/store/table.h"

#include <QDir>

#include <algorithm>
#include <optional>

namespace dromak {

namespace {

// The period start as mm.dd, or nothing for a calendar year or a text that is no date.
std::optional<QString> periodStart(Table& firma)
{
    if (!firma.isOpen() || !firma.hasField(QStringLiteral("OBRDATA"))) return std::nullopt;
    const QString obr = firma.field(QStringLiteral("OBRDATA")).asString();
    const AppLocale& loc = AppLocale::instance();
    // The month comes from the first two characters and the day from characters four and five,
    // rebuilt with the mask so they compare as text with today's mm.dd; for example, a start of
    // 07.01 and today's 03.10 turn year 2024 into 2023.
    const auto month = loc.parseInt(obr.mid(0, 2));
    const auto day = loc.parseInt(obr.mid(3, 2));
    if (!month || !day) return std::nullopt;
    const QString p = FormatujMaske(QStringLiteral("99"), double(*month)) + u'.' +
                      FormatujMaske(QStringLiteral("99"), double(*day));
    if (p == u"01.01") return std::nullopt;
    return p;
}

} // namespace

void UstalRok(Table& firma, SessionState& s, MessagePort& port)
{
    s.ListaLat.clear();
    if (s.KatalogDanych.isEmpty()) s.KatalogDanych = s.programDir;

    const QDir dir(s.KatalogDanych);
    if (dir.exists()) {
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (name.startsWith(u'1') || name.startsWith(u'2')) s.ListaLat << name;
        }
        // Sorted as text, so last() is the highest year among names of equal length.
        std::sort(s.ListaLat.begin(), s.ListaLat.end());
    }

    const auto p = periodStart(firma);
    if (s.PierwszeUruchomienie && p && s.Dzisiaj.mid(5, 5) < *p)
        s.BiezacyRok = QString::number(s.BiezacyRok.toInt() - 1);

    if (s.arguments.size() >= 2 && s.arguments[0].toLower() == u"rok") s.BiezacyRok = s.arguments[1];

    if (!s.ListaLat.isEmpty() && !s.ListaLat.contains(s.BiezacyRok)) {
        port.show(MessageKind::Warning, QStringLiteral("Brak otwartego roku : ") + s.BiezacyRok + u'\n' +
                                            QStringLiteral("Rok zostanie zmieniony na : ") + s.ListaLat.last());
        s.BiezacyRok = s.ListaLat.last();
    }

    // This is a text comparison, so dates from 12.16 onward pass; the next year is counted from
    // today's date, not from the chosen year.
    if (s.Dzisiaj.mid(5, 5) > u"12.15" && !s.ListaLat.isEmpty()) {
        const QString n = QString::number(s.Dzisiaj.left(4).toInt() + 1);
        if (!s.ListaLat.contains(n))
            port.show(MessageKind::Warning, QStringLiteral("Proszę otworzyć nowy rok ") + n + u'\n' +
                                                QStringLiteral("w celu poprawnego działania programu w nowym roku."));
    }
}

} // namespace dromak
