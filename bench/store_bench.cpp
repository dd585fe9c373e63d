// Times the table engine against the plain SQLite C API doing the same work on the same kind of
// files, in one run, and prints medians and ratios. Not run by CTest.
//
//   dromak_bench_store [--reps N] [--rows N] [--only insert|scan|switch|open] [--side ours|raw|both]

#include "bench_trips.h"
#include "median.h"

#include "core/store/store_error.h"
#include "core/store/store_session.h"
#include "core/store/table.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace dromak;
using dromak::bench::median;
using namespace dromak::bench;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// --- raw SQLite -----------------------------------------------------------------------------

[[noreturn]] void rawFail(sqlite3* db, const char* what)
{
    // Throws with the connection's own SQLite message. A null db means sqlite3_open_v2 could not
    // even allocate a handle, so there is no connection to ask and "out of memory" is used
    // instead.
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// A connection set up the way the engine sets up its own: same journal, same syncing.
class RawDb {
public:
    // Opens an existing file read-write but without SQLITE_OPEN_CREATE, so a missing path throws
    // instead of quietly creating an empty database.
    explicit RawDb(const QString& path)
    {
        const QByteArray p = QFile::encodeName(path);
        if (sqlite3_open_v2(p.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // The message is copied before sqlite3_close because closing frees the handle it lives
            // in; sqlite3_close also accepts the null handle left when allocation failed.
            const std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw std::runtime_error("open " + p.toStdString() + ": " + msg);
        }
        // The busy timeout makes a locked file retry for up to 3000 ms instead of returning
        // SQLITE_BUSY at once.
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, 3000);
        exec("PRAGMA journal_mode=DELETE");
        exec("PRAGMA synchronous=FULL");
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    [[nodiscard]] sqlite3* get() const { return m_db; }
    void exec(const char* sql)
    {
        // Any failing statement throws, using the SQL text itself as the context of the message.
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) rawFail(m_db, sql);
    }

private:
    sqlite3* m_db = nullptr;
};

class RawStmt {
public:
    // The byte length of the UTF-8 copy is passed, so SQLite needs no terminator. Only the first
    // statement in sql is prepared, and a failure throws with the SQL as context.
    RawStmt(const RawDb& db, const QString& sql)
    {
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(db.get(), u.constData(), int(u.size()), &m_s, nullptr) != SQLITE_OK)
            rawFail(db.get(), u.constData());
    }
    ~RawStmt() { sqlite3_finalize(m_s); }
    RawStmt(const RawStmt&) = delete;
    RawStmt& operator=(const RawStmt&) = delete;
    [[nodiscard]] sqlite3_stmt* get() const { return m_s; }

private:
    sqlite3_stmt* m_s = nullptr;
};

// Column order of the trip table as tripFields() yields it. SELECT lists, INSERT lists and the
// read kinds all come from this one order, so column c of any result row is read with kinds[c].
struct Layout {
    QList<FieldDef> fields = tripFields();
    std::vector<ReadKind> kinds;
    QString columns; // "GAUTO","LP",...

    Layout()
    {
        QStringList cols;
        for (const FieldDef& f : std::as_const(fields)) {
            kinds.push_back(readKind(f.type));
            // Each name is double-quoted so SQLite takes it as an identifier whatever it spells.
            cols << u'"' + f.name + u'"';
        }
        columns = cols.join(u',');
    }
    // 1-based position of a field, as SQL parameters and 0-based columns + 1 count.
    [[nodiscard]] int param(const char* name) const
    {
        // Linear search over the fields; rawInsert calls it only before its clock starts, never
        // per row. If GAUTO is the first field, for example, it returns 1.
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (fields[i].name == QLatin1String(name)) return int(i) + 1;
        throw std::logic_error(std::string("no field ") + name);
    }
};

// Built on first use and then shared by every raw function, so the field list is read and quoted
// only once per run.
const Layout& layout()
{
    static const Layout l;
    return l;
}

