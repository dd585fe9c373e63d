#pragma once

#include <QString>
#include <QStringList>

namespace dromak {

class TDANE;

// Whether a file is a table file the archive keeps: an extension of two or three characters
// beginning, exactly as written, with DB, MB, PX, XG or YG.
[[nodiscard]] bool plikTabeli(const QString& fileName);

// Why a directory cannot hold the archive or be restored from, empty when it can: it must be
// neither the data directory nor anything inside a year directory or "BAZA", however the path
// is written (links, "..", a trailing separator), nor a directory there named like a year, nor
// the working directory whose own tables it would overwrite.
[[nodiscard]] QString odmowaLokalizacji(const QString& katalogDanych, const QString& katalog,
                                        const QString& katalogRoboczy = {});

// Finishes a restore whose swap was cut (all new files in) or throws away one cut while it was
// still copying (all old files stay). Run before the tables of the data directory are opened.
bool dokonczOdtwarzanie(const QString& katalogDanych);

// The archive of all years: the table files of the data directory, of the subdirectories of
// "BAZA" and of the subdirectories of each year directory, copied into the same layout under
// the archive directory. Every source is checked first; a damaged or foreign table, or a link,
// is refused and its whole group (the top with "BAZA", or one year) keeps its previous archive
// copy. The new files replace the old ones together. Refused files are listed in *pominiete.
struct WynikArchiwum {
    bool wykonano = false;
    QStringList pominiete;
};
WynikArchiwum Archiwizuj(TDANE& dane, QString katalog);
// Brings the archived table files back over the live ones (years whose directories exist) and
// reopens everything, checked and grouped as above: the live files are replaced together or not
// at all. A company table that names another data directory is restored only when the user
// says so.
WynikArchiwum Odtwarzaj(TDANE& dane, QString katalog);

// Days from the last archiving to today, 0 when either date is no date.
[[nodiscard]] int dniOdArchiwum(const QString& dzisiaj, const QString& archdata);
// The reminder when the program closes: true when the user wants to archive now.
[[nodiscard]] bool SPRAWDZ(TDANE& dane);

} // namespace dromak
