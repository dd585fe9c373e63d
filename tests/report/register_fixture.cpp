/*
 * Writes and reads the test year's store tables for the one vehicle made in the constructor: SUMA
 * summary rows, TRASA trips, KOSZTY costs and the WEX parameter row. Each method opens its own
 * StoreSession and Table on the data directory's file, so calls share nothing but the files and
 * may come in any order after construction. The vehicle's gauto goes into every row written and
 * keys every summary lookup.
 */
#include "report/register_fixture.h"

#include "core/app/utils.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

namespace dromak::testing {

namespace {

QString mcText(int month)
{
    return FormatujMaske(QStringLiteral("99"), month);
}

} // namespace

RegisterData::RegisterData(const QList<int>& summaryMonths)
{
    // Summary rows exist only for the listed months; with an empty list, summary finds nothing to
    // change and summaryField always answers "<brak>".
    gauto = YearWriter(dir.path()).vehicle(QStringLiteral("WX 12345"), 1600, summaryMonths);
}

void RegisterData::summary(int month, const QList<std::pair<QString, QVariant>>& values)
{
    StoreSession s;
    Table t(s, QStringLiteral("SUMA"));
    t.setFileName(dir.yearTable(QStringLiteral("SUMA")));
    t.open();
    // Rows are keyed by vehicle and the month's text from mcText; without a row nothing is written
    // and the call returns silently.
    if (!t.findKey({Value(gauto), Value(mcText(month))})) return;
    t.edit();
    for (const auto& [name, v] : values) {
        if (v.typeId() == QMetaType::Int)
            t.field(name).setInt(v.toInt());
        else
            t.field(name).setDouble(v.toDouble());
    }
    t.post();
}

QString RegisterData::summaryField(int month, const QString& field) const
{
    StoreSession s;
    Table t(s, QStringLiteral("SUMA"));
    t.setFileName(dir.yearTable(QStringLiteral("SUMA")));
    t.open();
    if (!t.findKey({Value(gauto), Value(mcText(month))})) return QStringLiteral("<brak>");
    return t.field(field).asString();
}

void RegisterData::trips(const QString& mc, int firstLp, int count, double km)
{
    StoreSession s;
    Table t(s, QStringLiteral("TRASA"));
    t.setFileName(dir.yearTable(QStringLiteral("TRASA")));
    t.open();
    // All count rows go in one transaction, committed only after the loop.
    Transaction tr(t);
    for (int i = 0; i < count; ++i) {
        const int lp = firstLp + i;
        t.append();
        t.field(QStringLiteral("GAUTO")).setInt(gauto);
        t.field(QStringLiteral("LP")).setInt(lp);
        t.field(QStringLiteral("MC")).setAsString(mc);
        t.field(QStringLiteral("DATA"))
            .setAsString(QStringLiteral("2019.%1.%2").arg(mc).arg(1 + i % 28, 2, 10, QChar(u'0')));
        t.field(QStringLiteral("OPIS1")).setAsString(QStringLiteral("Trasa %1").arg(lp));
        t.field(QStringLiteral("CEL1")).setAsString(QStringLiteral("Cel %1").arg(lp));
        t.field(QStringLiteral("LKM")).setDouble(km);
        t.field(QStringLiteral("STAWKA")).setDouble(0.8358);
        // The value is stored through Zaokraglij2 of km times the rate, e.g. 10 km gives 8.358
        // before rounding; the report tests expect it printed as 8,36.
        t.field(QStringLiteral("WARTOSC")).setDouble(Zaokraglij2(km * 0.8358));
        t.post();
    }
    tr.commit();
}

void RegisterData::trip(int lp, const QString& mc, const QString& opis1, const QString& opis2,
                        const QString& cel1, const QString& uwagi1, double km)
{
    StoreSession s;
    Table t(s, QStringLiteral("TRASA"));
    t.setFileName(dir.yearTable(QStringLiteral("TRASA")));
    t.open();
    t.append();
    t.field(QStringLiteral("GAUTO")).setInt(gauto);
    t.field(QStringLiteral("LP")).setInt(lp);
    t.field(QStringLiteral("MC")).setAsString(mc);
    // A single trip is always dated the 15th of its month and is posted without a transaction.
    t.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2019.%1.15").arg(mc));
    t.field(QStringLiteral("OPIS1")).setAsString(opis1);
    t.field(QStringLiteral("OPIS2")).setAsString(opis2);
    t.field(QStringLiteral("CEL1")).setAsString(cel1);
    t.field(QStringLiteral("UWAGI1")).setAsString(uwagi1);
    t.field(QStringLiteral("LKM")).setDouble(km);
    t.field(QStringLiteral("STAWKA")).setDouble(0.8358);
    t.field(QStringLiteral("WARTOSC")).setDouble(Zaokraglij2(km * 0.8358));
    t.post();
}

void RegisterData::cost(int lp, const QString& mc, const QString& numer, const QString& opis1, double value)
{
    StoreSession s;
    Table t(s, QStringLiteral("KOSZTY"));
    t.setFileName(dir.yearTable(QStringLiteral("KOSZTY")));
    t.open();
    t.append();
    t.field(QStringLiteral("GAUTO")).setInt(gauto);
    t.field(QStringLiteral("LP")).setInt(lp);
    t.field(QStringLiteral("MC")).setAsString(mc);
    // Costs are always dated the 10th of their month.
    t.field(QStringLiteral("DATA")).setAsString(QStringLiteral("2019.%1.10").arg(mc));
    t.field(QStringLiteral("NUMER")).setAsString(numer);
    t.field(QStringLiteral("OPIS1")).setAsString(opis1);
    t.field(QStringLiteral("WARTOSC")).setDouble(value);
    t.post();
}

void RegisterData::margins(int top, int left)
{
    StoreSession s;
    Table t(s, QStringLiteral("WEX"));
    t.setFileName(dir.file(QStringLiteral("WEX.DB")));
    t.open();
    // Only the first row of WEX.DB is changed: P2 takes the top margin and P3 the left one.
    t.first();
    t.edit();
    t.field(QStringLiteral("P2")).setInt(top);
    t.field(QStringLiteral("P3")).setInt(left);
    t.post();
}

} // namespace dromak::testing