// Appends trips of one vehicle in one transaction, keeping the engine's auto-increment counter
// as the engine does (read once, written back with the commit).
double rawInsert(const QString& path, const TripGenerator& gen, qint64 gauto, int rows)
{
    const Layout& L = layout();
    // All parameter positions are found up front, so name lookups stay out of the timed loop.
    const int pGauto = L.param("GAUTO"), pLp = L.param("LP"), pAuto = L.param("AUTO"), pMc = L.param("MC"),
              pData = L.param("DATA"), pOpis1 = L.param("OPIS1"), pOpis2 = L.param("OPIS2"),
              pCel1 = L.param("CEL1"), pCel2 = L.param("CEL2"), pStawka = L.param("STAWKA"),
              pWartosc = L.param("WARTOSC"), pUwagi1 = L.param("UWAGI1"), pUwagi2 = L.param("UWAGI2"),
              pLkm = L.param("LKM");
    // One placeholder per field, so every column of the table appears in the INSERT, including the
    // ones never bound.
    QStringList marks;
    for (qsizetype i = 0; i < L.fields.size(); ++i)
        marks << QStringLiteral("?");
    // The connection is opened before t0, so only the transaction itself is timed.
    RawDb db(path);
    const auto t0 = Clock::now();
    db.exec("BEGIN");
    // Numbering starts at 1 when dromak_meta has no autoinc row; std::max also lifts a stored
    // value below 1 up to 1, so a stored 0 still yields AUTO 1.
    qint64 next = 1;
    {
        // The inner scope finalizes this SELECT before the INSERT statement is prepared.
        RawStmt q(db, QStringLiteral("SELECT value FROM dromak_meta WHERE key='autoinc'"));
        if (sqlite3_step(q.get()) == SQLITE_ROW) next = std::max<qint64>(1, sqlite3_column_int64(q.get(), 0));
    }
    {
        RawStmt ins(db,
                    QStringLiteral("INSERT INTO \"TRASA\"(%1) VALUES(%2)").arg(L.columns, marks.join(u',')));
        sqlite3_stmt* s = ins.get();
        // Reserves are never bound, so they stay NULL. Each text lives until its row is written.
        std::array<QByteArray, 8> utf8;
        // An empty QString is bound as NULL rather than as an empty text. Other text is bound with
        // SQLITE_STATIC, pointing into utf8[slot]; each of the eight text columns has its own
        // slot, so one column's bytes are not replaced while the row is still bound.
        auto text = [&](int param, size_t slot, const QString& v) {
            if (v.isEmpty()) {
                sqlite3_bind_null(s, param);
                return;
            }
            utf8[slot] = v.toUtf8();
            sqlite3_bind_text(s, param, utf8[slot].constData(), int(utf8[slot].size()), SQLITE_STATIC);
        };
        for (int lp = 1; lp <= rows; ++lp) {
            // Rows are numbered lp 1..rows for the given vehicle, and each takes the next counter
            // value for AUTO, so after the loop next has grown by rows.
            const Trip t = gen.trip(gauto, lp);
            sqlite3_bind_int64(s, pGauto, t.gauto);
            sqlite3_bind_int64(s, pLp, t.lp);
            sqlite3_bind_int64(s, pAuto, next++);
            text(pMc, 0, t.mc);
            text(pData, 1, t.data);
            text(pOpis1, 2, t.opis1);
            text(pOpis2, 3, t.opis2);
            text(pCel1, 4, t.cel1);
            text(pCel2, 5, t.cel2);
            sqlite3_bind_double(s, pStawka, t.stawka);
            sqlite3_bind_double(s, pWartosc, t.wartosc);
            text(pUwagi1, 6, t.uwagi1);
            text(pUwagi2, 7, t.uwagi2);
            sqlite3_bind_double(s, pLkm, t.lkm);
            if (sqlite3_step(s) != SQLITE_DONE) rawFail(db.get(), "insert trip");
            // Resetting makes the statement reusable; bindings survive a reset, but every
            // parameter except the reserves is bound again on each row anyway.
            sqlite3_reset(s);
        }
    }
    {
        // Stores the value after the last AUTO used, so a later insert continues the numbering.
        // For example, counter 1 and 100000 rows give AUTO 1..100000 and store 100001.
        RawStmt q(db, QStringLiteral("INSERT OR REPLACE INTO dromak_meta(key, value) VALUES('autoinc', ?)"));
        sqlite3_bind_int64(q.get(), 1, next);
        if (sqlite3_step(q.get()) != SQLITE_DONE) rawFail(db.get(), "autoinc");
    }
    // The clock stops after COMMIT, so the journal syncing required by synchronous=FULL is
    // included; closing the connection happens after the return value is taken and is not timed.
    db.exec("COMMIT");
    return msSince(t0);
}

