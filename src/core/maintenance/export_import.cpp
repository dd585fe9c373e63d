#include "core/maintenance/export_import.h"

#include "core/maintenance/output_target.h"

#include "core/app/locale.h"
#include "core/app/ports.h"
#include "core/app/utils.h"
#include "core/registers/entry_bounds.h"
#include "core/store/store_error.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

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

// A field's value as the file holds it: numbers in general form, whatever the field shows
// on screen (money with two decimals would lose the digits beyond them).
QString textForFile(const Field& field)
{
    if (field.isNull()) return {};
    if (field.type() == FieldType::Floating || field.type() == FieldType::Money)
        return AppLocale::instance().formatFloat(field.asDouble());
    return field.asString();
}

// Writes the whole text to the file or leaves the file as it was (see zapiszPlikWyjsciowy).
bool writeWhole(const QString& file, const QByteArray& data, QString* blad)
{
    const QFileInfo info(file);
    const bool deviceOrPipe = info.exists() && !info.isFile() && !info.isDir();
    const bool existed = info.isFile();
    QString why;
    if (zapiszPlikWyjsciowy(file, data, &why)) return true;
    if (blad) {
        *blad = QStringLiteral("zapis przerwany: ") + why;
        if (!deviceOrPipe)
            *blad += existed ? QStringLiteral("; plik pozostał bez zmian") : QStringLiteral("; pliku nie utworzono");
    }
    return false;
}

} // namespace

QList<Linia> linie(const QByteArray& data)
{
    QString text = zTekstuPliku(data);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList all = text.split(u'\n');
    QList<Linia> out;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString& line = all[i];
        if (std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t'; })) continue;
        out.append(Linia{int(i + 1), line});
    }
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
    QStringList header;
    QList<int> fields;
    for (const Mapowanie& r : rows) {
        if (UsunSpacje(r.polePliku).isEmpty()) continue;
        header << r.polePliku;
        fields << table.fieldIndex(r.pole);
    }
    QByteArray data = lineBytes(header);
    {
        const ControlsOff quiet(table);
        for (table.first(); !table.eof(); table.next()) {
            QStringList values;
            for (int f : std::as_const(fields)) values << (f < 0 ? QString() : doPliku(textForFile(table.field(f))));
            data += lineBytes(values);
        }
    }
    return writeWhole(file, data, blad);
}

bool czytajNaglowek(const Table& table, QList<Mapowanie>& rows, const QString& file, QString* blad)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (blad) *blad = in.errorString();
        return false;
    }
    const QList<Linia> all = linie(in.readAll());
    const QStringList names = all.isEmpty() ? QStringList() : wartosci(all.first().tekst);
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

