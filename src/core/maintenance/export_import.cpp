#include "core/maintenance/export_import.h"

#include "core/app/ports.h"
#include "core/app/utils.h"
#include "core/store/store_error.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace dromak::impexp {

namespace {

QString displayName(const Table& table, int i)
{
    const QString label = table.fieldDisplay(i).displayLabel;
    return label.isEmpty() ? table.fieldDefs()[i].name : label;
}

QByteArray lineBytes(const QStringList& values)
{
    QByteArray out;
    for (const QString& v : values) out += doCp1250(v) + '\t';
    return out + "\r\n";
}

// The text of a file: Windows-1250 as the program writes it, or UTF-8 when the file says so with
// its byte-order mark or is valid UTF-8 holding more than plain ASCII (an editor's doing).
QString decode(QByteArray data)
{
    if (data.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(data.mid(3));
    bool ascii = true;
    for (char c : std::as_const(data))
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(data);
        if (!utf8.hasError()) return text;
    }
    return zCp1250(data);
}

} // namespace

QStringList linie(const QByteArray& data)
{
    QStringList out = decode(data).split(u'\n');
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    for (QString& l : out)
        if (l.endsWith(u'\r')) l.chop(1);
    return out;
}

QList<Mapowanie> wiersze(const Table& table, bool eksport)
{
    QList<Mapowanie> rows;
    const int keys = table.keyFieldCount();
    for (int i = 0; i < table.fieldCount(); ++i) {
        const QString name = displayName(table, i);
        rows.append(Mapowanie{name,
                              eksport ? name : (i < keys ? QStringLiteral("klucz") : QString()),
                              table.fieldDefs()[i].name, false});
    }
    return rows;
}

QList<Mapowanie> wierszeImportu(Table& table)
{
    table.setIndexName(QString());
    table.cancelRange();
    return wiersze(table, false);
}

QStringList wartosci(const QString& line)
{
    QStringList out = line.split(u'\t');
    out.removeLast();  // after the last TAB: no value
    if (out.size() > 100) out = out.mid(0, 100);
    return out;
}

QString doPliku(QString value)
{
    value.replace(u'\t', u':');
    value.remove(u'\r');
    value.remove(u'\n');
    return value;
}

bool eksportuj(Table& table, const QList<Mapowanie>& rows, const QString& file, QString* blad)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (blad) *blad = out.errorString();
        return false;
    }
    QStringList header;
    QList<int> fields;
    for (const Mapowanie& r : rows) {
        if (UsunSpacje(r.polePliku).isEmpty()) continue;
        header << r.polePliku;
        fields << table.fieldIndex(r.pole);
    }
    out.write(lineBytes(header));
    table.disableControls();
    for (table.first(); !table.eof(); table.next()) {
        QStringList values;
        for (int f : std::as_const(fields)) values << (f < 0 ? QString() : doPliku(table.field(f).asString()));
        out.write(lineBytes(values));
    }
    table.enableControls();
    if (!out.commit()) {
        if (blad) *blad = out.errorString();
        return false;
    }
    return true;
}

bool czytajNaglowek(const Table& table, QList<Mapowanie>& rows, const QString& file, QString* blad)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (blad) *blad = in.errorString();
        return false;
    }
    const QStringList all = linie(in.readAll());
    const QStringList names = all.isEmpty() ? QStringList() : wartosci(all.first());
    // The file's columns, in order; a row keeps the field it had at that position.
    QList<Mapowanie> mapped;
    for (qsizetype i = 0; i < names.size(); ++i) {
        Mapowanie m = i < rows.size() ? rows[i] : Mapowanie{};
        m.polePliku = names[i];
        m.klucz = false;
        mapped << m;
    }
    for (int f = 0; f < table.fieldCount(); ++f) {
        const QString name = displayName(table, f);
        qsizetype r = -1;
        for (qsizetype i = 0; i < mapped.size(); ++i)
            if (mapped[i].polePliku == name) {
                r = i;
                break;
            }
        if (r >= 0) {
            mapped[r].poleBazy = name;
            mapped[r].pole = table.fieldDefs()[f].name;
        } else {
            mapped.append(Mapowanie{name, QString(), table.fieldDefs()[f].name, false});
        }
    }
    bool allowed = true;
    for (int k = 0; k < table.keyFieldCount(); ++k) {
        const QString name = displayName(table, k);
        for (Mapowanie& m : mapped)
            if (m.poleBazy == name) {
                m.klucz = true;
                if (UsunSpacje(m.polePliku).isEmpty()) allowed = false;
                break;
            }
    }
    rows = mapped;
    return allowed;
}

