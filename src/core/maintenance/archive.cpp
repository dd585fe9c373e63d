#include "core/maintenance/archive.h"

#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/ports.h"
#include "core/store/file_copy.h"
#include "core/store/store_routines.h"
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

// The path as the file system resolves it, also when its last parts do not exist yet.
QString resolved(const QString& path)
{
    QString rest;
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        if (slash <= 0) break;
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

bool inside(const QString& path, const QString& dir)
{
    return path == dir || path.startsWith(dir + u'/');
}

// Every directory of a scanned directory, skipping names that begin with ".".
QStringList subdirectories(const QString& dir)
{
    QStringList out;
    for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted))
        if (!e.fileName().startsWith(u'.')) out << e.fileName();
    return out;
}

QStringList tableFiles(const QString& dir)
{
    QStringList out;
    for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        if (plikTabeli(e.fileName())) out << e.fileName();
    return out;
}

// Copies the table files of one directory, noting what could not be copied.
void copyTables(const QString& from, const QString& to, QStringList& skipped, bool restoring)
{
    QDir().mkpath(to);
    for (const QString& f : tableFiles(from)) {
        // A live table with a journal beside it has an interrupted write SQLite still has to
        // undo; replacing it now would have that undone into the archived copy.
        if (restoring && QFileInfo::exists(to + f + QStringLiteral("-journal"))) {
            skipped << to + f;
            continue;
        }
        if (!copyFileSafely(from + f, to + f)) skipped << from + f;
    }
}

// The three levels of the layout: the directory itself, one below "BAZA", one below each year.
void copyTree(const QString& from, const QString& to, const QStringList& years, QStringList& skipped, bool restoring,
              ProgressPort& progress)
{
    copyTables(from, to, skipped, restoring);
    progress.Postep();
    const QString baza = from + QStringLiteral("BAZA/");
    if (QFileInfo(baza).isDir())
        for (const QString& sub : subdirectories(baza))
            copyTables(baza + sub + u'/', to + QStringLiteral("BAZA/") + sub + u'/', skipped, restoring);
    for (const QString& year : years) {
        progress.Postep();
        const QString dir = from + year + u'/';
        if (!QFileInfo(dir).isDir()) continue;
        if (restoring && !QFileInfo(to + year).isDir()) continue;
        for (const QString& sub : subdirectories(dir))
            copyTables(dir + sub + u'/', to + year + u'/' + sub + u'/', skipped, restoring);
    }
}

QString refusal(TDANE& dane, const QString& katalog)
{
    const QString why = odmowaLokalizacji(dane.context().state.KatalogDanych, katalog);
    if (!why.isEmpty()) dane.context().messages.show(MessageKind::Error, why);
    return why;
}

void reportSkipped(TDANE& dane, const QStringList& skipped)
{
    if (skipped.isEmpty()) return;
    dane.context().messages.show(MessageKind::Warning,
                                 QStringLiteral("Nie udało się skopiować plików (pozostały bez zmian):\n") +
                                     skipped.join(u'\n'));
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

QString odmowaLokalizacji(const QString& katalogDanych, const QString& katalog)
{
    if (katalog.trimmed().isEmpty()) return QStringLiteral("Nie podano katalogu archiwum.");
    const QString data = resolved(katalogDanych.isEmpty() ? QStringLiteral(".") : katalogDanych);
    const QString dir = resolved(katalog);
    if (dir == data) return QStringLiteral("Katalog archiwum nie może być katalogiem danych:\n") + dir;
    // Year directories and "BAZA" are copied themselves: an archive inside them would copy into
    // what it copies from.
    for (const QFileInfo& e : QDir(data).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString name = e.fileName();
        if (name.startsWith(u'1') || name.startsWith(u'2') || name == u"BAZA")
            if (inside(dir, resolved(e.absoluteFilePath())))
                return QStringLiteral("Katalog archiwum nie może leżeć w katalogu roku ani w katalogu BAZA:\n") + dir;
    }
    if (inside(data, dir)) return QStringLiteral("Katalog danych nie może leżeć w katalogu archiwum:\n") + dir;
    return {};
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
    copyTree(withSlash(ctx.state.KatalogDanych), katalog, years, result.pominiete, false, ctx.progress);
    if (dane.TFIRMA.isOpen()) {
        try {
            WymusEdycje(dane.TFIRMA);
            dane.TFIRMA.field(QStringLiteral("ARCHDATA")).setAsString(ctx.state.Dzisiaj);
        } catch (const StoreError&) {
        }
        ZapiszRekord(dane.TFIRMA, ctx.messages);
    }
    ctx.progress.Stop();
    reportSkipped(dane, result.pominiete);
    result.wykonano = true;
    return result;
}

WynikArchiwum Odtwarzaj(TDANE& dane, QString katalog)
{
    WynikArchiwum result;
    AppContext& ctx = dane.context();
    katalog = withSlash(katalog);
    if (!refusal(dane, katalog).isEmpty()) return result;
    const Answer a = ctx.messages.ask(Message{MessageKind::Warning,
                                              QStringLiteral("Uwaga odtworzenie spowoduje utratę wszystkich zapisów od "
                                                             "daty ostatniego archiwowania.\nCzy odtwarzać zbiory ?"),
                                              {}, Answer::Yes | Answer::No, 0});
    if (a != Answer::Yes) return result;
    const QStringList years = ctx.state.ListaLat;
    dane.SESJA.close();
    ctx.progress.Start(QStringLiteral("Odtwarzanie zbiorów"), int(years.size()) + 2);
    ctx.progress.Postep();
    copyTree(katalog, withSlash(ctx.state.KatalogDanych), years, result.pominiete, true, ctx.progress);
    ctx.progress.Stop();
    dane.SESJA.reopen();
    dane.DataModuleCreate();
    reportSkipped(dane, result.pominiete);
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
    return ctx.messages.ask(Message{MessageKind::Warning,
                                    QStringLiteral("Minęły ") + QString::number(days) +
                                        QStringLiteral(" od ostatniej aktualizacji ARCHIWUM.\nCzy chcesz zarchiwować dane ?"),
                                    {}, Answer::Yes | Answer::No, 0}) == Answer::Yes;
}

} // namespace dromak
