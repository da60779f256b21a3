/*
 * Checks that every report, contract computation and statement engine gives the same figures on
 * SQLite and PostgreSQL. It builds a fresh server for each backend and changes both databases
 * alike through makeWhole. Then each FiguredReport runs its figures function on each connection,
 * turning the results into text lines through figure and line, so equal amounts print alike
 * whichever backend produced them. makeWhole must run before any report, because it changes the
 * data the reports read. A mismatch is reported by its first differing line, and the total line
 * count must pass a floor so an empty run cannot pass.
 */
#include "businessfees.h"
#include "companysettings.h"
#include "contractoverview.h"
#include "deviceprofit.h"
#include "fieldvalue.h"
#include "freightreports.h"
#include "htzfjs.h"
#include "internalaccounts.h"
#include "losslists.h"
#include "memtable.h"
#include "receiptreports.h"
#include "receiptsdetail.h"
#include "statementwindows.h"
#include "stockledger.h"
#include "stocksummaries.h"
#include "teamstatements.h"
#include "testregistry.h"
#include "testserver.h"
#include "voicerecorder.h"

#include <QTest>
#include <functional>

// Named: the build joins test files into one unit.
namespace figuresalike
{

// The period most reports cover; the statement engines use a start of March instead.
const QDate yearStart(2024, 1, 1), yearEnd(2024, 12, 31);

// A figure as both backends must give it: a number in its shortest exact form (to the
// ten-thousandth a fen is decided by), a date in ISO form, anything else as text.
QString figure(const QVariant &v)
{
    // Invalid and null values both render as an empty string, so they compare equal to each other
    // and to an empty text.
    if (!v.isValid() || v.isNull())
        return {};
    // Dates use ISO form so the locale cannot make the two sides differ; strings are kept
    // verbatim.
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::QString:
        return v.toString();
    default:
        break;
    }
    // Money is checked by its registered type rather than a QMetaType id, so it is handled before
    // the generic numeric path and keeps all its digits.
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDecimal().normalized().toString();
    // Every other value, such as an integer from one backend and a numeric from the other, becomes
    // a decimal rounded to four places, so differences past the ten-thousandth do not count.
    return fieldvalue::toDecimal(v).rounded(4).normalized().toString();
}

// Pairs each cell with the name at the same index; a missing name gives an empty name. Names are
// lowercased so the case of a column name does not count.
QString line(const QStringList &names, const QVariantList &cells)
{
    QStringList out;
    for (qsizetype i = 0; i < cells.size(); ++i)
        out << names.value(i).toLower() + u'=' + figure(cells[i]);
    return out.join(u'|');
}

// Names come from the result's columns in their order, and each row gives one line.
QStringList lines(const ResultSet &rows)
{
    QStringList names;
    for (const ColumnInfo &c : rows.columns)
        names << c.name;
    QStringList out;
    for (const QVariantList &r : rows.rows)
        out << line(names, r);
    return out;
}

// QMap keys() and values() both come in sorted key order, so each name stays paired with its value
// and column order does not matter.
QStringList lines(const QList<QVariantMap> &rows)
{
    QStringList out;
    for (const QVariantMap &r : rows)
        out << line(r.keys(), r.values());
    return out;
}

// The optional shape step changes the result set in place before rendering, so the comparison
// covers the same post-processing a report applies.
QStringList query(RemoteConnection &db, const BoundStatement &s,
                  const std::function<void(ResultSet &)> &shape = {})
{
    ResultSet rows = db.query(s.sql, s.params);
    if (shape)
        shape(rows);
    return lines(rows);
}

// Reads the first column of each row as an int; a row with no cells gives 0.
QList<int> keys(RemoteConnection &db, const char *sql)
{
    QList<int> out;
    for (const QVariantList &r : db.query(QString::fromUtf8(sql)).rows)
        out << r.value(0).toInt();
    return out;
}

// One report or statement: its name and its figures on a connection.
struct FiguredReport {
    QString name;
    std::function<QStringList(RemoteConnection &)> figures;
};

// The figures of a report of one warehouse, for every warehouse.
QStringList perWarehouse(RemoteConnection &db,
                         const std::function<QStringList(const stocksummaries::Period &)> &report)
{
    QStringList out;
    for (const int ck : keys(db, "select ck_bh from ck order by ck_bh"))
        out += report({ck, yearStart, yearEnd});
    return out;
}