// Every column of the current row; text becomes a QString, as the program needs it, unless
// asBytes asks for the bare UTF-8 (shown for reference only).
void rawReadRow(sqlite3_stmt* s, Checksum& sum, bool asBytes = false)
{
    // Columns are read by position in layout order, which matches every SELECT list built from
    // layout().columns.
    const std::vector<ReadKind>& kinds = layout().kinds;
    for (int c = 0, n = int(kinds.size()); c < n; ++c) {
        switch (kinds[size_t(c)]) {
        case ReadKind::Int:
            sum.addInt(sqlite3_column_int64(s, c));
            break;
        case ReadKind::Double:
            sum.addDouble(sqlite3_column_double(s, c));
            break;
        case ReadKind::Text: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            const int bytes = sqlite3_column_bytes(s, c);
            // Instead of decoding, folds in the byte length and, for non-empty text, the first and
            // last byte packed into one number. "AB" folds 2, then (0x41<<8)|0x42. This gives a
            // different checksum from the QString path, so it serves only as a timing reference.
            if (asBytes) {
                sum.addInt(bytes);
                if (bytes > 0)
                    sum.addInt((qint64(static_cast<unsigned char>(p[0])) << 8) |
                               static_cast<unsigned char>(p[bytes - 1]));
            } else {
                // A NULL column arrives here as zero bytes.
                sum.addText(QString::fromUtf8(p, bytes));
            }
            break;
        }
        }
    }
}

// Outcome of one full scan: the elapsed time, the number of rows seen, and the checksum over every
// value read.
struct ScanResult {
    double ms = 0;
    qint64 rows = 0;
    std::uint64_t checksum = 0;
};

ScanResult rawScan(const QString& path, bool asBytes = false)
{
    ScanResult r;
    Checksum sum;
    // The clock covers opening, preparing, stepping and, through the end of the inner scope,
    // finalizing and closing, just as the engine scan times its own open() and close().
    const auto t0 = Clock::now();
    {
        RawDb db(path);
        // A fixed order makes the sequence of values folded into the checksum the same on every
        // run.
        RawStmt q(db, QStringLiteral("SELECT %1 FROM \"TRASA\" ORDER BY GAUTO, LP").arg(layout().columns));
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            ++r.rows;
            rawReadRow(q.get(), sum, asBytes);
        }
        // The loop stops at the first result that is not SQLITE_ROW; anything other than
        // SQLITE_DONE is an error.
        if (rc != SQLITE_DONE) rawFail(db.get(), "scan");
    }
    // Taken after the scope ends, so the destructors' finalize and close are inside the
    // measurement.
    r.ms = msSince(t0);
    r.checksum = sum.value();
    return r;
}

// One switch per entry; the vehicles alternate 2, 1, 2, ... as the engine's master moves.
std::vector<double> rawSwitch(const QString& path, int switches, int perVehicle, Checksum& firstRows)
{
    // One connection and one prepared statement serve every switch; each sample covers only the
    // binding, stepping and reset for that switch.
    std::vector<double> samples;
    RawDb db(path);
    RawStmt q(db, QStringLiteral("SELECT %1 FROM \"TRASA\" WHERE GAUTO=? ORDER BY LP").arg(layout().columns));
    Checksum all;
    for (int k = 0; k < switches; ++k) {
        const auto t0 = Clock::now();
        // k = 0 selects vehicle 2, k = 1 selects vehicle 1, and so on, so every switch changes
        // vehicle.
        sqlite3_bind_int64(q.get(), 1, k % 2 == 0 ? 2 : 1);
        int rows = 0, rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            rawReadRow(q.get(), all);
            // Every row goes into all, so every column of every trip is read. Only the first row
            // is also folded into firstRows, which run compares with the engine's checksum.
            if (rows++ == 0) rawReadRow(q.get(), firstRows);
        }
        if (rc != SQLITE_DONE) rawFail(db.get(), "switch");
        // A reset is needed before the parameter can be bound again for the next switch.
        sqlite3_reset(q.get());
        samples.push_back(msSince(t0));
        // The count is checked after the sample is stored, so the check is not timed.
        if (rows != perVehicle) throw std::runtime_error("raw switch read a wrong number of trips");
    }
    return samples;
}