int importuj(Table& table, const QList<Mapowanie>& rows, const QString& file, MessagePort& port,
             ProgressPort* progress)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        port.show(MessageKind::Error, in.errorString());
        return -1;
    }
    const QStringList all = linie(in.readAll());
    in.close();
    // An entry is found by its key in whatever month it is posted to: with the month filter on,
    // an entry of another month would not be found and would come back as a duplicate.
    struct FilterOff {
        Table& t;
        bool was;
        ~FilterOff()
        {
            try {
                t.setFiltered(was);
            } catch (const StoreError&) {
            }
        }
    } filterOff{table, table.filtered()};
    table.setFiltered(false);
    SilentProgressPort silent;
    ProgressPort& bar = progress ? *progress : silent;
    struct BarStop {
        ProgressPort& p;
        ~BarStop() { p.Stop(); }
    } barStop{bar};
    bar.Start(QStringLiteral("Import danych"), all.isEmpty() ? 0 : int(all.size()) - 1);
    // One commit for the file; what was imported before a refused line is committed too.
    Transaction tx(table);
    table.disableControls();
    int imported = 0;
    for (qsizetype n = 1; n < all.size(); ++n) {
        bar.Postep();
        const QStringList values = wartosci(all[n]);
        QString column;  // the column being set, for the message
        try {
            table.setKey();
            for (qsizetype j = 0; j < values.size() && j < rows.size(); ++j)
                if (rows[j].klucz && !rows[j].pole.isEmpty()) {
                    column = rows[j].polePliku;
                    table.field(rows[j].pole).setAsString(values[j]);
                }
            if (table.gotoKey())
                table.edit();
            else
                table.insert();
            for (qsizetype j = 0; j < values.size() && j < rows.size(); ++j) {
                const QString& f = rows[j].pole;
                if (f.isEmpty() || f.compare(QStringLiteral("AUTO"), Qt::CaseInsensitive) == 0) continue;
                column = rows[j].polePliku;
                table.field(f).setAsString(values[j]);
            }
            column.clear();
            table.post();
            ++imported;
        } catch (const StoreError& e) {
            table.cancel();
            if (!dynamic_cast<const PostAbandoned*>(&e)) {
                QString where = QStringLiteral("Import przerwany w wierszu %1").arg(n + 1);
                if (!column.isEmpty()) where += QStringLiteral(", kolumna „%1”").arg(column);
                port.show(MessageKind::Error, where + QStringLiteral(":\n") + e.message());
            }
            table.enableControls();
            tx.commit();
            return imported;
        }
    }
    table.enableControls();
    tx.commit();
    const QFileInfo info(file);
    const QString renamed = info.absolutePath() + QStringLiteral("/z") + info.fileName();
    QFile::remove(renamed);
    if (!QFile::rename(file, renamed))
        port.show(MessageKind::Error, QStringLiteral("Nie można zmienić nazwy pliku %1 na %2").arg(file, renamed));
    return imported;
}

QString zapamietanyKatalog(const QString& katalogDanych)
{
    QFile f(katalogDanych + QStringLiteral("ImpExp.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return zCp1250(line);
}

bool zapamietajKatalog(const QString& katalogDanych, const QString& ostatniaSciezka)
{
    if (ostatniaSciezka.isEmpty()) return false;
    QString path = ostatniaSciezka;
    if (path.contains(u'.')) path = path.left(path.lastIndexOf(u'/') + 1);
    QSaveFile f(katalogDanych + QStringLiteral("ImpExp.txt"));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(doCp1250(path) + "\r\n");
    return f.commit();
}

} // namespace dromak::impexp
