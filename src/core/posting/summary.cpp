/*
 * Describes and prints the vehicle's twelve-row monthly summary through the text print engine. The
 * columns pair a monthly and a cumulative value under each shared group heading.
 */
#include "core/posting/summary.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/print/text_print.h"

namespace dromak::zestawienie {

QList<PrintedColumn> kolumny()
{
    const QString km = QStringLiteral("Ilość przejechanych kilometrów");
    const QString ew = QStringLiteral("Koszty według ewidencji przebiegu pojazdu");
    const QString ke = QStringLiteral("Ewidencja kosztów eksploatacji");
    const QString up = QStringLiteral("Koszty uzyskania przychodu");
    const QString m = QStringLiteral("miesięcznie");
    const QString n = QStringLiteral("narastająco");
    const Qt::Alignment r = Qt::AlignRight;
    // Each entry gives the field, the column heading, the group heading spanning its pair, the
    // width and the alignment.
    return {{QStringLiteral("MCTEXT"), QStringLiteral("Miesiąc"), {}, 100, Qt::AlignLeft},
            {QStringLiteral("PKM"), m, km, 83, r},
            {QStringLiteral("PKMN"), n, km, 77, r},
            {QStringLiteral("PW"), m, ew, 82, r},
            {QStringLiteral("PWN"), n, ew, 81, r},
            {QStringLiteral("KE"), m, ke, 80, r},
            {QStringLiteral("KEN"), n, ke, 86, r},
            {QStringLiteral("UP"), m, up, 90, r},
            {QStringLiteral("UPN"), n, up, 89, r}};
}

QString tytul(TDANE& dane)
{
    QString pnr, naz1;
    // With no vehicle open or loaded, the title keeps only its fixed text followed by a space.
    if (dane.TAUTO.isOpen() && !dane.TAUTO.isEmpty()) {
        pnr = dane.TAUTO.field(QStringLiteral("PNR")).asString();
        naz1 = dane.TAUTO.field(QStringLiteral("NAZ1")).asString();
    }
    return QStringLiteral("Zestawienie z Ewidencji Pojazdu :") + pnr + u' ' + naz1;
}

void drukuj(TDANE& dane, PrintedGrid grid)
{
    // The grid is taken by value, so filling in the summary table here leaves the caller's grid
    // unchanged.
    if (!grid.table) grid.table = &dane.TSUMA;
    dane.context().DRUK().DrukujTabeleX(grid, tytul(dane), QString(), 0);
}

} // namespace dromak::zestawienie
