// Measures the data set layer on 100,000 rows shaped like a bill line listing:
// opening a query's rows and walking them, filtering a MemTable, and the memory
// the rows hold. Each is set against a plain loop doing the same work over the
// same rows in a std::vector, both as the rows of QVariants the server hands
// over and as plain structs. A real query through appserver on loopback is
// timed as well, to show where the time of an opening goes.
#include "dataset.h"
#include "memtable.h"
#include "query.h"
#include "remoteconnection.h"
#include "resultset.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <vector>

namespace
{

// Every measurement and every per-row figure uses this count; the generated rows, the server table
// and the ns/row division all follow it.
constexpr int Rows = 100'000;
// perRow keeps the fastest of this many runs, so one slow run caused by other load on the machine
// does not count.
constexpr int Runs = 7;

// The same eight columns as makeRows, held as typed members; it is the fastest baseline each
// report line is set against.
struct PlainRow {
    qint64 bh;
    qint64 djBh;
    QString clmc;
    QString clgg;
    Decimal sl;
    Decimal dj;
    QDate rq;
    // A null QString where the row's bz is an invalid QVariant, so !bz.isNull() matches
    // row[7].isValid() in the walks.
    QString bz; // mostly null
};

// Builds the rows in memory, without a server, so the layer and both baselines read exactly the
// same values.
ResultSet makeRows()
{
    static const char16_t *const names[] = {u"钢管", u"扣件", u"钢模板", u"顶托", u"跳板"};
    static const char16_t *const specs[] = {u"6m", u"3m", u"直角", u"P3015", u"4m"};
    ResultSet r;
    r.columns = {{QStringLiteral("bh"), ColumnType::Integer, 0},
                 {QStringLiteral("dj_bh"), ColumnType::Integer, 0},
                 {QStringLiteral("clmc"), ColumnType::Text, 0},
                 {QStringLiteral("clgg"), ColumnType::Text, 0},
                 {QStringLiteral("sl"), ColumnType::Decimal, 4},
                 {QStringLiteral("dj"), ColumnType::Decimal, 7},
                 {QStringLiteral("rq"), ColumnType::Date, 0},
                 {QStringLiteral("bz"), ColumnType::Text, 0}};
    r.rows.reserve(Rows);
    const QDate start(2012, 1, 1);
    for (int i = 0; i < Rows; ++i) {
        // Seven lines share each dj_bh (i=13 gives 2); a spec holds for five rows in a row; sl is
        // (i*7919)%2,000,000 units at four decimals, so i=3 gives 2.3757 and never reaches 200; rq
        // repeats every 365 days; bz is set only where i%10==0, 10,000 rows in all.
        r.rows.append(QVariantList{
            QVariant::fromValue(qint64(i + 1)), QVariant::fromValue(qint64(i / 7 + 1)),
            QString::fromUtf16(names[i % 5]), QString::fromUtf16(specs[(i / 5) % 5]),
            QVariant::fromValue(Decimal::fromUnits((i * 7919) % 2'000'000, 4)),
            QVariant::fromValue(Decimal::fromUnits(150'000 + i % 1000, 7)), start.addDays(i % 365),
            i % 10 == 0 ? QVariant(QStringLiteral("备注%1").arg(i)) : QVariant()});
    }
    return r;
}

// Converts each QVariant once, up front, so the plain-struct timings leave conversion out; timed
// separately it is the copyPlain baseline.
std::vector<PlainRow> plainRows(const ResultSet &r)
{
    std::vector<PlainRow> out;
    out.reserve(std::size_t(r.rows.size()));
    for (const QVariantList &row : r.rows)
        out.push_back({row[0].toLongLong(), row[1].toLongLong(), row[2].toString(),
                       row[3].toString(), row[4].value<Decimal>(), row[5].value<Decimal>(),
                       row[6].toDate(), row[7].toString()});
    return out;
}

// The best of several runs, in nanoseconds per row.
double perRow(const std::function<void()> &work)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed());
    }
    // Divides by Rows even for a single loop, so every figure reads as nanoseconds per row.
    return double(best) / Rows;
}

// The work each walk does per row.
struct Tally {
    Decimal total;
    qint64 tubes = 0;
    qint64 chars = 0;
    QDate latest;
    qint64 notes = 0;

    void add(const Decimal &sl, QStringView clmc, QStringView clgg, QDate rq, bool hasNote)
    {
        total += sl;
        // Adds one for each row whose clmc equals the first name, every fifth row here.
        tubes += clmc == u"钢管";
        chars += clgg.size();
        if (rq > latest)
            latest = rq;
        notes += hasNote;
    }
    // All five members must match, so a walk that misreads any field or skips a row fails the
    // check in main.
    bool operator==(const Tally &o) const
    {
        return total == o.total && tubes == o.tubes && chars == o.chars && latest == o.latest &&
               notes == o.notes;
    }
};

