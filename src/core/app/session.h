#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace dromak {

// Colour of a month button, which doubles as the month's posted flag.
enum class MonthColour { BtnShadow, MoneyGreen };

// The values every window and routine reads under these names. One instance per application
// context; only the routines named beside each value write it.
struct SessionState {
    QString KatalogDanych;         // data directory, ends with "/" unless the user gave it without
    QString BiezacyRok;            // current accounting year, also the year directory's name
    QStringList ListaLat;          // year directories of KatalogDanych, ascending
    QString Dzisiaj;               // today as yyyy.mm.dd, taken once at start-up
    QString WybranyMiesiac;        // "01".."12", or "13" for all months
    int OstatniZaksiegowany = 0;   // last posted month of the current vehicle, 0..12
    std::array<MonthColour, 14> KolorMiesiaca{}; // entries 1..13 used
    QString SkrotFirmy;            // company short name
    QString TytulAplikacji = QStringLiteral("Dromak 2019"); // the application title
    QStringList RejestrTabel;      // paths (without extension) registered for the index repair
    bool PrzerwijStart = false;    // start-up must stop
    bool PierwszeUruchomienie = true;

    QStringList arguments;         // command-line arguments after the program name
    QString programDir;            // directory of the executable, with a trailing "/"
    QString workingDir;            // directory relative paths are taken from, with a trailing "/"

    [[nodiscard]] bool posted(int month) const
    {
        return month >= 1 && month <= 12 && KolorMiesiaca[size_t(month)] == MonthColour::MoneyGreen;
    }
};

} // namespace dromak
