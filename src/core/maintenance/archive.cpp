#include "core/maintenance/archive.h"

#include "core/maintenance/output_target.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/ports.h"
#include "core/store/file_copy.h"
#include "core/store/store_routines.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace dromak {

namespace {

QString withSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    return dir;
}

bool inside(const QString& path, const QString& dir)
{
    return path == dir || path.startsWith(dir + u'/');
}

// Directories of a scanned directory, skipping names that begin with "." and links: a link
// would take the copy out of the data (a year linked to "/" would bring back the whole disk).
QStringList subdirectories(const QString& dir, QList<std::pair<QString, QString>>& refused)
{
    QStringList out;
    for (const QFileInfo& e :
         QDir(dir).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (e.fileName().startsWith(u'.')) continue;
        if (e.isSymLink()) {
            refused.append({e.absoluteFilePath(), QStringLiteral("jest dowiązaniem symbolicznym")});
            continue;
        }
        out << e.fileName();
    }
    return out;
}

// Table files of one directory; links count as files here so that they are refused by name.
QStringList tableFiles(const QString& dir)
{
    QStringList out;
    for (const QFileInfo& e :
         QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        if (plikTabeli(e.fileName())) out << e.fileName();
    return out;
}

// Why a source file may not be copied, empty when it may: a data file must be a sound table of
// ours, any other table file at least a plain file.
QString sourceProblem(const QString& path)
{
    if (path.endsWith(QStringLiteral(".DB"))) return tableFileProblem(path);
    const QFileInfo info(path);
    if (info.isSymLink()) return QStringLiteral("jest dowiązaniem symbolicznym");
    if (!info.isFile()) return QStringLiteral("nie jest zwykłym plikiem");
    return {};
}

// The files of one group that belong together (the top of the tree with "BAZA", or one year):
// copied all or none, so that no year ends up with tables of different dates.
struct Group {
    QString name;
    QList<std::pair<QString, QString>> files;   // source, target
    QList<std::pair<QString, QString>> refused; // path, why
};

std::pair<QString, QString> linkRefused(const QString& path)
{
    return {path, QStringLiteral("jest dowiązaniem symbolicznym")};
}

void addTables(Group& g, const QString& from, const QString& to)
{
    for (const QString& f : tableFiles(from)) {
        const QString why = sourceProblem(from + f);
        if (why.isEmpty())
            g.files.append({from + f, to + f});
        else
            g.refused.append({from + f, why});
    }
}

// The three levels of the layout: the directory itself, one below "BAZA", one below each year.
// For a restore only the years whose directories exist in the data directory count.
QList<Group> plan(const QString& from, const QString& to, const QStringList& years, bool restoring)
{
    QList<Group> groups;
    Group top{QStringLiteral("pliki katalogu głównego i BAZA"), {}, {}};
    addTables(top, from, to);
    const QString baza = from + QStringLiteral("BAZA/");
    const QFileInfo bazaInfo(from + QStringLiteral("BAZA"));
    if (bazaInfo.isSymLink())
        top.refused << linkRefused(bazaInfo.absoluteFilePath());
    else if (bazaInfo.isDir())
        for (const QString& sub : subdirectories(baza, top.refused))
            addTables(top, baza + sub + u'/', to + QStringLiteral("BAZA/") + sub + u'/');
    groups << top;
    for (const QString& year : years) {
        Group g{QStringLiteral("rok ") + year, {}, {}};
        const QFileInfo info(from + year);
        if (info.isSymLink())
            g.refused << linkRefused(info.absoluteFilePath());
        else if (info.isDir() && !(restoring && !QFileInfo(to + year).isDir()))
            for (const QString& sub : subdirectories(from + year + u'/', g.refused))
                addTables(g, from + year + u'/' + sub + u'/', to + year + u'/' + sub + u'/');
        groups << g;
    }
    return groups;
}

QString refusal(TDANE& dane, const QString& katalog)
{
    const SessionState& s = dane.context().state;
    const QString why = odmowaLokalizacji(s.KatalogDanych, katalog, s.workingDir);
    if (!why.isEmpty()) dane.context().messages.show(MessageKind::Error, why);
    return why;
}

// The marker of an unfinished swap lies in the directory whose files are replaced.
QString markerIn(const QString& dir)
{
    return dir + QStringLiteral(".dromak-zamiana");
}

// Stages the files of the groups that can go whole and swaps them in together. A group with a
// refused file stays as it is; the refused files are listed in *pominiete and explained in
// *notes. False with the reason when the set could not be written: then nothing was replaced,
// unless *swapping says the swap had begun (the next run finishes it).
bool replaceTogether(const QList<Group>& groups, const QString& targetRoot, QStringList& pominiete,
                     QStringList& notes, ProgressPort& progress, QString* error, bool* swapping)
{
    *swapping = false;
    QStringList targets;
    for (const Group& g : groups) {
        if (!g.refused.isEmpty()) {
            for (const auto& [path, why] : g.refused) {
                pominiete << path;
                notes << path + u' ' + why;
            }
            notes
                << QStringLiteral("(%1 pozostaje bez zmian, by nie mieszać tabel z różnych dat)").arg(g.name);
            continue;
        }
        for (const auto& f : g.files)
            targets << f.second;
    }
    FileSetSwap swap(markerIn(targetRoot));
    if (!swap.begin(targets, error)) return false;
    for (const Group& g : groups) {
        if (g.refused.isEmpty())
            for (const auto& [from, to] : g.files)
                if (!swap.stage(from, to, error)) {
                    swap.rollback();
                    return false;
                }
        progress.Postep();
    }
    if (swap.commit(error)) return true;
    // A marker left behind means part of the new set is in: the next run puts in the rest.
    *swapping = QFileInfo::exists(markerIn(targetRoot));
    return false;
}

void reportRefused(TDANE& dane, const QString& head, const QStringList& notes)
{
    if (notes.isEmpty()) return;
    dane.context().messages.show(MessageKind::Warning, head + u'\n' + notes.join(u'\n'));
}

// The data directory an archived company table points at, empty when it says none.
QString archivedDataDirectory(const QString& firmaFile)
{
    StoreSession session;
    Table firma(session, QStringLiteral("FIRMA"));
    firma.setFileName(firmaFile);
    try {
        firma.open();
        firma.first();
        const QString dr = firma.eof() ? QString() : firma.field(QStringLiteral("DR")).asString().trimmed();
        firma.close();
        return dr;
    } catch (const StoreError&) {
        return {};
    }
}

} // namespace

