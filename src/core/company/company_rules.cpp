/*
 * Supplies the fixed lists behind the company window, namely the seat address field names and the
 * provinces, and the rule run when a seat address field is left. Both lists are built on the first
 * call and returned by reference. uzupelnijAdres needs an open table, puts the record into editing
 * before any write, and then copies the seat value only into fields still empty.
 */
#include "core/company/company_rules.h"

#include "core/store/store_routines.h"
#include "core/store/table.h"

namespace dromak {

const QStringList& polaAdresuSiedziby()
{
    // Built once on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QStringList pola{
        QStringLiteral("ULICA"),       QStringLiteral("NUMER"),  QStringLiteral("LOKAL"),
        QStringLiteral("KOD"),         QStringLiteral("POCZTA"), QStringLiteral("KRAJ"),
        QStringLiteral("WOJEWODZTWO"), QStringLiteral("POWIAT"), QStringLiteral("GMINA"),
        QStringLiteral("MIEJSCOWOSC"),
    };
    return pola;
}

const QStringList& listaWojewodztw()
{
    static const QStringList lista{
        QStringLiteral("DOLNOŚLĄSKIE"),   QStringLiteral("KUJAWSKO - POMORSKIE"),
        QStringLiteral("LUBELSKIE"),      QStringLiteral("LUBUSKIE"),
        QStringLiteral("ŁÓDZKIE"),        QStringLiteral("MAŁOPOLSKIE"),
        QStringLiteral("MAZOWIECKIE"),    QStringLiteral("OPOLSKIE"),
        QStringLiteral("PODKARPACKIE"),   QStringLiteral("PODLASKIE"),
        QStringLiteral("POMORSKIE"),      QStringLiteral("ŚLĄSKIE"),
        QStringLiteral("ŚWIĘTOKRZYSKIE"), QStringLiteral("WARMIŃSKO - MAZURSKIE"),
        QStringLiteral("WIELKOPOLSKIE"),  QStringLiteral("ZACHODNIPOMORSKIE"),
    };
    return lista;
}

namespace {

// Only an empty field takes the value, so anything the user already typed is kept.
void jesliPuste(Table& firma, const QString& pole, const QString& wartosc)
{
    Field f = firma.field(pole);
    if (f.asString().isEmpty()) f.setAsString(wartosc);
}

} // namespace

void uzupelnijAdres(Table& firma, const QString& poleSiedziby)
{
    // A closed table is left alone: nothing is written and no editing is started.
    if (!firma.isOpen()) return;
    // Even a mere pass through the control leaves the record in editing; the close saves it.
    WymusEdycje(firma);
    const QString wartosc = firma.field(poleSiedziby).asString();
    // For example, leaving KOD copies its value into ZKOD only if ZKOD is still empty.
    jesliPuste(firma, QStringLiteral("Z") + poleSiedziby, wartosc);
    // Only the post office spreads further. Leaving POCZTA holding "Kraków" fills empty POWIAT,
    // GMINA and MIEJSCOWOSC of both addresses with "Kraków". ZPOCZTA was already handled just
    // above.
    if (poleSiedziby != QStringLiteral("POCZTA")) return;
    for (const char* pole : {"POWIAT", "GMINA", "MIEJSCOWOSC", "ZPOWIAT", "ZGMINA", "ZMIEJSCOWOSC"})
        jesliPuste(firma, QString::fromLatin1(pole), wartosc);
}

} // namespace dromak