// --- the engine -----------------------------------------------------------------------------

struct OurTripFields {
    // Handles are looked up once in the constructor, so set() does no name lookups per row.
    Field gauto, lp, mc, data, opis1, opis2, cel1, cel2, stawka, wartosc, uwagi1, uwagi2, lkm;

    explicit OurTripFields(Table& t)
        : gauto(t.field(QStringLiteral("GAUTO")))
        , lp(t.field(QStringLiteral("LP")))
        , mc(t.field(QStringLiteral("MC")))
        , data(t.field(QStringLiteral("DATA")))
        , opis1(t.field(QStringLiteral("OPIS1")))
        , opis2(t.field(QStringLiteral("OPIS2")))
        , cel1(t.field(QStringLiteral("CEL1")))
        , cel2(t.field(QStringLiteral("CEL2")))
        , stawka(t.field(QStringLiteral("STAWKA")))
        , wartosc(t.field(QStringLiteral("WARTOSC")))
        , uwagi1(t.field(QStringLiteral("UWAGI1")))
        , uwagi2(t.field(QStringLiteral("UWAGI2")))
        , lkm(t.field(QStringLiteral("LKM")))
    {
    }

    // Copies one generated trip into the current record. Text goes through setAsString, integers
    // through setInt and the rates and distance through setDouble.
    void set(const Trip& t)
    {
        gauto.setInt(t.gauto);
        lp.setInt(t.lp);
        mc.setAsString(t.mc);
        data.setAsString(t.data);
        opis1.setAsString(t.opis1);
        opis2.setAsString(t.opis2);
        cel1.setAsString(t.cel1);
        cel2.setAsString(t.cel2);
        stawka.setDouble(t.stawka);
        wartosc.setDouble(t.wartosc);
        uwagi1.setAsString(t.uwagi1);
        uwagi2.setAsString(t.uwagi2);
        lkm.setDouble(t.lkm);
    }
};

// Every field of a cursor, looked up once, with the way it is read.
std::vector<std::pair<Field, ReadKind>> allFields(Table& t)
{
    // Pairs follow the order of fieldDefs(), each with its read kind taken from the field type.
    std::vector<std::pair<Field, ReadKind>> out;
    for (const FieldDef& f : t.fieldDefs())
        out.emplace_back(t.field(f.name), readKind(f.type));
    return out;
}

// Engine counterpart of rawReadRow: the same three read kinds feed the same Checksum calls, so
// equal data in the same order gives equal checksums.
void oursReadRow(const std::vector<std::pair<Field, ReadKind>>& fields, Checksum& sum)
{
    for (const auto& [f, kind] : fields) {
        switch (kind) {
        case ReadKind::Int:
            sum.addInt(f.asInt());
            break;
        case ReadKind::Double:
            sum.addDouble(f.asDouble());
            break;
        case ReadKind::Text:
            sum.addText(f.asString());
            break;
        }
    }
}

// Always writes vehicle 1 with lp 1..rows, the same trips that rawInsert(path, gen, 1, rows)
// writes in run.
double oursInsert(const QString& path, const TripGenerator& gen, int rows)
{
    StoreSession session;
    Table t(session, QStringLiteral("TRASA"));
    t.setFileName(path);
    t.open();
    t.disableControls(); // as a batch does: no view follows the rows
    OurTripFields f(t);
    // open(), disableControls() and the field lookups all happen before t0, so only the
    // transaction is timed.
    const auto t0 = Clock::now();
    {
        Transaction tx(t);
        for (int lp = 1; lp <= rows; ++lp) {
            const Trip trip = gen.trip(1, lp);
            t.insert();
            f.set(trip);
            t.post();
        }
        tx.commit();
    }
    const double ms = msSince(t0);
    // Checked after the clock has stopped and before close, so the check costs nothing in the
    // sample.
    if (t.recordCount() != rows) throw std::runtime_error("engine insert: wrong record count");
    t.close();
    return ms;
}