// Within an entry, lists are joined with +, so the order of the queries is part of what is
// compared.
QList<FiguredReport> boundReports()
{
    using namespace stocksummaries;
    QList<FiguredReport> out{
        {"movement summary and detail",
         [](RemoteConnection &db) {
             return perWarehouse(db, [&](const stocksummaries::Period &p) {
                 return query(db, movementSummary(p), shapeMovementSummary) +
                        query(db, movementDetail({p, 0, false}), shapeMovementDetail);
             });
         }},
        {"assets",
         [](RemoteConnection &db) {
             return perWarehouse(db, [&](const stocksummaries::Period &p) {
                 return query(db, assetDetail(p.warehouse), shapeAssetDetail) +
                        query(db, assetSummary(p.warehouse), shapeAssetSummary);
             });
         }},
        {"stock count differences",
         [](RemoteConnection &db) {
             return perWarehouse(db, [&](const stocksummaries::Period &p) {
                 return query(db, stockCountDifferences(p, true), shapeStockCountDifferences) +
                        query(db, stockCountDifferences(p, false), shapeStockCountDifferences);
             });
         }},
        {"trade summaries",
         [](RemoteConnection &db) {
             return perWarehouse(db, [&](const stocksummaries::Period &p) {
                 // gmrkd and gmrkdmxz are the tables makeWhole adds its freight bills to.
                 return query(db, tradeSummary({"gmrkd", "gmrkdmxz"}, p), shapeTradeSummary) +
                        query(db, tradeSummary({"csdzz", "csdmxz"}, p), shapeTradeSummary);
             });
         }},
        {"loss lists",
         [](RemoteConnection &db) {
             // The refresh runs before the loss queries on each connection, so both backends read
             // the names after the same update.
             const BoundStatement refresh = losslists::unitNamesRefresh();
             db.exec(refresh.sql, refresh.params);
             return perWarehouse(db, [&](const stocksummaries::Period &w) {
                 const losslists::Period p{w.warehouse, w.start, w.end};
                 return query(db, losslists::lossLines(p, std::nullopt),
                              losslists::shapeLossLines) +
                        query(db, losslists::compensations(p, true),
                              losslists::shapeCompensationList) +
                        query(db, losslists::compensations(p, false),
                              losslists::shapeCompensationSummary);
             });
         }},
        {"stock ledger",
         [](RemoteConnection &db) {
             return query(db,
                          stockledger::statement({std::nullopt, std::nullopt, yearStart, yearEnd}));
         }},
        {"receipts detail",
         [](RemoteConnection &db) {
             return query(db, receiptsdetail::statement({yearStart, yearEnd, 0, 0, 0}));
         }},
        {"receipts summary",
         [](RemoteConnection &db) {
             return query(db, receiptreports::summary({yearStart, yearEnd, 0, 0}),
                          receiptreports::addSummaryTotal);
         }},
        {"vehicle freight summary",
         [](RemoteConnection &db) {
             return query(db, freightreports::vehicleSummary(yearStart, yearEnd),
                          freightreports::addBalances);
         }},
        {"rewards and salaries",
         [](RemoteConnection &db) {
             const internalaccounts::Period p{yearStart, yearEnd};
             return query(db, internalaccounts::rewardList(0, 0, p)) +
                    query(db, internalaccounts::rewardSummary(p)) +
                    query(db, internalaccounts::salaryList(0, p)) +
                    query(db, internalaccounts::salarySummary(p));
         }},
        {"business fee salespersons",
         [](RemoteConnection &db) { return query(db, businessfees::salespersons()); }},
    };
    // One entry per team-statement kind, each run over every team key in nblwhtzl.
    for (const auto &[name, kind] : {std::pair{"loading list", teamstatements::Kind::LoadingList},
                                     std::pair{"loading fees", teamstatements::Kind::LoadingFees},
                                     std::pair{"repair list", teamstatements::Kind::RepairList},
                                     std::pair{"repair fees", teamstatements::Kind::RepairFees}}) {
        // Copies the structured binding into a plain variable, because before C++20 a lambda
        // cannot capture a structured binding.
        const teamstatements::Kind k = kind;
        out.append({QString::fromUtf8(name), [k](RemoteConnection &db) {
                        QStringList out;
                        for (const int team : keys(db, "select nbht_bh from nblwhtzl"))
                            out +=
                                query(db, teamstatements::statement(k, {team, yearStart, yearEnd}),
                                      [k](ResultSet &r) { teamstatements::shape(k, r); });
                        return out;
                    }});
    }
    return out;
}

