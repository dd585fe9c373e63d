/*
 * Turns a grid's visible columns and rows into a fixed-width text table printed through the text
 * engine. naglowekTabeli converts each column's pixel width to characters at six pixels each. It
 * builds the rule, group, title and dash lines, along with each column's width, alignment and
 * whether it is summed. DrukujTabeleX writes those lines after the caller's header texts, then
 * prints one line per selected row or per table row while adding up the summed fields. It closes
 * with a totals line. The header's column list gives the widths and alignment for the header and
 * for every row alike.
 */
#include "core/print/table_printout.h"

#include "core/app/locale.h"
#include "core/app/utils.h"
#include "core/print/text_print.h"

namespace dromak {

namespace {

// A text placed in w characters: shorter text moved right or centred, then fitted to w.
QString wyrownaj(const QString& text, int width, int alignment)
{
    QString t = text;
    // For example, "12" in width 5 aligned right becomes "   12". Centred, it gets (5-2)/2 = 1
    // leading space before being fitted to 5.
    if (alignment == 1 && t.size() < width) t = QString(width - t.size(), u' ') + t;
    if (alignment == 2 && t.size() < width) t = QString((width - t.size()) / 2, u' ') + t;
    return DopelnijSpacjami(t, width);
}

// Right wins when both right and centre flags are set; any other alignment counts as left (0).
int wyrownanie(Qt::Alignment a)
{
    if (a & Qt::AlignRight) return 1;
    if (a & Qt::AlignHCenter) return 2;
    return 0;
}

} // namespace

TableHeader naglowekTabeli(const QList<PrintedColumn>& columns, QString POLE)
{
    if (!POLE.isEmpty() && !POLE.endsWith(u';')) POLE += u';';
    TableHeader h;
    // The LP column is chosen by the start of the list, not by a grid column: "LP;WARTOSC;" adds a
    // four-character number column before the grid's columns.
    h.numbered = POLE.startsWith(QStringLiteral("LP"));
    if (h.numbered) {
        h.rule = QStringLiteral("======");
        h.titles = QStringLiteral("| LP |");
        h.dashes = QStringLiteral("|----|");
        h.groups = QStringLiteral("|    |");
    } else {
        h.rule = QStringLiteral("=");
        h.titles = h.dashes = h.groups = QStringLiteral("|");
    }
    QString grupa;
    int rozpietosc = 0;
    // Closes the open group by centring its text over the combined width of its columns, including
    // their inner separators. For example, two columns of width 10 give rozpietosc 22 and a space
    // of 21 before the closing bar.
    auto zamknij = [&] {
        if (grupa.isEmpty()) return;
        const int miejsce = rozpietosc - 1;
        QString t = grupa;
        // Centring happens only when at least two characters are free, the same rule the titles
        // follow.
        if (miejsce - grupa.size() >= 2) t = QString((miejsce - grupa.size()) / 2, u' ') + t;
        h.groups += DopelnijSpacjami(t, miejsce) + u'|';
    };
    for (const PrintedColumn& c : columns) {
        // Six pixels make one character, so a 60-pixel column is 10 characters wide. Hidden
        // columns, columns under 6 pixels and columns without a field are left out.
        const int w = c.widthPixels / 6;
        if (!c.visible || w <= 0 || c.field.isEmpty()) continue;
        h.rule += QString(w + 1, u'=');
        QString tytul = c.title;
        if (w - tytul.size() >= 2) tytul = QString((w - tytul.size()) / 2, u' ') + tytul;
        h.titles += DopelnijSpacjami(tytul, w) + u'|';
        h.dashes += QString(w, u'-') + u'|';
        // A change of group text closes the previous span, so only adjacent columns share a
        // header; the same text appearing again later starts a new span.
        if (c.group != grupa) {
            zamknij();
            grupa = c.group;
            rozpietosc = 0;
        }
        if (!c.group.isEmpty()) {
            rozpietosc += w + 1;
            h.grouped = true;
        } else {
            // A column without a group gets blank space in the group line, so its separators line
            // up with those of the title line.
            h.groups += QString(w, u' ') + u'|';
        }
        h.columns.append({c.field, w, wyrownanie(c.alignment), false, 0});
    }
    zamknij();
    // Only names that match a printed column are summed; names of hidden or absent columns are
    // ignored.
    for (const QString& name : POLE.split(u';', Qt::SkipEmptyParts))
        for (auto& col : h.columns)
            if (col.field == name) col.summed = true;
    return h;
}

void TDRUK::DrukujTabeleX(PrintedGrid& grid, const QString& TYT, QString POLE, quint8 IlTexNag)
{
    Table* t = grid.table;
    // A missing, closed or empty table prints nothing, not even the header, and START is never
    // called.
    if (!t || !t->isOpen() || t->isEmpty()) return;
    TableHeader h = naglowekTabeli(grid.columns, POLE);
    // The caller's header lines are capped so that up to four built lines still fit in TextNag
    // after them.
    IlTexNag = quint8(std::min<int>(IlTexNag, int(TextNag.size()) - 4));

    QList<Bookmark> rows = grid.selected;
    // Selected rows print in selection order. With no selection, every record prints and the count
    // comes from recordCount.
    const int ile = rows.isEmpty() ? t->recordCount() : int(rows.size());
    // START is told the header height: the caller's lines plus rule, titles and dashes, plus the
    // group line when there is one.
    const int linii = IlTexNag + (h.grouped ? 4 : 3);
    START(TYT, false, ile, quint8(linii), true);
    for (int i = 0; i < IlTexNag; ++i) PISZ(TextNag[size_t(i)]);
    int n = IlTexNag;
    TextNag[size_t(n++)] = h.rule;
    if (h.grouped) TextNag[size_t(n++)] = h.groups;
    TextNag[size_t(n++)] = h.titles;
    TextNag[size_t(n++)] = h.dashes;
    for (int i = IlTexNag; i < n; ++i) PISZ(TextNag[size_t(i)]);

    QList<int> indeksy;
    // Field indexes are looked up once per printout; a column whose field the table lacks prints
    // blank and adds nothing.
    for (const auto& c : h.columns) indeksy.append(t->fieldIndex(c.field));

    const AppLocale& loc = AppLocale::instance();
    int numer = 0;
    auto wiersz = [&] {
        Postep();
        QString linia = QStringLiteral("|");
        if (h.numbered) linia += FormatujMaske(QStringLiteral("####"), ++numer) + u'|';
        for (int k = 0; k < h.columns.size(); ++k) {
            auto& col = h.columns[k];
            const int fi = indeksy[k];
            QString tekst;
            if (fi >= 0) {
                Field f = t->field(fi);
                tekst = f.displayText();
                if (col.summed) {
                    // A text field adds to the sum only when the locale can parse it; any other
                    // field adds unless it is null.
                    if (f.type() == FieldType::Text) {
                        if (const auto v = loc.parseFloat(f.asString())) col.sum += *v;
                    } else if (!f.isNull()) {
                        col.sum += f.asDouble();
                    }
                }
            }
            linia += wyrownaj(tekst, col.width, col.alignment) + u'|';
        }
        PISZ(linia);
    };

    t->disableControls();
    if (!rows.isEmpty()) {
        // A bookmark that can no longer be reached is skipped, with neither a line nor a number.
        for (Bookmark b : rows)
            if (t->gotoBookmark(b)) wiersz();
    } else {
        for (t->first(); !t->eof(); t->next()) wiersz();
    }
    PISZ(h.rule);
    t->enableControls();

    // The totals line is printed only when some printed column is summed.
    const bool sumy = std::any_of(h.columns.begin(), h.columns.end(), [](const auto& c) { return c.summed; });
    if (sumy) {
        QString linia = h.numbered ? QStringLiteral("|    |") : QStringLiteral("|");
        bool razem = false;
        for (const auto& col : h.columns) {
            if (col.summed) {
                // Each sum is formatted with two decimals and its spaces removed before it is
                // aligned in the column.
                linia += wyrownaj(UsunSpacje(FormatujMaske(QStringLiteral("##########9.99"), col.sum)), col.width,
                                  col.alignment) +
                         u'|';
            } else if (!razem && col.width > 6) {
                linia += DopelnijSpacjami(QStringLiteral("RAZEM :"), col.width) + u'|';
                razem = true;
            } else {
                linia += QString(col.width, u' ') + u'|';
            }
        }
        PISZ(linia);
        PISZ(h.rule);
    }
    STOP(true);
}

} // namespace dromak