ScanResult oursScan(const QString& path)
{
    ScanResult r;
    Checksum sum;
    StoreSession session;
    Table t(session, QStringLiteral("TRASA"));
    t.setFileName(path);
    t.disableControls();
    // Unlike the insert, open() is inside the timing here, and so is close(), matching rawScan.
    const auto t0 = Clock::now();
    t.open();
    const auto fields = allFields(t);
    for (t.first(); !t.eof(); t.next()) {
        ++r.rows;
        oursReadRow(fields, sum);
    }
    t.close();
    r.ms = msSince(t0);
    r.checksum = sum.value();
    return r;
}

// The vehicle table is made the master of the trips through GAUTO on both sides, so each move of
// the vehicle cursor changes which trips the detail holds.
std::vector<double> oursSwitch(const QString& tripPath, const QString& vehiclePath, int switches,
                               int perVehicle, Checksum& firstRows)
{
    std::vector<double> samples;
    StoreSession session;
    Table vehicles(session, QStringLiteral("AUTO"));
    vehicles.setFileName(vehiclePath);
    vehicles.open();
    Table trips(session, QStringLiteral("TRASA"));
    trips.setFileName(tripPath);
    trips.setMaster(&vehicles, QStringLiteral("GAUTO"), QStringLiteral("GAUTO"));
    trips.open();
    vehicles.disableControls();
    trips.disableControls();
    const auto fields = allFields(trips);
    // Each switch moves the master one record, next() when recNo() is 0 and prior() otherwise,
    // then reads only the first trip of the new detail set. The raw side, by contrast, steps
    // through all of that vehicle's trips.
    for (int k = 0; k < switches; ++k) {
        const auto t0 = Clock::now();
        if (vehicles.recNo() == 0)
            vehicles.next();
        else
            vehicles.prior();
        trips.first();
        oursReadRow(fields, firstRows);
        samples.push_back(msSince(t0));
        // The record count is checked after the sample is stored and is not part of the timing.
        if (trips.recordCount() != perVehicle) throw std::runtime_error("engine switch: wrong record count");
    }
    return samples;
}

// Reuses one Table object for count open/close cycles; each sample times exactly one open()
// followed by one close().
std::vector<double> oursOpen(const QString& path, const QString& name, int count)
{
    std::vector<double> samples;
    StoreSession session;
    Table t(session, name);
    t.setFileName(path);
    for (int i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        t.open();
        t.close();
        samples.push_back(msSince(t0));
    }
    return samples;
}

// --- fixtures -------------------------------------------------------------------------------

void createTrips(StoreSession& s, const QString& path)
{
    // Both sides' files are made through createTable, so they share the schema and indexes.
    s.createTable(path, QStringLiteral("TRASA"), tripFields(), tripIndexes());
}

QString createVehicles(StoreSession& s, const QString& dir)
{
    // The fixed name AUTO.DB inside dir lets the open measurement in run find and reuse a file
    // already made for the switch.
    const QString path = dir + QStringLiteral("/AUTO.DB");
    s.createTable(path, QStringLiteral("AUTO"), vehicleFields(), vehicleIndexes());
    Table t(s, QStringLiteral("AUTO"));
    t.setFileName(path);
    t.open();
    const std::array<std::pair<QString, QString>, 2> cars = {
        std::pair{QStringLiteral("Firma Handlowa „Zorza” Sp. z o.o."), QStringLiteral("KR 4J771")},
        std::pair{QStringLiteral("Zakład Usługowy Jan Wiśniewski"), QStringLiteral("KRA 29PL")}};
    // The first vehicle gets 1598 and every vehicle after it gets 1248.
    int poj = 1598;
    for (const auto& [name, plate] : cars) {
        t.append();
        t.field(QStringLiteral("NAZ1")).setAsString(name);
        t.field(QStringLiteral("PNR")).setAsString(plate);
        t.field(QStringLiteral("POJ")).setInt(poj);
        t.post();
        poj = 1248;
    }
    t.close();
    return path;
}

// --- output ---------------------------------------------------------------------------------

struct Line {
    std::string what;
    std::optional<double> ours, raw;
    std::optional<double> target; // highest acceptable ratio
    std::string unit = "ms";
};