// Per contract: the bills, payments and materials of its overview, its receipts, and every
// month of the fee ledger.
QList<FiguredReport> contractReports()
{
    // For each contract: every bill page's bills, then payments, then receipts for the year, then
    // material rows joined with '|' and without column names.
    return {
        {"contract overview",
         [](RemoteConnection &db) {
             QStringList out;
             for (const int ht : keys(db, "select ht_bh from htkzb order by ht_bh")) {
                 for (const contractoverview::BillPage &page : contractoverview::billPages())
                     out += query(db, contractoverview::bills(page, ht));
                 out += query(db, contractoverview::payments(ht));
                 out += query(db, receiptreports::contractList(ht, yearStart, yearEnd));
                 // Material rows come already loaded rather than as a result set, so each field is
                 // rendered through figure directly.
                 for (const contractoverview::MaterialRow &m : contractoverview::materials(db, ht))
                     out << QStringList{m.clmc,
                                        m.clgg,
                                        figure(QVariant::fromValue(m.fl)),
                                        figure(QVariant::fromValue(m.sl)),
                                        figure(QVariant::fromValue(m.zc)),
                                        figure(QVariant::fromValue(m.zz)),
                                        figure(QVariant::fromValue(m.cljz))}
                                .join(u'|');
             }
             return out;
         }},
        {"fee ledger",
         [](RemoteConnection &db) {
             QStringList out;
             for (const int ht : keys(db, "select ht_bh from htkzb order by ht_bh")) {
                 // A new ledger for each contract keeps nothing from the previous one; the calls
                 // go LoadContract, SetPeriod, Calculate, then the getters.
                 THtzfjs ledger(db, 0);
                 // A contract that fails to load adds no lines, so one that loads on only one
                 // backend shows up as a length difference.
                 if (!ledger.LoadContract(ht))
                     continue;
                 ledger.SetPeriod(yearStart, yearEnd);
                 ledger.Calculate();
                 // Twelve lines, January to December, each with rent, total and sundry fees at
                 // four places; the storage rent follows the last month.
                 for (QDate m = yearStart; m <= yearEnd; m = m.addMonths(1))
                     out << QStringList{QString::number(ht), m.toString(Qt::ISODate),
                                        ledger.GetMonthRent(m.year(), m.month()).toString(4),
                                        ledger.GetMonthTotal(m.year(), m.month()).toString(4),
                                        ledger.GetMonthSundryFees(m.year(), m.month()).toString(4)}
                                .join(u'|');
                 out << ledger.GetStorageRent().toString(4);
             }
             return out;
         }},
        {"business fees",
         [](RemoteConnection &db) {
             QStringList out;
             // Every contract row is passed to statementRows with the year's end as the cutoff.
             const ResultSet contracts =
                 db.query(QStringLiteral("select * from htkzb order by ht_bh"));
             for (const businessfees::StatementRow &r :
                  businessfees::statementRows(db, 0, contracts, yearEnd))
                 out << QStringList{r.htbh, figure(QVariant::fromValue(r.fyhj)),
                                    figure(QVariant::fromValue(r.szf)),
                                    figure(QVariant::fromValue(r.yjywf))}
                            .join(u'|');
             return out;
         }},
        {"device profit",
         [](RemoteConnection &db) {
             // If run fails, the recorded messages are returned so a failure is compared too; on
             // success only the table's cells are rendered.
             DeviceProfitTable table(db);
             VoiceRecorder voice;
             QStringList out = voice.texts();
             if (!table.run(yearStart, yearEnd, voice))
                 return out + voice.texts();
             MemTable &rows = table.rows();
             for (int i = 0; i < rows.recordCount(); ++i) {
                 // The scope is held while the fields of record i are read, one line per record.
                 DataSet::RecordScope scope(rows, i);
                 QStringList cells;
                 for (int f = 0; f < rows.fieldCount(); ++f)
                     cells << figure(rows.field(f)->value());
                 out << cells.join(u'|');
             }
             return out;
         }},
    };
}

// Every statement window's engine over every contract, with the messages it gives.
QList<FiguredReport> statementReports()
{
    QList<FiguredReport> out;
    for (const StatementWindowSpec &spec : statementWindows()) {
        out.append({spec.windowClass, [&spec](RemoteConnection &db) {
                        // Settings are loaded once per connection and shared by every contract's
                        // engine.
                        CompanySettings settings;
                        settings.load(db);
                        QStringList out;
                        for (const int ht : keys(db, "select ht_bh from htkzb order by ht_bh")) {
                            // A new engine per contract, with the voice attached before the
                            // contract and dates are set.
                            StatementEngineParts parts = spec.engine(db, settings);
                            VoiceRecorder voice;
                            parts.engine->setVoice(voice);
                            parts.engine->SetContract(ht);
                            parts.engine->SetStartDate(QDate(2024, 3, 1));
                            parts.engine->SetEndDate(yearEnd);
                            // An OperatorError becomes a line of its own, so the same failure on
                            // both sides still matches; the messages, copied rows and any summary
                            // follow in that order.
                            try {
                                parts.engine->Calculate();
                            } catch (const OperatorError &e) {
                                out << e.message();
                            }
                            out += voice.texts();
                            CopiedRows rows;
                            parts.engine->CopyResultTo(rows);
                            out += lines(rows.rows);
                            if (parts.summary)
                                out << parts.summary();
                        }
                        return out;
                    }});
    }
    return out;
}

