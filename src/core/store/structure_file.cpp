/*
 * Turns a table's field and index definitions into the text of a structure file, and reads the
 * index part of such text back. The writer emits a header line, one padded line per field, an
 * index section, and an end line, each converted by doCp1250 and ended with CR LF. The reader
 * decodes each line with zCp1250 and ignores everything up to the index section header. It then
 * cuts each index line at fixed columns that match the layout the writer produces.
 */
#include "core/store/structure_file.h"

#include "core/app/utils.h"

namespace dromak {

QByteArray structureFileText(const QList<FieldDef>& fields, const QList<IndexDef>& indexes)
{
    QStringList lines;
    lines << QStringLiteral("STRUKTURA ZBIORU");
    for (const FieldDef& f : fields) {
        QString line = QStringLiteral("Pole:") + DopelnijSpacjami(f.name, 40);
        const int code = int(f.type);
        // Only type codes from 0 to 37 get a type column; any other code leaves the line without
        // one.
        if (code >= 0 && code <= 37) line += QStringLiteral("Typ:") + FormatujMaske(QStringLiteral("99"), code);
        // Both variants give the value part the same width, so the size column starts at the same
        // place on every line.
        line += f.required ? QStringLiteral("Obecnosc: TRUE") : QStringLiteral("Obecnosc:FALSE");
        line += QStringLiteral("Wielkosc:") + QString::number(f.size);
        lines << line;
    }
    lines << QStringLiteral("INDEKSY");
    for (const IndexDef& ix : indexes)
        lines << QStringLiteral("Nazwa:") + DopelnijSpacjami(ix.name, 40) + QStringLiteral("Pole:") +
                     DopelnijSpacjami(ix.fields, 40);
    lines << QStringLiteral("KONIEC");
    QByteArray out;
    for (const QString& l : std::as_const(lines)) out += doCp1250(l) + "\r\n";
    return out;
}

QList<IndexDef> readStructureIndexes(const QByteArray& text)
{
    QList<IndexDef> result;
    bool inIndexes = false;
    // Splitting on LF and dropping a trailing CR accepts both CR LF and bare LF endings.
    for (QByteArray raw : text.split('\n')) {
        if (raw.endsWith('\r')) raw.chop(1);
        const QString line = zCp1250(raw);
        if (!inIndexes) {
            inIndexes = line.startsWith(QStringLiteral("INDEKSY"));
            continue;
        }
        // Lines that are not index lines, such as the closing line, are skipped.
        if (!line.startsWith(QStringLiteral("Nazwa"))) continue;
        IndexDef ix;
        // Offsets follow the writer's layout: "Nazwa:" takes 6 characters, then a 40-character
        // name column, then "Pole:" takes 5, so the field list starts at 6 + 40 + 5 = 51.
        ix.name = UsunSpacje(line.mid(6, 40));
        ix.fields = line.mid(51, 40).trimmed();
        // An index written without a name is read back as the primary unique index; every named
        // one comes back case-insensitive.
        ix.options = ix.name.isEmpty() ? (IxPrimary | IxUnique) : IxCaseInsensitive;
        result << ix;
    }
    return result;
}

} // namespace dromak