namespace {

// A line that breaks a rule of the register; the whole file stays out.
struct Odmowa {
    QString tekst;
};

QString naLinii(int numer, const QString& kolumna, const QString& tekst)
{
    QString where = QStringLiteral("Wiersz %1 pliku").arg(numer);
    if (!kolumna.isEmpty()) where += QStringLiteral(", kolumna „%1”").arg(kolumna);
    return where + QStringLiteral(": ") + tekst + QStringLiteral("\nNiczego nie zaimportowano.");
}

// The number a file's value stands for, also where the field would not take it ("NaN", "inf",
// "1e999"); nothing for text that is no number at all, which the field itself refuses.
std::optional<double> liczba(const QString& text)
{
    if (const auto d = AppLocale::instance().parseFloat(text)) return d;
    QByteArray c = text.trimmed().toLatin1().toLower();
    c.replace(',', '.');
    const bool minus = c.startsWith('-');
    if (minus || c.startsWith('+')) c.remove(0, 1);
    const double inf = minus ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (c == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (c == "inf" || c == "infinity") return inf;
    double d = 0;
    const auto r = std::from_chars(c.constData(), c.constData() + c.size(), d);
    if (r.ptr == c.constData() + c.size() && r.ec == std::errc::result_out_of_range) return inf;
    return std::nullopt;
}

// Checks a value before it goes into its field: bounded amounts and kilometres, the date.
void sprawdzWartosc(const QString& field, const QString& value, int numer, const QString& kolumna)
{
    if (field.compare(QStringLiteral("DATA"), Qt::CaseInsensitive) == 0) {
        if (!isCalendarDate(value))
            throw Odmowa{naLinii(numer, kolumna,
                                 QStringLiteral("„%1” nie jest datą dnia kalendarza (rrrr.mm.dd).").arg(value))};
        return;
    }
    if (!hasEntryBounds(field) || value.trimmed().isEmpty()) return;
    const std::optional<double> d = liczba(value);
    if (!d) return;
    const QString bounds = checkEntryBounds(field, *d);
    if (!bounds.isEmpty()) throw Odmowa{naLinii(numer, kolumna, bounds)};
}

int miesiacWpisu(Table& table)
{
    if (table.fieldIndex(QStringLiteral("MC")) < 0) return 0;
    return int(AppLocale::instance().parseInt(table.field(QStringLiteral("MC")).asString()).value_or(0));
}

void sprawdzMiesiac(Table& table, int zaksiegowanyDo, int numer)
{
    const int m = miesiacWpisu(table);
    if (m < 1 || m > zaksiegowanyDo) return;
    throw Odmowa{QStringLiteral("Wiersz %1 pliku dotyczy miesiąca %2, który jest zaksięgowany; niczego nie "
                                "zaimportowano.\nOdksięguj miesiąc albo usuń ten wiersz z pliku.")
                     .arg(numer)
                     .arg(m, 2, 10, QLatin1Char('0'))};
}

// Commits what the import wrote. When the store cannot (SQLite already rolled the whole
// transaction back, e.g. on a full disk), nothing of the file is in the table: say so.
void zatwierdz(Transaction& tx, WynikImportu& wynik, QString& komunikat)
{
    try {
        tx.commit();
    } catch (const StoreError& e) {
        if (!komunikat.isEmpty()) komunikat += u'\n';
        komunikat += QStringLiteral("Import przerwany i wycofany; niczego nie zaimportowano:\n") + e.message();
        wynik.stan = WynikImportu::Stan::Przerwany;
        wynik.dodane = wynik.poprawione = 0;
    }
}

// Writes the lines after the header in one transaction. The message for the user, if any, is
// handed back to be shown once the table shows what it showed before. A trial (proba) runs the
// same lines and rules up to the first line the table refuses and posts nothing, so that a file
// that breaks a rule of the register leaves the table file untouched, not just its rows.
WynikImportu zapiszLinie(Table& table, const QList<Mapowanie>& rows, const QList<Linia>& all,
                         const OpcjeImportu& opcje, bool proba, QString& komunikat)
{
    WynikImportu wynik;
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
    ProgressPort& bar = opcje.progress && !proba ? *opcje.progress : silent;
    struct BarStop {
        ProgressPort& p;
        ~BarStop() { p.Stop(); }
    } barStop{bar};
    bar.Start(QStringLiteral("Import danych"), all.isEmpty() ? 0 : int(all.size()) - 1);
    // One commit for the file: a refused line keeps the lines before it, a broken rule none.
    std::optional<Transaction> tx;
    if (!proba) tx.emplace(table);
    const ControlsOff quiet(table);
    for (qsizetype n = 1; n < all.size(); ++n) {
        bar.Postep();
        const int numer = all[n].numer;
        const QStringList values = wartosci(all[n].tekst);
        QString column;  // the column being set, for the message
        try {
            table.setKey();
            for (qsizetype j = 0; j < values.size() && j < rows.size(); ++j)
                if (rows[j].klucz && !rows[j].pole.isEmpty()) {
                    column = rows[j].polePliku;
                    table.field(rows[j].pole).setAsString(values[j]);
                }
            const bool found = table.gotoKey();
            if (found) {
                table.edit();
                sprawdzMiesiac(table, opcje.zaksiegowanyDo, numer);  // the entry it replaces
            } else {
                table.insert();
            }
            for (qsizetype j = 0; j < values.size() && j < rows.size(); ++j) {
                const QString& f = rows[j].pole;
                if (f.isEmpty() || f.compare(QStringLiteral("AUTO"), Qt::CaseInsensitive) == 0) continue;
                column = rows[j].polePliku;
                sprawdzWartosc(f, values[j], numer, column);
                table.field(f).setAsString(values[j]);
            }
            column.clear();
            // What the rules made of the values: the month the entry lands in, its value.
            sprawdzMiesiac(table, opcje.zaksiegowanyDo, numer);
            for (int i = 0; i < table.fieldCount(); ++i) {
                const Field field = table.field(i);
                if (field.isNull() || (field.type() != FieldType::Floating && field.type() != FieldType::Money)) continue;
                const QString bounds = checkEntryBounds(table.fieldDefs()[i].name, field.asDouble());
                if (!bounds.isEmpty()) throw Odmowa{naLinii(numer, QString(), bounds)};
            }
            if (proba) {
                table.cancel();
                continue;
            }
            table.post();
            ++(found ? wynik.poprawione : wynik.dodane);
        } catch (const Odmowa& o) {
            table.cancel();
            tx.reset();  // rolls back every line before this one too (none in a trial)
            komunikat = o.tekst;
            wynik.stan = WynikImportu::Stan::Odrzucony;
            wynik.dodane = wynik.poprawione = 0;
            return wynik;
        } catch (const StoreError& e) {
            table.cancel();
            if (proba) return wynik;  // the import itself stops here and says why
            if (!dynamic_cast<const PostAbandoned*>(&e)) {
                QString where = QStringLiteral("Import przerwany w wierszu %1").arg(numer);
                if (!column.isEmpty()) where += QStringLiteral(", kolumna „%1”").arg(column);
                komunikat = where + QStringLiteral(":\n") + e.message();
            }
            wynik.stan = WynikImportu::Stan::Przerwany;
            zatwierdz(*tx, wynik, komunikat);
            return wynik;
        }
    }
    wynik.stan = WynikImportu::Stan::Wykonany;
    if (tx) zatwierdz(*tx, wynik, komunikat);
    return wynik;
}

} // namespace

WynikImportu importuj(Table& table, const QList<Mapowanie>& rows, const QString& file, MessagePort& port,
                      const OpcjeImportu& opcje)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        port.show(MessageKind::Error, QStringLiteral("Nie można odczytać pliku %1:\n%2").arg(file, in.errorString()));
        return {};
    }
    const QList<Linia> all = linie(in.readAll());
    in.close();
    QString komunikat;
    WynikImportu wynik = zapiszLinie(table, rows, all, opcje, true, komunikat);
    if (wynik.stan != WynikImportu::Stan::Odrzucony) wynik = zapiszLinie(table, rows, all, opcje, false, komunikat);
    if (!komunikat.isEmpty()) port.show(MessageKind::Error, komunikat);
    if (wynik.stan != WynikImportu::Stan::Wykonany) return wynik;
    const QFileInfo info(file);
    wynik.nowaNazwa = info.absolutePath() + QStringLiteral("/z") + info.fileName();
    QFile::remove(wynik.nowaNazwa);
    QFile source(file);
    wynik.przemianowany = source.rename(wynik.nowaNazwa);
    if (!wynik.przemianowany)
        port.show(MessageKind::Warning, podsumowanie(wynik) +
                                            QStringLiteral("\nNie można jednak zmienić nazwy pliku %1 na %2 (%3); "
                                                           "plik zachował swoją nazwę, nie importuj go drugi raz.")
                                                .arg(file, wynik.nowaNazwa, source.errorString()));
    return wynik;
}

QString podsumowanie(const WynikImportu& wynik)
{
    return QStringLiteral("Zaimportowano wierszy: %1 (dodano %2, poprawiono %3).")
        .arg(wynik.dodane + wynik.poprawione)
        .arg(wynik.dodane)
        .arg(wynik.poprawione);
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