// Quantities, weights, prices and rates of the demonstration company made whole, and the
// freight of 999 + 1 pieces of 1 kg at 25 a tonne: whole numbers that a division must not
// cut on SQLite. `pg` lists the numeric columns for both.
void makeWhole(RemoteConnection &sqlite, RemoteConnection &pg)
{
    // Column names come from PostgreSQL's catalog and are applied to both databases, which relies
    // on the two schemas having the same tables and numeric columns.
    const ResultSet columns = pg.query(
        QStringLiteral("select table_name::text, column_name::text from information_schema.columns "
                       "where table_schema = current_schema() and data_type = 'numeric' "
                       "order by table_name, column_name"));
    for (RemoteConnection *db : {&sqlite, &pg}) {
        // round(x + 0.4999) lifts a fraction to the next whole number and keeps whole values: 2.3
        // becomes round(2.7999) = 3, while 2 stays round(2.4999) = 2.
        for (const QVariantList &c : columns.rows)
            db->exec(QStringLiteral("update %1 set %2 = round(%2 + 0.4999) where %2 is not null")
                         .arg(c[0].toString(), c[1].toString()));
        // Each backend's own plate for vehicle 1 is used, so the bills point at an existing
        // vehicle on both.
        const QString plate = db->query(QStringLiteral("select cph from yscl where cl_bh = 1"))
                                  .rows.value(0)
                                  .value(0)
                                  .toString();
        db->exec(QStringLiteral("insert into clbz (clgg_bh, cl_bh, clgg, cs, zl) "
                                "values (99, 1, 'KG1', 1, 1)"));
        db->exec(QStringLiteral("insert into nbyfbz (dq_bh, qymc, yf) values (99, 'KG', 25)"));
        // The 999 pieces weigh 999 kg, 0.999 t, so their freight at 25 a tonne is 24.975, not a
        // whole number; the single piece gives 0.025.
        for (const int pieces : {999, 1}) {
            // newId is the key of the bill just inserted, which ties the line item to it.
            const QVariant bill = db->exec(QStringLiteral("insert into gmrkd (rq, dq_bh, yf, Cph) "
                                                          "values (:rq, 99, 0, :cph)"),
                                           {{"rq", QDate(2024, 6, 10)}, {"cph", plate}})
                                      .newId;
            db->exec(QStringLiteral("insert into gmrkdmxz (dj_bh, clgg_bh, sl) "
                                    "values (:b, 99, :sl)"),
                     {{"b", bill}, {"sl", pieces}});
        }
    }
}

// The first line where the two lists part, for the failure message.
QString firstDifference(const QStringList &a, const QStringList &b)
{
    // Walks up to the longer list, showing "(none)" for a side that has ended; if the lists differ
    // only by trailing empty lines, no index differs here and an empty string is returned.
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral("line %1\n  sqlite:   %2\n  postgres: %3")
                .arg(i)
                .arg(a.value(i, QStringLiteral("(none)")), b.value(i, QStringLiteral("(none)")));
    return {};
}

} // namespace figuresalike

// Every report and statement gives the same figures on SQLite and PostgreSQL over one
// company of whole numbers, where SQLite would divide two whole numbers as integers.
class TestFiguresAlike : public QObject
{
    Q_OBJECT

private slots:
    void everyReportGivesTheSameFiguresOnBothBackends()
    {
        // Runs only when PostgreSQL is among the available backends.
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("needs PostgreSQL (QINTRA_TEST_PG)");
        TestServer sqliteServer(TestServer::Backend::Sqlite, true);
        TestServer pgServer(TestServer::Backend::Postgres, true);
        auto sqlite = sqliteServer.connect();
        auto pg = pgServer.connect();
        figuresalike::makeWhole(*sqlite, *pg);
        QStringList differing;
        int figures = 0;
        using namespace figuresalike;
        // Each report runs on SQLite and then on PostgreSQL, so any writes a report makes reach
        // each backend before its own later reports.
        for (const FiguredReport &r : boundReports() + contractReports() + statementReports()) {
            const QStringList a = r.figures(*sqlite);
            const QStringList b = r.figures(*pg);
            // Only SQLite's lines are counted; the floor below requires over 300 so that reports
            // which silently return nothing cannot make the check pass.
            figures += int(a.size());
            if (a != b)
                differing << r.name + QStringLiteral(": ") + firstDifference(a, b);
        }
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(u'\n')));
        QVERIFY2(figures > 300, qPrintable(QString::number(figures)));
    }
};

// The moc output included next is needed because this Q_OBJECT class is declared in a .cpp file.
QINTRA_TEST(TestFiguresAlike)
#include "tst_figuresalike.moc"