bool plikTabeli(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) return false;
    const QString ext = fileName.mid(dot + 1);
    if (ext.size() != 2 && ext.size() != 3) return false;
    const QString head = ext.left(2);
    return head == u"DB" || head == u"MB" || head == u"PX" || head == u"XG" || head == u"YG";
}

QString odmowaLokalizacji(const QString& katalogDanych, const QString& katalog, const QString& katalogRoboczy)
{
    if (katalog.trimmed().isEmpty()) return QStringLiteral("Nie podano katalogu archiwum.");
    const QString data = rozwiazanaSciezka(katalogDanych.isEmpty() ? QStringLiteral(".") : katalogDanych);
    const QString dir = rozwiazanaSciezka(katalog);
    if (dir == data) return QStringLiteral("Katalog archiwum nie może być katalogiem danych:\n") + dir;
    // Year directories and "BAZA" are copied themselves: an archive inside them would copy into
    // what it copies from, and a new directory named like a year would be taken for one.
    if (inside(dir, data)) {
        const QString first = dir.mid(data.size() + 1).section(u'/', 0, 0);
        if (first.startsWith(u'1') || first.startsWith(u'2') || first == u"BAZA")
            return QStringLiteral("Katalog archiwum nie może leżeć w katalogu roku ani w katalogu BAZA:\n") +
                   dir;
    }
    for (const QFileInfo& e : QDir(data).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString name = e.fileName();
        if (name.startsWith(u'1') || name.startsWith(u'2') || name == u"BAZA")
            if (inside(dir, rozwiazanaSciezka(e.absoluteFilePath())))
                return QStringLiteral(
                           "Katalog archiwum nie może leżeć w katalogu roku ani w katalogu BAZA:\n") +
                       dir;
    }
    if (inside(data, dir))
        return QStringLiteral("Katalog danych nie może leżeć w katalogu archiwum:\n") + dir;
    // The company and parameter tables of the working directory would be overwritten.
    if (!katalogRoboczy.isEmpty() && dir == rozwiazanaSciezka(katalogRoboczy))
        return QStringLiteral("Katalog archiwum nie może być katalogiem roboczym programu:\n") + dir;
    return {};
}