// Estimates the bare size of the values: two bytes per UTF-16 unit of text, four per date, eight
// for integers and decimals, nothing for nulls; a row with null bz and clgg "6m" comes to 44
// bytes.
std::size_t rawBytes(const ResultSet &r)
{
    std::size_t bytes = 0;
    for (const QVariantList &row : r.rows) {
        for (int c = 0; c < row.size(); ++c) {
            if (!row[c].isValid())
                continue;
            switch (r.columns[c].type) {
            case ColumnType::Text:
                bytes += std::size_t(row[c].toString().size()) * 2;
                break;
            case ColumnType::Date:
                bytes += 4;
                break;
            default:
                bytes += 8;
                break;
            }
        }
    }
    return bytes;
}

// Opens a real query of 100,000 rows through appserver on loopback: the whole
// opening, and the part spent in the round trip before the data set sees a row.
void serverQuery()
{
    // Any exception, such as a server that cannot start, prints "not measured" instead of ending
    // the program, so the in-memory figures are still reported.
    try {
        TestServer server;
        auto conn = server.connect();
        conn->exec(QStringLiteral(
            "create table ds_bench (bh integer primary key, dj_bh integer, clmc varchar(40),"
            " clgg varchar(40), sl numeric(18,4), dj numeric(18,7), rq date, bz varchar(80))"));
        // The server generates the rows itself by a recursive query, so filling the table costs no
        // round trip per row.
        conn->exec(
            QStringLiteral("insert into ds_bench (bh, dj_bh, clmc, clgg, sl, dj, rq, bz)"
                           " with recursive n(i) as (select 1 union all select i + 1 from n"
                           " where i < :rows)"
                           " select i, i / 7 + 1, case i % 3 when 0 then '钢管' when 1 then '扣件'"
                           " else '钢模板' end, case i % 2 when 0 then '6m' else 'P3015' end,"
                           " (i * 7919) % 2000000 / 10000.0, 15.0000123, :rq,"
                           " case when i % 10 = 0 then '备注' end from n"),
            {{QStringLiteral("rows"), Rows}, {QStringLiteral("rq"), QDate(2012, 9, 5)}});
        const QString sql = QStringLiteral("select * from ds_bench order by bh");
        Query query(conn.get());
        query.setSql(sql);
        // Each run closes and reopens the query, so every run times a full opening.
        const double whole = perRow([&] {
            query.close();
            query.open();
        });
        ResultSet fetched;
        // The round trip alone, the fetched rows without the data set; load then times loading
        // those same fetched rows into a MemTable.
        const double roundTrip = perRow([&] { fetched = conn->query(sql); });
        MemTable loaded;
        const double load = perRow([&] { loaded.loadFrom(fetched); });
        std::printf("Query::open through appserver     %8.1f ns/row: the round trip %.1f ns/row,"
                    " the rows into the data set %.1f ns/row (%d rows)\n",
                    whole, roundTrip, load, query.recordCount());
    } catch (const std::exception &e) {
        std::printf("Query::open through appserver: not measured (%s)\n", e.what());
    }
}

