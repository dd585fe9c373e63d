#include "core/store/store_routines.h"

#include "core/app/kill_point.h"
#include "core/app/ports.h"
#include "core/app/session.h"
#include "core/store/batch_move.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/structure_file.h"
#include "core/store/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dromak {

QString resolvePath(const SessionState& session, const QString& path)
{
    if (path.isEmpty() || !QDir::isRelativePath(path) || session.workingDir.isEmpty()) return path;
    return session.workingDir + path;
}

void WymusEdycje(Table& table)
{
    if (!table.editing()) table.edit();
}

void ZapiszRekord(Table& table, MessagePort& port)
{
    if (!table.isOpen()) return;
    if (table.editing()) {
        try {
            table.post();
        } catch (const StoreError&) {
            table.cancel();
            port.show(MessageKind::Error, QStringLiteral("Błąd zapisu"), {}, 1);
        }
    }
    table.flushBuffers();
}

namespace {

bool ownerCanWrite(const QString& file)
{
    return QFileInfo(file).permissions() & QFileDevice::WriteOwner;
}

// Gives the owner write permission on every file of the table (its name with any extension).
void clearReadOnly(const QString& dbFile, MessagePort& port)
{
    const QFileInfo info(dbFile);
    const QDir dir = info.absoluteDir();
    const QString base = info.completeBaseName();
    for (const QFileInfo& f : dir.entryInfoList({base + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
        if (f.baseName().compare(base, Qt::CaseInsensitive) != 0) continue;
        QFile file(f.absoluteFilePath());
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        if (!ownerCanWrite(f.absoluteFilePath()))
            port.show(MessageKind::Plain, QStringLiteral("Próba automatycznej zmiany atrybutu niepowiodła się.\n"
                                                         "Proszę atrybuty bazy zmienic ręcznie."));
    }
}

void writeStructureFile(Table& table, const QString& strPath)
{
    QFile out(strPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
    // The definitions come from a cursor of their own, as the repair will read them.
    Table second(table.session(), table.name() + QStringLiteral("_STR"));
    second.setFileName(table.fileName());
    try {
        second.open();
    } catch (const StoreError&) {
        out.close();
        return;
    }
    out.write(structureFileText(second.fieldDefs(), second.indexDefs()));
    out.close();
    second.close();
}

} // namespace

bool OtworzTabele(Table& table, const QString& path, const QString& opis, SessionState& session, MessagePort& port)
{
    const QString full = resolvePath(session, path);
    if (!opis.isEmpty()) session.RejestrTabel.append(full);

    table.close();
    table.setFileName(full + QStringLiteral(".DB"));
    try {
        table.open();
    } catch (const StoreError&) {
        if (!opis.isEmpty())
            port.show(MessageKind::Plain, QStringLiteral("Błąd otwarcia bazy : ") + opis + u'\n' +
                                              QStringLiteral("Baza : ") + path + QStringLiteral(".DB") + u'\n' +
                                              QStringLiteral("Użyj polecenia Narzędzia/Naprawa indeksów.") + u'\n' +
                                              QStringLiteral("Jeżeli bład się powtórzy odtwórz dane z ARCHIWUM"));
        return false;
    }

    if (!ownerCanWrite(table.fileName())) {
        const Answer a = port.ask(Message{MessageKind::Warning,
                                          QStringLiteral("Uwaga baza: ") + table.fileName() + u'\n' +
                                              QStringLiteral("jest w trybie Tylko Do Odczytu") + u'\n' +
                                              QStringLiteral("Czy zmienić automatycznie atrybut Bazy?"),
                                          {}, Answer::Yes | Answer::No, 0});
        if (a == Answer::Yes) {
            table.close();
            clearReadOnly(table.fileName(), port);
            try {
                table.open();
            } catch (const StoreError&) {
                return false;
            }
        }
    }

    if (full.endsWith(QStringLiteral("FIRMA"))) {
        try {
            PrzebudujFirme(table, port);
        } catch (const StoreError&) {
        }
    }

    if (opis.isEmpty()) return true;
    const QString strPath = full + QStringLiteral(".STR");
    if (QFileInfo::exists(strPath)) return true;
    writeStructureFile(table, strPath);
    return true;
}

bool UtworzTabele(Table& source, const QString& target, bool kopiujRekordy, const QString& poleDoCzyszczenia,
                  MessagePort& port)
{
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink()) return false;

    QList<FieldDef> fields = source.fieldDefs();
    for (FieldDef& f : fields) f.required = false;
    StoreSession& session = source.session();
    try {
        session.createTable(target, info.completeBaseName().toUpper(), fields, source.indexDefs());
    } catch (const StoreError& e) {
        port.show(MessageKind::Plain, QStringLiteral("Nie mozna utworzyć tabeli") + u'\n' + target + u'\n' + e.message(),
                  QStringLiteral("Błąd"));
        return false;
    }
    killPoint("utworz-tabele");

    const bool wasFiltered = source.filtered();
    const QString indexName = source.indexName();
    Table* master = source.master();
    const auto link = source.masterLink();

    Table dest(session, info.completeBaseName().toUpper());
    dest.setFileName(target);
    if (kopiujRekordy) {
        try {
            source.setFiltered(false);
            source.cancelRange();
            source.setIndexName(QString());
            if (master) source.clearMaster();
            dest.open();
            batchAppendUpdate(source, dest);
        } catch (const StoreError& e) {
            // A table without the records it should hold is no table to keep.
            dest.close();
            QFile::remove(target);
            QFile::remove(target + QStringLiteral("-journal"));
            port.show(MessageKind::Plain,
                      QStringLiteral("Nie mozna utworzyć tabeli") + u'\n' + target + u'\n' + e.message(),
                      QStringLiteral("Błąd"));
            return false;
        }
        const QStringList names = poleDoCzyszczenia.split(u';').mid(0, 300);
        QList<int> toEmpty;
        for (const QString& n : names)
            if (const int i = dest.fieldIndex(n.trimmed()); i >= 0) toEmpty << i;
        if (!toEmpty.isEmpty()) {
            try {
                Transaction tx(dest);
                dest.disableControls();
                for (dest.first(); !dest.eof(); dest.next()) {
                    dest.edit();
                    for (int i : std::as_const(toEmpty)) dest.field(i).clear();
                    dest.post();
                }
                dest.enableControls();
                tx.commit();
            } catch (const StoreError&) {
                dest.close();
                return false;
            }
        }
    }

    try {
        source.setFiltered(wasFiltered);
        source.setIndexName(indexName);
        if (master && !source.master()) source.setMaster(master, link.first, link.second);
    } catch (const StoreError&) {
    }
    dest.close();
    return true;
}

void PrzebudujFirme(Table& firma, MessagePort& port)
{
    const TableDef& def = katalog::FIRMA();
    if (firma.fieldCount() >= def.fields.size()) return;

    auto old = [&](const char* name) -> QString {
        const int i = firma.fieldIndex(QString::fromLatin1(name));
        return i < 0 ? QString() : firma.field(i).asString();
    };
    QList<QStringList> records;
    for (firma.first(); !firma.eof(); firma.next()) {
        QStringList rec;
        for (const FieldDef& f : def.fields) {
            const QString n = f.name;
            QString v;
            if (n == u"BANK2" || n == u"BANK3" || n == u"ADRES2" || n == u"ADRES3" || n == u"NUM2" || n == u"NUM3") {
                v.clear();
            } else if (n == u"ADRES1") {
                v = old("ZAPAS1");
            } else if (n == u"NUM1") {
                const QString num2 = old("NUM2");
                v = old("NUM1") + u' ' + num2.left(4) + u' ' + num2.mid(4, 4) + u' ' + old("NUM3");
            } else if (n == u"URZAD") {
                v = old("ARCHDATA").isEmpty() ? old("ZAPAS2") : old("ARCHDATA");
            } else if (n == u"KAPITAL") {
                v = old("ARCHDNI").isEmpty() ? old("ZAPAS3") : old("ARCHDNI");
            } else {
                v = firma.fieldIndex(n) < 0 ? QString() : firma.field(n).asString();
            }
            rec << v;
        }
        records << rec;
    }

    const QString dbFile = firma.fileName();
    StoreSession& session = firma.session();
    firma.close();
    try {
        session.deleteTable(dbFile);
    } catch (const StoreError&) {
    }
    QFile::remove(dbFile.left(dbFile.size() - 3) + QStringLiteral(".STR"));

    try {
        session.createTable(dbFile, def.name, def.fields, def.indexes);
    } catch (const StoreError&) {
        records.clear();
    }
    try {
        firma.open();
    } catch (const StoreError&) {
        return;
    }
    for (const QStringList& rec : std::as_const(records)) {
        firma.append();
        for (int i = 0; i < def.fields.size(); ++i) {
            try {
                firma.field(def.fields[i].name).setAsString(rec[i]);
            } catch (const StoreError&) {
                // A value the new field cannot take stays empty.
            }
        }
        ZapiszRekord(firma, port);
    }
    firma.first();
}

void UzupelnijPara(Table& para, const SessionState& session, MessagePort& port)
{
    if (para.hasField(QStringLiteral("L5"))) return;

    QList<FieldDef> fields = para.fieldDefs();
    for (FieldDef& f : fields) f.required = false;
    const FieldDef added[] = {{QStringLiteral("L4"), FieldType::Integer, 0, false},
                              {QStringLiteral("L5"), FieldType::Integer, 0, false},
                              {QStringLiteral("ADATA"), FieldType::Text, 10, false},
                              {QStringLiteral("ACYKL"), FieldType::Integer, 0, false}};
    for (const FieldDef& f : added) {
        const bool clash = std::any_of(fields.begin(), fields.end(), [&](const FieldDef& e) {
            return e.name.compare(f.name, Qt::CaseInsensitive) == 0;
        });
        if (!clash) fields << f;
    }

    const QString tempPath = resolvePath(session, QStringLiteral("TEMP.DB"));
    StoreSession& store = para.session();
    Table temp(store, QStringLiteral("TEMP"));
    temp.setFileName(tempPath);
    try {
        store.createTable(tempPath, QStringLiteral("TEMP"), fields, para.indexDefs());
        temp.open();
    } catch (const StoreError&) {
        return;
    }

    try {
        temp.append();
        for (int i = 0; i < para.fieldCount(); ++i) {
            const QString name = para.fieldDefs()[i].name;
            try {
                temp.field(name).setAsString(para.field(i).asString());
            } catch (const StoreError&) {
            }
        }
        temp.field(QStringLiteral("ADATA")).setAsString(session.Dzisiaj.left(8) + QStringLiteral("00"));
        temp.field(QStringLiteral("ACYKL")).setInt(0);
        temp.field(QStringLiteral("L4")).setInt(0);
        temp.field(QStringLiteral("L5")).setInt(0);
    } catch (const StoreError&) {
        temp.cancel();
    }
    ZapiszRekord(temp, port);
    temp.close();

    const QString paraFile = para.fileName();
    para.close();
    try {
        store.deleteTable(paraFile);
        store.renameTable(tempPath, paraFile);
    } catch (const StoreError&) {
    }
    try {
        para.open();
    } catch (const StoreError&) {
    }
}

} // namespace dromak
