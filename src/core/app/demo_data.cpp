/*
 * Fills a year's tables with sample data through a session of its own. The vehicle table is opened
 * first; if it holds any record, the function returns true and writes nothing. Otherwise the other
 * tables are opened and each empty dictionary is filled in its own transaction. Vehicles are then
 * appended one by one, each followed by its trips and costs, and those go into two transactions
 * that are committed after the last vehicle. A StoreError ends the run, sets its message into
 * error when one is given, and returns false.
 */
#include "core/app/demo_data.h"

#include "core/app/utils.h"
#include "core/registers/date_picker.h"
#include "core/registers/rates.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include <QDate>

namespace dromak {

namespace {

// A route as the route dictionary holds it: description, purpose and distance. The trips reuse the
// same rows.
struct Route {
    const char* opis;
    const char* cel;
    double km;
};
const Route kRoutes[] = {
    {"Warszawa - Radom - Warszawa", "Spotkanie z klientem", 206},
    {"Warszawa - Łódź - Warszawa", "Dostawa towaru", 268},
    {"Warszawa - Płock", "Szkolenie pracowników", 112.5},
    {"Warszawa - Siedlce - Warszawa", "Zakup materiałów", 184},
    {"Warszawa (biuro) - urząd skarbowy", "Złożenie deklaracji", 12.5},
    {"Warszawa - Grójec - Warszawa", "Serwis u klienta", 92},
};
const char* const kPurposes[] = {"Spotkanie z klientem", "Dostawa towaru",     "Szkolenie pracowników",
                                 "Zakup materiałów",     "Złożenie deklaracji", "Serwis u klienta"};
const char* const kCosts[] = {"Paliwo", "Myjnia", "Olej silnikowy", "Przegląd techniczny", "Opony",
                              "Naprawa hamulców", "Ubezpieczenie OC"};

// A sample owner and car. poj is passed with each trip date to stawkaNaDzien to pick the trip's
// rate.
struct Owner {
    const char* naz1;
    const char* naz2;
    const char* marka;
    int poj;
};
const Owner kOwners[] = {
    {"Kowalski", "Jan", "Skoda Octavia", 1598},
    {"Nowak", "Anna", "Fiat Seicento", 899},
    {"Wiśniewski", "Piotr", "Toyota Corolla", 1798},
    {"Wójcik", "Zofia", "Opel Astra", 1398},
};

// The literals hold Polish letters as UTF-8, so they are decoded as UTF-8 rather than Latin-1.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

bool fillDemoData(const QString& katalogDanych, const QString& year, const DemoSize& size, QString* error)
{
    StoreSession session;
    // A table that does not open throws StoreError, which the catch below turns into false.
    auto open = [&](Table& t, const char* name) {
        t.setFileName(katalog::yearTablePath(katalogDanych, year, QString::fromLatin1(name)));
        t.open();
    };
    try {
        Table vehicles(session, QStringLiteral("AUTO"));
        Table trips(session, QStringLiteral("TRASA"));
        Table costs(session, QStringLiteral("KOSZTY"));
        Table rates(session, QStringLiteral("STAWKA"));
        Table routes(session, QStringLiteral("OPISTRASA"));
        Table purposes(session, QStringLiteral("OPISCEL"));
        Table kinds(session, QStringLiteral("OPISKOSZT"));
        open(vehicles, "AUTO");
        // Any vehicle counts as existing data: even empty dictionaries are left as they are and
        // the other tables are never opened.
        if (!vehicles.isEmpty()) return true;
        open(trips, "TRASA");
        open(costs, "KOSZTY");
        open(rates, "STAWKA");
        open(routes, "OPISTRASA");
        open(purposes, "OPISCEL");
        open(kinds, "OPISKOSZT");

        // Each dictionary is filled only when it is empty, so entries the user already typed are
        // kept.
        if (routes.isEmpty()) {
            Transaction tx(routes);
            for (const Route& r : kRoutes) {
                routes.append();
                routes.field(QStringLiteral("OPIS")).setAsString(u8(r.opis));
                routes.field(QStringLiteral("CEL")).setAsString(u8(r.cel));
                routes.field(QStringLiteral("LKM")).setDouble(r.km);
                routes.post();
            }
            tx.commit();
        }
        if (purposes.isEmpty()) {
            Transaction tx(purposes);
            for (const char* p : kPurposes) {
                purposes.append();
                purposes.field(QStringLiteral("NAZWA")).setAsString(u8(p));
                purposes.post();
            }
            tx.commit();
        }
        if (kinds.isEmpty()) {
            Transaction tx(kinds);
            for (const char* k : kCosts) {
                kinds.append();
                kinds.field(QStringLiteral("NAZWA")).setAsString(u8(k));
                kinds.post();
            }
            tx.commit();
        }

        // "2024" gives 2024. A year text whose first four characters are not a positive number
        // falls back to the current year.
        const int y = year.left(4).toInt() > 0 ? year.left(4).toInt() : QDate::currentDate().year();
        Transaction tripTx(trips);
        Transaction costTx(costs);
        for (int v = 0; v < size.vehicles; ++v) {
            // Owners repeat in turn: vehicle 5 takes kOwners[1].
            const Owner& o = kOwners[v % std::size(kOwners)];
            vehicles.append();
            vehicles.field(QStringLiteral("NAZ1")).setAsString(u8(o.naz1));
            vehicles.field(QStringLiteral("NAZ2")).setAsString(u8(o.naz2));
            vehicles.field(QStringLiteral("UL")).setAsString(QStringLiteral("ul. Polna %1").arg(v + 1));
            vehicles.field(QStringLiteral("KOD")).setAsString(QStringLiteral("00-950"));
            vehicles.field(QStringLiteral("MIEJSC")).setAsString(QStringLiteral("Warszawa"));
            // Odd vehicle indices are marked "Właściciel" and even ones "Pracownik".
            vehicles.field(QStringLiteral("OZN")).setAsString(v % 2 ? u8("Właściciel") : QStringLiteral("Pracownik"));
            // Plates differ per vehicle: vehicle 2 gets "WA 10274".
            vehicles.field(QStringLiteral("PNR")).setAsString(QStringLiteral("WA %1").arg(10000 + 137 * v));
            vehicles.field(QStringLiteral("POJ")).setInt(o.poj);
            vehicles.field(QStringLiteral("MARKA")).setAsString(u8(o.marka));
            vehicles.post();
            // GAUTO is never set here, so it is read back after post to link this vehicle's trips
            // and costs.
            const qint64 gauto = vehicles.field(QStringLiteral("GAUTO")).asInt();

            for (int i = 0; i < size.tripsPerVehicle; ++i) {
                // 7·i leaves the same remainder as i modulo 6, so consecutive trips step through
                // the routes in turn. For v=1, i=2: 15 % 6 = 3, the Siedlce route.
                const Route& r = kRoutes[(i * 7 + v) % std::size(kRoutes)];
                // Trips spread evenly from 1 January with integer division. With 60 trips, trip 59
                // lands 59·365/60 = 358 days on, 25 December in a non-leap year. max keeps the
                // divisor at least 1.
                const QDate day = QDate(y, 1, 1).addDays(qint64(i) * 365 / std::max(1, size.tripsPerVehicle));
                const QString data = kalendarz::doWpisu(day);
                // The rate, the month slice and the rounded km × rate value match what
                // TTRASADATAChange and TTRASALKMChange would set for an entry typed on screen.
                const double rate = stawkaNaDzien(rates, data, o.poj);
                trips.append();
                trips.field(QStringLiteral("GAUTO")).setInt(gauto);
                // Entry numbers restart at 1 for each vehicle.
                trips.field(QStringLiteral("LP")).setInt(i + 1);
                trips.field(QStringLiteral("MC")).setAsString(data.mid(5, 2));
                trips.field(QStringLiteral("DATA")).setAsString(data);
                trips.field(QStringLiteral("OPIS1")).setAsString(u8(r.opis));
                trips.field(QStringLiteral("CEL1")).setAsString(u8(r.cel));
                trips.field(QStringLiteral("LKM")).setDouble(r.km);
                trips.field(QStringLiteral("STAWKA")).setDouble(rate);
                trips.field(QStringLiteral("WARTOSC")).setDouble(Zaokraglij2(r.km * rate));
                trips.post();
            }
            for (int i = 0; i < size.costsPerVehicle; ++i) {
                // Costs start on 3 January and spread over 360 days. With 24 costs they fall 15
                // days apart, the last 345 days on.
                const QDate day = QDate(y, 1, 3).addDays(qint64(i) * 360 / std::max(1, size.costsPerVehicle));
                const QString data = kalendarz::doWpisu(day);
                costs.append();
                costs.field(QStringLiteral("GAUTO")).setInt(gauto);
                costs.field(QStringLiteral("LP")).setInt(i + 1);
                costs.field(QStringLiteral("MC")).setAsString(data.mid(5, 2));
                costs.field(QStringLiteral("DATA")).setAsString(data);
                // Gives invoice numbers such as "FV 3/2024".
                costs.field(QStringLiteral("NUMER")).setAsString(QStringLiteral("FV %1/%2").arg(i + 1).arg(y));
                costs.field(QStringLiteral("OPIS1")).setAsString(u8(kCosts[(i + v) % std::size(kCosts)]));
                // Values run from 80.49 to 479.49. For i=1, v=1: (37+11) % 400 = 48, giving
                // 128.49.
                costs.field(QStringLiteral("WARTOSC")).setDouble(Zaokraglij2(80.0 + (i * 37 + v * 11) % 400 + 0.49));
                costs.post();
            }
        }
        // Trips and costs are committed only after every vehicle is done; the vehicles were posted
        // outside any transaction.
        tripTx.commit();
        costTx.commit();
    } catch (const StoreError& e) {
        if (error) *error = e.message();
        return false;
    }
    return true;
}

} // namespace dromak