// The ratio set against plain structs, the fastest plain way to hold the rows.
void report(const char *name, const char *what, double layer, double variants, double plain)
{
    std::printf("%-34s %8.1f ns/row | vector<QVariantList> %6.1f ns/row (%.2fx)"
                " | vector<struct> %6.1f ns/row\n",
                what, layer, variants, layer / variants, plain);
    // This is the line a harness reads; the ratio is taken against plain structs, not QVariant
    // rows.
    std::printf("ratio %s: %.2f\n", name, layer / plain);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Fresh pages are dear on virtual machines; let every loop reuse the memory
    // the previous run gave back, the data set's and the baselines' alike.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    const ResultSet rows = makeRows();
    const std::vector<PlainRow> plain = plainRows(rows);
    std::vector<QVariantList> variants(rows.rows.begin(), rows.rows.end());

    // Opening: the rows a query hands over, into the data set.
    MemTable table;
    // Timed once before perRow, because the runs after it reuse memory and would hide the cost of
    // fresh pages.
    QElapsedTimer cold;
    cold.start();
    table.loadFrom(rows);
    std::printf("first opening, fresh memory       %8.1f ns/row\n",
                double(cold.nsecsElapsed()) / Rows);
    const double open = perRow([&] { table.loadFrom(rows); });
    const double copyVariants = perRow([&] {
        std::vector<QVariantList> copy(rows.rows.begin(), rows.rows.end());
        (void)copy;
    });
    const double copyPlain = perRow([&] { (void)plainRows(rows); });
    report("open", "open 100,000 rows", open, copyVariants, copyPlain);

    // Walking every record and reading five fields.
    Field *sl = table.fieldByName(QStringLiteral("sl"));
    // Fields are looked up by name once, outside the timed loops, so the walk times only reading.
    Field *clmc = table.fieldByName(QStringLiteral("clmc"));
    Field *clgg = table.fieldByName(QStringLiteral("clgg"));
    Field *rq = table.fieldByName(QStringLiteral("rq"));
    Field *bz = table.fieldByName(QStringLiteral("bz"));
    Tally viaLayer, viaVariants, viaPlain;
    const double walk = perRow([&] {
        viaLayer = {};
        // Buffers handed to textView, declared once per run rather than once per row.
        QString h1, h2;
        for (table.first(); !table.eof(); table.next())
            viaLayer.add(sl->asDecimal(), clmc->textView(h1), clgg->textView(h2), rq->asDate(),
                         !bz->isNull());
    });
    const double walkVariants = perRow([&] {
        viaVariants = {};
        for (const QVariantList &row : variants)
            viaVariants.add(row[4].value<Decimal>(), row[2].toString(), row[3].toString(),
                            row[6].toDate(), row[7].isValid());
    });
    const double walkPlain = perRow([&] {
        viaPlain = {};
        for (const PlainRow &row : plain)
            viaPlain.add(row.sl, row.clmc, row.clgg, row.rq, !row.bz.isNull());
    });
    report("walk", "walk, five fields a row", walk, walkVariants, walkPlain);
    if (!(viaLayer == viaVariants) || !(viaLayer == viaPlain)) {
        std::printf("the walks disagree\n");
        return 1;
    }

    // Filtering: tubes of more than 50 pieces.
    const Decimal fifty(50);
    std::size_t kept = 0, keptVariants = 0, keptPlain = 0;
    // Turning the filter off before setting the expression makes each run apply the filter anew
    // instead of keeping the previous result.
    const double filterText = perRow([&] {
        table.setFiltered(false);
        table.setFilter(QStringLiteral("clmc = '钢管' and sl > 50"));
        table.setFiltered(true);
        kept = std::size_t(table.recordCount());
    });
    const double filterHandler = perRow([&] {
        table.setFiltered(false);
        // The expression is cleared, so only the handler decides which records pass.
        table.setFilter(QString());
        table.setFilterHandler([&](DataSet &) {
            QString h;
            return clmc->textView(h) == u"钢管" && sl->asDecimal() > fifty;
        });
        table.setFiltered(true);
    });
    // Both baselines collect the indexes of kept rows, standing in for the list of visible records
    // a filter keeps.
    std::vector<int> shown;
    const double filterVariants = perRow([&] {
        shown.clear();
        for (std::size_t i = 0; i < variants.size(); ++i)
            if (variants[i][2].toString() == u"钢管" && variants[i][4].value<Decimal>() > fifty)
                shown.push_back(int(i));
        keptVariants = shown.size();
    });
    const double filterPlain = perRow([&] {
        shown.clear();
        for (std::size_t i = 0; i < plain.size(); ++i)
            if (plain[i].clmc == u"钢管" && plain[i].sl > fifty)
                shown.push_back(int(i));
        keptPlain = shown.size();
    });
    report("filter", "filter by text expression", filterText, filterVariants, filterPlain);
    report("filter-handler", "filter by handler", filterHandler, filterVariants, filterPlain);
    // The handler run stores no count, so the table's recordCount after it is checked against the
    // same kept figure.
    if (kept != keptVariants || kept != keptPlain || std::size_t(table.recordCount()) != kept) {
        std::printf("the filters disagree\n");
        return 1;
    }

    // Memory is read with the filter switched off.
    table.setFiltered(false);
    const std::size_t held = table.memoryUsage();
    const std::size_t raw = rawBytes(rows);
    std::printf("memory of 100,000 rows: %zu bytes held, %zu bytes of raw values (%.2fx)\n", held,
                raw, double(held) / double(raw));
    // Adding half a megabyte before the shift rounds to the nearest MB: 3,670,016 bytes gives 4.
    std::printf("memory: %zu MB\n", (held + (1 << 19)) >> 20);
    std::printf("rows kept by the filter: %zu\n", kept);
    // The server is measured last, after every in-memory result has been printed.
    serverQuery();
    return 0;
}