void printTable(const std::vector<Line>& lines)
{
    std::printf("\n%-46s %12s %12s %8s %8s\n", "measurement (median)", "ours", "raw", "ratio", "target");
    std::printf("%s\n", std::string(90, '-').c_str());
    for (const Line& l : lines) {
        auto cell = [&](const std::optional<double>& v) {
            char b[32];
            if (v)
                std::snprintf(b, sizeof b, "%9.2f %s", *v, l.unit.c_str());
            else
                std::snprintf(b, sizeof b, "%12s", "-");
            return std::string(b);
        };
        std::string ratio = "-", target = "-", verdict;
        // The raw time must be above zero, so there is no division by zero. For example, ours 30
        // ms and raw 12 ms give 2.50x; against a target of 3 that prints "<=3x" and ok.
        if (l.ours && l.raw && *l.raw > 0) {
            const double q = *l.ours / *l.raw;
            char b[32];
            std::snprintf(b, sizeof b, "%.2fx", q);
            ratio = b;
            if (l.target) {
                std::snprintf(b, sizeof b, "<=%.0fx", *l.target);
                target = b;
                verdict = q <= *l.target ? "  ok" : "  OVER";
            }
        }
        std::printf("%-46s %12s %12s %8s %8s%s\n", l.what.c_str(), cell(l.ours).c_str(), cell(l.raw).c_str(),
                    ratio.c_str(), target.c_str(), verdict.c_str());
    }
}

// Defaults: 5 repetitions, 100000 trips, every measurement, both sides.
struct Options {
    int reps = 5;
    int rows = 100000;
    QString only;
    bool ours = true, raw = true;
};

[[noreturn]] void usage(int code)
{
    std::fprintf(
        code ? stderr : stdout,
        "usage: dromak_bench_store [--reps N] [--rows N] [--only insert|scan|switch|open] "
        "[--side ours|raw|both]\n"
        "  --reps N   repetitions of each measurement (default 5)\n"
        "  --rows N   trips in the big table (default 100000; the master switch uses N/2 per vehicle)\n"
        "  --only X   run one measurement (handy under a profiler)\n"
        "  --side S   time only the engine or only raw SQLite (handy under a profiler)\n");
    std::exit(code);
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            // A flag given as the last argument, with no value after it, ends with usage status 2.
            if (i + 1 >= argc) usage(2);
            return argv[++i];
        };
        if (a == "--help" || a == "-h") usage(0);
        auto number = [&]() {
            const std::string v = value();
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // Accepts only a whole decimal from 1 to 100000000. "5x", an empty value, 0 and
            // overflowing input (strtol gives LONG_MAX) are all refused with status 2.
            if (v.empty() || *end || n < 1 || n > 100000000) usage(2);
            return int(n);
        };
        if (a == "--reps") {
            o.reps = number();
        } else if (a == "--rows") {
            o.rows = number();
        } else if (a == "--only") {
            o.only = QString::fromStdString(value());
            if (!QStringList{"insert", "scan", "switch", "open"}.contains(o.only)) usage(2);
        } else if (a == "--side") {
            const std::string s = value();
            if (s != "ours" && s != "raw" && s != "both") usage(2);
            // "both" leaves both sides on; "ours" or "raw" turns the other one off.
            o.ours = s != "raw";
            o.raw = s != "ours";
        } else {
            usage(2);
        }
    }
    // At least 2 rows are needed because the switch gives each of two vehicles rows/2 trips.
    if (o.reps < 1 || o.rows < 2) usage(2);
    return o;
}