bool dokonczOdtwarzanie(const QString& katalogDanych)
{
    return FileSetSwap::recover(
        markerIn(withSlash(katalogDanych.isEmpty() ? QStringLiteral(".") : katalogDanych)));
}

WynikArchiwum Archiwizuj(TDANE& dane, QString katalog)
{
    WynikArchiwum result;
    AppContext& ctx = dane.context();
    katalog = withSlash(katalog);
    if (!refusal(dane, katalog).isEmpty()) return result;
    const QStringList years = ctx.state.ListaLat;
    ctx.progress.Start(QStringLiteral("Archiwowanie"), int(years.size()) + 2);
    ctx.progress.Postep();
    QDir().mkpath(katalog);
    // The previous archive stays whole until the new one is complete: a cut during the copy
    // leaves it untouched, a cut during the swap is finished here.
    (void)FileSetSwap::recover(markerIn(katalog));
    const QList<Group> groups = plan(withSlash(ctx.state.KatalogDanych), katalog, years, false);
    QStringList notes;
    QString error;
    bool swapping = false;
    if (!replaceTogether(groups, katalog, result.pominiete, notes, ctx.progress, &error, &swapping)) {
        ctx.progress.Stop();
        ctx.messages.show(
            MessageKind::Error,
            (swapping ? QStringLiteral("Archiwum nie zostało dokończone; zrobi to następne archiwowanie.\n")
                      : QStringLiteral("Archiwum nie zostało zapisane; poprzednia kopia pozostaje bez "
                                       "zmian.\n")) +
                error);
        return result;
    }
    // An archive that had to leave something out is no reason to stop the reminder.
    if (dane.TFIRMA.isOpen() && result.pominiete.isEmpty()) {
        try {
            WymusEdycje(dane.TFIRMA);
            dane.TFIRMA.field(QStringLiteral("ARCHDATA")).setAsString(ctx.state.Dzisiaj);
        } catch (const StoreError&) {
        }
        ZapiszRekord(dane.TFIRMA, ctx.messages);
    }
    ctx.progress.Stop();
    reportRefused(dane, QStringLiteral("Nie zarchiwizowano (w archiwum zostaje poprzednia kopia):"), notes);
    result.wykonano = true;
    return result;
}

