#include "core/years/new_year.h"

#include "core/app/ports.h"
#include "core/store/store_routines.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include <QDir>
#include <QFileInfo>

namespace dromak {

const QList<WierszNowegoRoku>& tabelaNowegoRoku()
{
    static const QList<WierszNowegoRoku> rows{
        {QStringLiteral("AUTO/AUTO.DB"), true, {}},       {QStringLiteral("AUTO/TRASA.DB"), false, {}},
        {QStringLiteral("AUTO/KOSZTY.DB"), false, {}},    {QStringLiteral("AUTO/SUMA.DB"), false, {}},
        {QStringLiteral("AUTO/OPISTRASA.DB"), true, {}},  {QStringLiteral("AUTO/OPISCEL.DB"), true, {}},
        {QStringLiteral("AUTO/OPISKOSZT.DB"), true, {}},  {QStringLiteral("AUTO/STAWKA.DB"), true, {}},
    };
    return rows;
}

const WierszNowegoRoku* wierszDla(const QString& sciezkaPliku)
{
    const QString upper = sciezkaPliku.toUpper();
    const WierszNowegoRoku* found = nullptr;
    for (const WierszNowegoRoku& row : tabelaNowegoRoku())
        if (upper.endsWith(row.sciezka)) found = &row;
    return found;
}

OtwarcieRoku::OtwarcieRoku(StoreSession& session, MessagePort& port, Log log)
    : m_session(session)
    , m_port(port)
    , m_log(std::move(log))
{
}

bool OtwarcieRoku::otworz(QString katalog, const QString& nowyRok, const QString& zRoku, QStringList& listaLat)
{
    if (!katalog.isEmpty() && !katalog.endsWith(u'/')) katalog += u'/';
    m_log(QStringLiteral("Generowanie nowego roku."));
    m_log(QStringLiteral("Baza danych w katalogu : ") + katalog + zRoku);
    if (!QFileInfo(katalog + zRoku).isDir()) m_log(QStringLiteral("Brak katalogu : ") + katalog + zRoku);
    const QString target = katalog + nowyRok;
    if (nowyRok.isEmpty() || QFileInfo::exists(target) || !QDir().mkdir(target)) {
        const Answer a = m_port.ask(Message{MessageKind::Warning,
                                            QStringLiteral("Błąd otwarcia roku. Kontynuacja może doprowadzić do utarty "
                                                           "danych.\nCzy kontynuować ?"),
                                            {}, Answer::Yes | Answer::No, 0});
        if (a != Answer::Yes) return false;
    }
    m_log(QStringLiteral("Tworzenie katalogu :") + target);
    Kopiuj(katalog + zRoku, target);
    listaLat.append(nowyRok);
    m_log(QStringLiteral("KONIEC."));
    return true;
}

void OtwarcieRoku::Kopiuj(const QString& skad, const QString& dokad)
{
    const QDir source(skad);
    const QFileInfoList entries =
        source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString from = skad + u'/' + name;
        const QString to = dokad + u'/' + name;
        if (entry.isDir()) {
            QDir().mkdir(to);
            m_log(QStringLiteral("Tworzenie katalogu :") + to);
            Kopiuj(from, to);
            continue;
        }
        if (!name.right(2).toUpper().endsWith(QStringLiteral("DB"))) continue;
        Table ts(m_session, QStringLiteral("TS"));
        ts.setFileName(from);
        try {
            ts.open();
        } catch (const StoreError&) {
            m_log(QStringLiteral("Bląd bazy :") + to);
            continue;
        }
        const WierszNowegoRoku* row = wierszDla(from);
        m_log(QStringLiteral("Tworzenie bazy :") + to);
        (void)UtworzTabele(ts, to, row ? row->kopiujRekordy : true, row ? row->polaDoCzyszczenia : QString(), m_port);
        ts.close();
    }
}

} // namespace dromak