int run(const Options& o)
{
    // An empty --only selects every measurement.
    auto wanted = [&](const char* m) { return o.only.isEmpty() || o.only == QLatin1String(m); };
    // The directory and all files in it are removed when tmp goes out of scope at the end of run.
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/dromak-bench-XXXXXX"));
    if (!tmp.isValid()) throw std::runtime_error("no temporary directory");
    const QString dir = tmp.path();
    StoreSession setup;
    std::vector<Line> lines;
    bool agree = true;
    // Prints one cross-check and folds it into agree; a single disagreement makes run return 2.
    auto report = [&](const char* what, bool same) {
        std::printf("  check: %-60s %s\n", what, same ? "agree" : "DISAGREE");
        agree = agree && same;
    };

#ifdef NDEBUG
    const char* build = "optimised (NDEBUG)";
#else
    const char* build = "NOT optimised - numbers mean little";
#endif
    std::printf("Dromak table engine vs raw SQLite %s; %d trips, %d repetitions; build %s; files in %s\n",
                sqlite3_libversion(), o.rows, o.reps, build, qPrintable(dir));

    const TripGenerator gen(o.rows);
    QString tripFile; // a full trip table written by the engine, or by raw SQLite when only that ran

    // 1. Bulk insert, a fresh pair of files each repetition, sides interleaved against drift.
    if (wanted("insert")) {
        std::printf("insert ...\n");
        std::vector<double> ours, raw;
        QString lastOurs, lastRaw;
        // Each repetition writes a fresh file per side. The previous one is removed only after the
        // next is written, so the last file of each side remains for the check and for later
        // measurements.
        for (int r = 0; r < o.reps; ++r) {
            const QString po = dir + QStringLiteral("/ins_ours_%1.DB").arg(r);
            const QString pr = dir + QStringLiteral("/ins_raw_%1.DB").arg(r);
            if (o.ours) {
                createTrips(setup, po);
                ours.push_back(oursInsert(po, gen, o.rows));
                if (!lastOurs.isEmpty()) QFile::remove(lastOurs);
                lastOurs = po;
            }
            if (o.raw) {
                createTrips(setup, pr);
                raw.push_back(rawInsert(pr, gen, 1, o.rows));
                if (!lastRaw.isEmpty()) QFile::remove(lastRaw);
                lastRaw = pr;
            }
        }
        // Both files are read by the same raw scan, so a difference can only come from the stored
        // data, not from the reader.
        if (!lastOurs.isEmpty() && !lastRaw.isEmpty())
            report("files written by the engine and by raw SQLite hold the same",
                   rawScan(lastOurs).checksum == rawScan(lastRaw).checksum);
        // Later measurements use the engine's file when the engine side ran, and raw SQLite's file
        // otherwise.
        tripFile = lastOurs.isEmpty() ? lastRaw : lastOurs;
        Line l{"insert " + std::to_string(o.rows) + " trips, one transaction", {}, {}, 2.0};
        if (o.ours) l.ours = median(ours);
        if (o.raw) l.raw = median(raw);
        lines.push_back(l);
    }
    // Builds a trip file with raw SQLite when the insert step was skipped but scan or open needs
    // one.
    if (tripFile.isEmpty() && (wanted("scan") || wanted("open"))) {
        tripFile = dir + QStringLiteral("/TRASA.DB");
        createTrips(setup, tripFile);
        rawInsert(tripFile, gen, 1, o.rows);
    }

    // 2. Full scan of one file by both sides: open, read every field of every trip, close.
    if (wanted("scan")) {
        std::printf("scan ...\n");
        std::vector<double> ours, raw, bytes;
        ScanResult so, sr;
        // The warm-up scan is not recorded.
        if (o.ours) (void)oursScan(tripFile); // warm the page cache for both
        for (int r = 0; r < o.reps; ++r) {
            if (o.ours) {
                so = oursScan(tripFile);
                ours.push_back(so.ms);
            }
            if (o.raw) {
                sr = rawScan(tripFile);
                raw.push_back(sr.ms);
                // The bare-UTF-8 scan is timed each repetition, but its checksum is never
                // compared.
                bytes.push_back(rawScan(tripFile, true).ms);
            }
        }
        // so and sr hold only the last repetition, so the check compares the final scans.
        if (o.ours && o.raw)
            report("scan checksums of engine and raw SQLite",
                   so.checksum == sr.checksum && so.rows == sr.rows);
        Line l{"scan " + std::to_string(o.rows) + " trips, every field", {}, {}, 3.0};
        if (o.ours) l.ours = median(ours);
        if (o.raw) l.raw = median(raw);
        lines.push_back(l);
        if (o.raw) lines.push_back({"  (raw reading text as bare UTF-8, reference)", {}, median(bytes), {}});
    }

    // 3. Master switch between two vehicles of rows/2 trips each.
    if (wanted("switch")) {
        std::printf("switch ...\n");
        // With 100000 rows this gives 50000 trips per vehicle; with 5 rows it gives 2 per vehicle
        // and 4 trips in the file.
        const int per = o.rows / 2;
        const QString tripPath = dir + QStringLiteral("/SWITCH_TRASA.DB");
        createTrips(setup, tripPath);
        const TripGenerator half(per);
        // Both vehicles get lp 1..per from the same per-sized generator.
        rawInsert(tripPath, half, 1, per);
        rawInsert(tripPath, half, 2, per);
        const QString vehiclePath = createVehicles(setup, dir);
        constexpr int kSwitches = 4;
        std::vector<double> ours, raw;
        Checksum warm, firstOurs, firstRaw;
        // Two warm-up switches whose samples and checksum are thrown away.
        if (o.ours) (void)oursSwitch(tripPath, vehiclePath, 2, per, warm);
        for (int r = 0; r < o.reps; ++r) {
            if (o.ours) {
                // All switch samples are pooled, so the median is taken over reps × 4 values.
                const auto s = oursSwitch(tripPath, vehiclePath, kSwitches, per, firstOurs);
                ours.insert(ours.end(), s.begin(), s.end());
            }
            if (o.raw) {
                const auto s = rawSwitch(tripPath, kSwitches, per, firstRaw);
                raw.insert(raw.end(), s.begin(), s.end());
            }
        }
        if (o.ours && o.raw)
            report("first trip after each switch, engine and raw", firstOurs.value() == firstRaw.value());
        Line l{"master switch, " + std::to_string(per) + " trips per vehicle", {}, {}, 3.0, "ms"};
        if (o.ours) l.ours = median(ours);
        if (o.raw) l.raw = median(raw);
        lines.push_back(l);
    }

    // 4. Opening, engine only.
    if (wanted("open") && o.ours) {
        std::printf("open ...\n");
        (void)oursOpen(tripFile, QStringLiteral("TRASA"), 1);
        lines.push_back({"open+close TRASA (" + std::to_string(o.rows) + " trips)",
                         median(oursOpen(tripFile, QStringLiteral("TRASA"), o.reps)),
                         {},
                         {}});
        // Reuses AUTO.DB when the switch step has already created it.
        const QString vehiclePath = QFile::exists(dir + QStringLiteral("/AUTO.DB"))
                                        ? dir + QStringLiteral("/AUTO.DB")
                                        : createVehicles(setup, dir);
        (void)oursOpen(vehiclePath, QStringLiteral("AUTO"), 5);
        // AUTO is opened 20 times per repetition, for example 100 times at the default of 5.
        lines.push_back({"open+close AUTO (2 vehicles)",
                         median(oursOpen(vehiclePath, QStringLiteral("AUTO"), o.reps * 20)),
                         {},
                         {}});
    }

    printTable(lines);
    std::printf("\nHow the sides compare:\n");
    if (wanted("insert"))
        std::printf("  insert: engine insert()/set fields/post() per trip in one Transaction (field handles "
                    "looked up\n"
                    "          once, controls disabled); raw: one prepared INSERT of all 21 columns in "
                    "BEGIN/COMMIT, texts\n"
                    "          converted from the same QStrings to UTF-8 per trip, AUTO numbered from the "
                    "file's counter\n"
                    "          and the counter written back. Same schema and indexes (both files made by "
                    "createTable),\n"
                    "          journal_mode=DELETE, synchronous=FULL. Timed from the transaction's start to "
                    "its commit.\n");
    if (wanted("scan"))
        std::printf(
            "  scan:   one file for both; engine open(), first()/next() to eof(), every field read (asInt,\n"
            "          asDouble, asString), close(); raw: open with the same pragmas, SELECT every column "
            "ORDER BY\n"
            "          GAUTO, LP, each read with sqlite3_column_int64/_double/_text, text made a QString, "
            "close.\n"
            "          Both fold every value into the same checksum.\n");
    if (wanted("switch"))
        std::printf(
            "  switch: per switch (%d repetitions x 4 switches): engine master next()/prior() (the detail\n"
            "          re-reads its set), detail first(), every field of that trip; raw: SELECT every "
            "column\n"
            "          WHERE GAUTO=? ORDER BY LP, stepping through all trips of the vehicle, reading every "
            "column.\n",
            o.reps);
    if (wanted("open"))
        std::printf("  open:   engine open()+close(), which loads the whole set; no raw counterpart.\n");
    // A disagreement returns 2; main returns 1 on any exception, and a clean run returns 0.
    if (!agree) {
        std::printf("\nThe two sides read different data: the ratios above mean nothing.\n");
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Parsing happens outside the try block; bad arguments end the program inside usage() with
    // status 2.
    const Options o = parse(argc, argv);
    try {
        return run(o);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "engine error: %s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    return 1;
}