WynikArchiwum Odtwarzaj(TDANE& dane, QString katalog)
{
    WynikArchiwum result;
    AppContext& ctx = dane.context();
    katalog = withSlash(katalog);
    if (!refusal(dane, katalog).isEmpty()) return result;
    const Answer a =
        ctx.messages.ask(Message{MessageKind::Warning,
                                 QStringLiteral("Uwaga odtworzenie spowoduje utratę wszystkich zapisów od "
                                                "daty ostatniego archiwowania.\nCzy odtwarzać zbiory ?"),
                                 {},
                                 Answer::Yes | Answer::No,
                                 0});
    if (a != Answer::Yes) return result;
    // An archive cut in its swap is finished first, so that it is read whole.
    (void)FileSetSwap::recover(markerIn(katalog));
    const QString data = withSlash(ctx.state.KatalogDanych);
    const QStringList years = ctx.state.ListaLat;
    QList<Group> groups = plan(katalog, data, years, true);
    QStringList notes;

    // The company table names the data directory: one archived elsewhere would move the program
    // to that directory at its next start.
    QList<std::pair<QString, QString>>& top = groups.first().files;
    for (qsizetype i = 0; i < top.size(); ++i) {
        if (top[i].second != data + QStringLiteral("FIRMA.DB")) continue;
        const QString dr = archivedDataDirectory(top[i].first);
        if (dr.isEmpty() || rozwiazanaSciezka(dr) == rozwiazanaSciezka(data)) break;
        const Answer switchDir = ctx.messages.ask(
            Message{MessageKind::Warning,
                    QStringLiteral("Tabela firmy w archiwum wskazuje inny katalog danych:\n%1\n"
                                   "Po odtworzeniu program będzie pracował na tamtym katalogu zamiast\n%2\n"
                                   "Czy odtworzyć tabelę firmy i zmienić katalog danych ?")
                        .arg(dr, data),
                    {},
                    Answer::Yes | Answer::No,
                    0,
                    Answer::No});
        if (switchDir != Answer::Yes) {
            notes << top[i].first + QStringLiteral(" nie został odtworzony (katalog danych bez zmian)");
            top.removeAt(i);
        }
        break;
    }

    dane.SESJA.close();
    ctx.progress.Start(QStringLiteral("Odtwarzanie zbiorów"), int(years.size()) + 2);
    ctx.progress.Postep();
    (void)FileSetSwap::recover(markerIn(data));
    QString error;
    bool swapping = false;
    const bool done = replaceTogether(groups, data, result.pominiete, notes, ctx.progress, &error, &swapping);
    ctx.progress.Stop();
    dane.SESJA.reopen();
    dane.DataModuleCreate();
    if (!done) {
        ctx.messages.show(
            MessageKind::Error,
            (swapping ? QStringLiteral("Odtwarzanie nie zostało dokończone; program dokończy je przy "
                                       "następnym uruchomieniu.\n")
                      : QStringLiteral("Odtwarzanie nie zostało wykonane; pliki w katalogu danych "
                                       "pozostały bez zmian.\n")) +
                error);
        return result;
    }
    reportRefused(dane, QStringLiteral("Nie odtworzono (pliki w katalogu danych pozostały bez zmian):"),
                  notes);
    result.wykonano = true;
    return result;
}

int dniOdArchiwum(const QString& dzisiaj, const QString& archdata)
{
    auto date = [](const QString& t) {
        bool y = false, m = false, d = false;
        const QDate out(t.mid(0, 4).toInt(&y), t.mid(5, 2).toInt(&m), t.mid(8, 2).toInt(&d));
        return (y && m && d) ? out : QDate();
    };
    const QDate today = date(dzisiaj);
    const QDate last = date(archdata);
    if (!today.isValid() || !last.isValid()) return 0;
    return int(last.daysTo(today));
}

bool SPRAWDZ(TDANE& dane)
{
    Table& firma = dane.TFIRMA;
    AppContext& ctx = dane.context();
    if (!firma.isOpen()) return false;
    try {
        if (firma.field(QStringLiteral("ARCHDNI")).isNull()) {
            WymusEdycje(firma);
            firma.field(QStringLiteral("ARCHDNI")).setInt(3);
            ZapiszRekord(firma, ctx.messages);
        }
        if (firma.field(QStringLiteral("ARCHDATA")).asString().size() != 10) {
            WymusEdycje(firma);
            firma.field(QStringLiteral("ARCHDATA")).setAsString(ctx.state.Dzisiaj);
            ZapiszRekord(firma, ctx.messages);
        }
    } catch (const StoreError&) {
        return false;
    }
    const int days = dniOdArchiwum(ctx.state.Dzisiaj, firma.field(QStringLiteral("ARCHDATA")).asString());
    const qint64 period = firma.field(QStringLiteral("ARCHDNI")).asInt();
    if (period <= 0 || days < period) return false;
    return ctx.messages.ask(Message{
               MessageKind::Warning,
               QStringLiteral("Minęły ") + QString::number(days) +
                   QStringLiteral(" od ostatniej aktualizacji ARCHIWUM.\nCzy chcesz zarchiwować dane ?"),
               {},
               Answer::Yes | Answer::No,
               0}) == Answer::Yes;
}

} // namespace dromak
