#include "clock.h"
#include "companysettings.h"
#include "rentvalues.h"
#include "settlementfixture.h"
#include "statementsave.h"
#include "statementwindows.h"
#include "stockrule.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>
#include <algorithm>
#include <map>
#include <memory>

using namespace finalsettlement;

namespace
{

const QDate S(2024, 4, 30);

Options depositOffset()
{
    Options o;
    o.OffsetDeposit = true;
    return o;
}

// The stock of every warehouse and specification, as the current stock counts it.
QList<QVariantList> stockOf(SettlementServer &db)
{
    QList<QVariantList> stock;
    for (int ck : {1, 2})
        for (const QVariantList &row :
             db.rado().query(StockRule().perSpecification(), {{"ck_bh", ck}}).rows)
            stock << QVariantList{ck, row[0], row[1].toString()};
    return stock;
}

void saveIn(SettlementServer &db, const Statement &s)
{
    Transaction t(db.rado());
    save(Sql::on(db.rado()), s, QStringLiteral("张会计"));
    t.commit();
}

// What the save writes of the contract, table by table.
QStringList closingRows(SettlementServer &db)
{
    QStringList rows;
    for (const QVariantList &r :
         db.rado()
             .query("select h.ck_bh,h.dj_lx,h.bz,h.kpr,h.rq,m.clgg_bh,m.sl from zcthdzz h,"
                    "zcthdmxz m where m.dj_bh=h.dj_bh and h.zcthdbh='7777777' and h.ht_bh=:h "
                    "order by h.ck_bh",
                    {{"h", db.htBh}})
             .rows)
        rows << QStringLiteral("暂存退回 %1 %2 %3 %4 %5 %6 %7")
                    .arg(r[0].toInt())
                    .arg(r[1].toInt())
                    .arg(r[2].toString(), r[3].toString(), r[4].toDate().toString(Qt::ISODate))
                    .arg(r[5].toInt())
                    .arg(rentvalues::decimalOf(r[6], 4).toGeneralString());
    for (const QVariantList &r :
         db.rado()
             .query("select h.ck_bh,h.dj_lx,h.bz,h.slr,m.bh,m.clgg_bh,m.sl from sldzz h,sldmxz m "
                    "where m.dj_bh=h.dj_bh and h.sldbh='7777777' and h.ht_bh=:h "
                    "order by h.ck_bh,m.bh",
                    {{"h", db.htBh}})
             .rows)
        rows << QStringLiteral("收料 %1 %2 %3 %4 %5 %6 %7")
                    .arg(r[0].toInt())
                    .arg(r[1].toInt())
                    .arg(r[2].toString(), r[3].toString())
                    .arg(r[4].toInt())
                    .arg(r[5].toInt())
                    .arg(rentvalues::decimalOf(r[6], 4).toGeneralString());
    for (const QVariantList &r :
         db.rado()
             .query("select bz,fy_lx,szfs,fy,jfrq from jf where bzh='7777777' and ht_bh=:h "
                    "order by jf_bh",
                    {{"h", db.htBh}})
             .rows)
        rows << QStringLiteral("缴费 %1 %2 %3 %4 %5")
                    .arg(r[0].toString())
                    .arg(r[1].toInt())
                    .arg(r[2].toInt())
                    .arg(rentvalues::decimalOf(r[3], 4).rounded(2).toString(),
                         r[4].toDate().toString(Qt::ISODate));
    return rows;
}

// The rent a statement engine of the registry charges for the contract over a period.
Decimal statementRent(RemoteConnection &db, const StatementWindowSpec &spec, int htBh,
                      const QDate &start, const QDate &end)
{
    StatementEngineParts parts = spec.engine(db, CompanySettings{});
    parts.engine->SetContract(htBh);
    parts.engine->SetStartDate(start);
    parts.engine->SetEndDate(end);
    parts.engine->Calculate();
    return parts.engine->rentTotal().rounded(2);
}

// The rent of a month as the fee ledger reads the contract's bills.
Decimal ledgerRent(RemoteConnection &db, int htBh, const QDate &month)
{
    THtzfjs ledger(db, 0);
    if (!ledger.LoadContract(htBh))
        qFatal("contract missing");
    ledger.SetDetailOptions(true, false);
    ledger.SetPeriod(Clock::today(), month.addDays(month.daysInMonth() - 1));
    ledger.Calculate();
    return ledger.GetMonthRent(month.year(), month.month()).toDecimal();
}

} // namespace

// The final settlement: its statement to the fen, its save and its cancel, on both backends.
class TestFinalSettlement : public QObject
{
    Q_OBJECT

    std::map<TestServer::Backend, std::unique_ptr<SettlementServer>> m_casesServers;
    int m_casesContracts = 0;

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }
    void cleanupTestCase() { m_casesServers.clear(); }

    void workedStatement_data() { addBackendRows(); }
    void workedStatement()
    {
        QFETCH(TestServer::Backend, backend);
        SettlementServer db(backend);
        db.workedContract();
        const Statement s = db.settle(S, {});
        // March charges 31 + 31 rent and 50 freight fall due on 10 April: 21 days at 0.001
        // make 2.352; the receipts' credit is -4.1 - 0.25 + 0.12 - 0.046. What is still out
        // comes back on S, which the contract's rule 0 leaves uncharged.
        QCOMPARE(lineTexts(s), (QStringList{
                                   "应收|租费|钢管租费||0.01|48.40|48.40",
                                   "应收|租费|扣件租费||0.005|60.00|60.00",
                                   "应收|杂费|运费||0|50.00|50.00",
                                   "应收|违约金|违约金|||-1.92|-1.92",
                                   "应收|材料价值|欠钢管价值|60|20|1200.00|1200.00",
                                   "应收|材料价值|欠扣件价值|200|5|1000.00|1000.00",
                                   "应收|材料价值|丢赔材料价值|||60.00|60.00",
                                   "应收|材料价值|卖出：扣件|||40.00|40.00",
                                   "应收|补偿金|材料补偿费|||30.00|30.00",
                                   "收入|应退材料|暂存钢管|10|20|200.00|-200.00",
                                   "收入|应退材料|暂存扣件|20|5|100.00|-100.00",
                                   "收入|租费|收入租费|2024-03-20||-100.00|-100.00",
                                   "收入|租费|让利租费|2024-04-05||-10.00|-10.00",
                                   "收入|租费|增加杂费|2024-04-06||5.00|5.00",
                                   "收入|租费|让利违约金|2024-04-07||-2.00|-2.00",
                                   "收入|租费|退报停费|||-8.00|-8.00",
                                   "收入|材料价值|买进：钢管|||75.00|-75.00",
                               }));
        QCOMPARE(s.ReceivableTotal.toString(), QStringLiteral("2486.48"));
        QCOMPARE(s.IncomeTotal.toString(), QStringLiteral("260.00"));
        QCOMPARE(s.StatementTotal.toString(), QStringLiteral("1996.48"));
        QCOMPARE(s.AllFeesAmount().toString(), QStringLiteral("1996.48"));

        // The deposit offset adds the deposit lines in their kind's place; the fees paid
        // stay the fees without them.
        const Statement offset = db.settle(S, depositOffset());
        const QStringList texts = lineTexts(offset);
        QCOMPARE(texts.mid(12, 2), (QStringList{"收入|押金|收入押金|2024-03-01||-500.00|-500.00",
                                                "收入|押金|支出退押金|2024-04-20||200.00|200.00"}));
        QCOMPARE(offset.StatementTotal.toString(), QStringLiteral("1696.48"));
        QCOMPARE(offset.AllFeesAmount().toString(), QStringLiteral("1996.48"));
    }

    void cases_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QDate>("settleDay");
        QTest::addColumn<bool>("storageRent");
        QTest::addColumn<QStringList>("lines");
        const struct {
            const char *name;
            const char *setup;
            QDate day;
            bool storageRent;
            QStringList lines;
        } cases[] = {
            {"no bills",
             "",
             S,
             false,
             {"应收|租费|钢管租费||0.01|0.00|0.00", "应收|租费|扣件租费||0.005|0.00|0.00"}},
            // Receipts credit, but without a late fee there is no line for it.
            {"credits without a fee",
             "issue 2024-04-20 10; receipt 1 1 2024-04-21 30",
             S,
             false,
             {"应收|租费|钢管租费||0.01|1.00|1.00", "应收|租费|扣件租费||0.005|0.00|0.00",
              "应收|材料价值|欠钢管价值|10|20|200.00|200.00",
              "收入|租费|收入租费|2024-04-21||-30.00|-30.00"}},
            // March: 0.62 rent less a 100 credit for a suspension makes a negative fee.
            {"negative charges",
             "issue 2024-03-01 2; suspension 2024-03-05 -100; return 2024-03-31 2",
             S,
             false,
             {"应收|租费|钢管租费||0.01|0.60|0.60", "应收|租费|扣件租费||0.005|0.00|0.00",
              "应收|违约金|违约金|||-2.09|-2.09", "收入|租费|退报停费|||-100.00|-100.00"}},
            // S on the first day of April: the April freight stays out of the walk's rows,
            // while the rent up to S is in (S itself not, as the rule charges a return day).
            {"settled on a cycle's first day",
             "issue 2024-03-01 10 freight 7; issue 2024-04-01 10 freight 9",
             QDate(2024, 4, 1),
             false,
             {"应收|租费|钢管租费||0.01|3.10|3.10", "应收|租费|扣件租费||0.005|0.00|0.00",
              "应收|杂费|运费||0|7.00|7.00", "应收|材料价值|欠钢管价值|20|20|400.00|400.00"}},
            // Older data with two rent rows of one material: one line, at the first row's prices.
            {"two rent rows",
             "price; issue 2024-04-21 10",
             S,
             false,
             {"应收|租费|钢管租费||0.01|0.90|0.90", "应收|租费|扣件租费||0.005|0.00|0.00",
              "应收|材料价值|欠钢管价值|10|20|200.00|200.00"}},
            {"receipt without a direction",
             "receipt 1 0 2024-04-02 40",
             S,
             false,
             {"应收|租费|钢管租费||0.01|0.00|0.00", "应收|租费|扣件租费||0.005|0.00|0.00",
              "收入|租费|支出租费|2024-04-02||0.00|0.00"}},
            // Storage rent from the day after storing up to the day before S: 8 days.
            {"storage rent offset",
             "storage 2024-04-21 100",
             S,
             true,
             {"应收|租费|钢管租费||0.01|0.00|0.00", "应收|租费|扣件租费||0.005|0.00|0.00",
              "收入|应退材料|暂存钢管|100|20|2000.00|-2000.00", "收入|租费|暂存租费|||8.00|-8.00"}},
        };
        for (const auto &c : cases)
            for (TestServer::Backend b : TestServer::backends())
                QTest::addRow("%s/%s", c.name, qPrintable(TestServer::backendName(b)))
                    << b << QString::fromUtf8(c.setup) << c.day << c.storageRent << c.lines;
    }

    // Each case settled twice: the second run gives the same statement.
    void cases()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, setup);
        QFETCH(QDate, settleDay);
        QFETCH(bool, storageRent);
        QFETCH(QStringList, lines);
        // One server per backend for the whole table, a contract of its own per case.
        std::unique_ptr<SettlementServer> &server = m_casesServers[backend];
        if (!server)
            server = std::make_unique<SettlementServer>(backend);
        else
            server->newContract(QStringLiteral("HT-ZJ-C%1").arg(++m_casesContracts));
        SettlementServer &db = *server;
        for (const QString &step : setup.split(u';', Qt::SkipEmptyParts)) {
            const QStringList w = step.trimmed().split(u' ');
            if (w[0] == "price") {
                db.price(db.pipe, 1, 99);
                continue;
            }
            const QDate day = QDate::fromString(w.value(w[0] == "receipt" ? 3 : 1), Qt::ISODate);
            if (w[0] == "receipt") {
                db.receipt(day, w[1].toInt(), w[2].toInt(), w[4].toInt());
            } else if (w[0] == "suspension") {
                db.company.suspension(db.htBh, day, db.pipe, w[2].toInt());
            } else {
                const StatementBill kind = w[0] == "issue"    ? StatementBill::Issue
                                           : w[0] == "return" ? StatementBill::Return
                                                              : StatementBill::Storage;
                BillFees fees;
                if (w.size() > 4)
                    fees.yf = w[4].toInt();
                db.bill(kind, day, 1, {{db.pipeSpec, w[2].toInt(), {}}}, fees);
            }
        }
        Options o;
        o.OffsetStorageRent = storageRent;
        finalsettlement::Calculator calculator(db.rado(), 0, {});
        QVERIFY(calculator.pick(db.htBh));
        QCOMPARE(lineTexts(calculator.settle(settleDay, o)), lines);
        QCOMPARE(lineTexts(calculator.settle(settleDay, o)), lines);
    }

    void takeover_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("returned");
        QTest::addColumn<QString>("line");
        // 30 pieces of 6 and 10 of 3 still out: 5.25 units a piece. 20 units stored in 9
        // pieces make 3.81, so 4 pieces of that size: 5 pieces over at 1.5. Everything
        // returned: no line.
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b);
            QTest::addRow("five over/%s", qPrintable(name)) << b << 0 << "钢管接管费|7.50";
            QTest::addRow("all returned/%s", qPrintable(name)) << b << 40 << "";
        }
    }
    void takeover()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, returned);
        QFETCH(QString, line);
        SettlementServer db(backend);
        const int longSpec = db.company.specification(db.pipe, QStringLiteral("6m"), 6);
        const int shortSpec = db.company.specification(db.pipe, QStringLiteral("3m"), 3);
        db.bill(StatementBill::Issue, QDate(2024, 4, 1), 1,
                {{longSpec, 30, {}}, {shortSpec, 10, {}}});
        if (returned)
            db.bill(StatementBill::Return, QDate(2024, 4, 2), 1,
                    {{longSpec, 30, {}}, {shortSpec, 10, {}}});
        db.bill(StatementBill::Storage, QDate(2024, 4, 3), 1,
                {{longSpec, 1, {}}, {shortSpec, 3, {}}, {db.pipeSpec, 5, {}}});
        TakeoverFeeConfig config{1, Money::fromUnits(15000), QStringLiteral(" 钢管 ")};
        QString found;
        for (const Line &l : db.settle(S, {}, config).lines)
            if (l.lb == QStringLiteral("接管费"))
                found = l.clmc + u'|' + l.jh.toString();
        QCOMPARE(found, line);
        // Without a material name in Config.dat there is never a line.
        config.TakeoverMaterial.reset();
        for (const Line &l : db.settle(S, {}, config).lines)
            QVERIFY(l.lb != QStringLiteral("接管费"));
    }

    void takeoverTie()
    {
        // 10 pieces of 4 out (4 a piece), 10 units stored in 4 pieces: 2.5 pieces, which
        // rounds to 2 (ties to even); 2 pieces over at 1.5.
        SettlementServer db(TestServer::Backend::Sqlite);
        const int spec4 = db.company.specification(db.pipe, QStringLiteral("4m"), 4);
        const int spec25 =
            db.company.specification(db.pipe, QStringLiteral("2.5m"), Decimal::fromUnits(25, 1));
        db.bill(StatementBill::Issue, QDate(2024, 4, 1), 1, {{spec4, 10, {}}});
        db.bill(StatementBill::Storage, QDate(2024, 4, 3), 1, {{spec25, 4, {}}});
        QString found;
        for (const Line &l : db.settle(S, {}, {1, Money::fromUnits(15000), "钢管"}).lines)
            if (l.lb == QStringLiteral("接管费"))
                found = l.jh.toString();
        QCOMPARE(found, QStringLiteral("3.00"));
    }

    void save_data() { addBackendRows(); }
    void save()
    {
        QFETCH(TestServer::Backend, backend);
        SettlementServer db(backend);
        db.workedContract();
        // One more issue in warehouse 1 of the coupler, returned in excess: a negative line.
        db.bill(StatementBill::Issue, QDate(2024, 4, 2), 1, {{db.couplerSpec, 5, {}}});
        db.bill(StatementBill::Return, QDate(2024, 4, 3), 1, {{db.couplerSpec, 7, {}}});
        const QList<QVariantList> stock = stockOf(db);
        const Statement s = db.settle(S, depositOffset());
        saveIn(db, s);

        QCOMPARE(
            closingRows(db),
            (QStringList{
                QStringLiteral("暂存退回 1 2 折算收料 张会计 2024-04-30 %1 10").arg(db.pipeSpec),
                QStringLiteral("暂存退回 2 2 折算收料 张会计 2024-04-30 %1 20").arg(db.couplerSpec),
                QStringLiteral("收料 1 1 总结帐做丢赔处理 张会计 0 %1 60").arg(db.pipeSpec),
                QStringLiteral("收料 1 1 总结帐做丢赔处理 张会计 1 %1 -2").arg(db.couplerSpec),
                QStringLiteral("收料 2 1 总结帐做丢赔处理 张会计 0 %1 200").arg(db.couplerSpec),
                "缴费 总结算时冲押金 3 2 300.00 2024-04-30",
                "缴费 支付所有费用 1 1 " + s.AllFeesAmount().toString() + " 2024-04-30",
            }));
        QCOMPARE(db.count("select count(*) from zjzqd where ht_bh=:h"), s.lines.size());
        const ResultSet stored = db.rado().query(
            "select sn_no,sz,lb,clmc,strsl,jh,hj from zjzqd where ht_bh=:h order by sn_no",
            {{"h", db.htBh}});
        for (int i = 0; i < s.lines.size(); ++i) {
            QCOMPARE(stored.rows[i][0].toInt(), i);
            QCOMPARE(stored.rows[i][3].toString(), s.lines[i].clmc);
            QCOMPARE(stored.rows[i][1].toString(), s.lines[i].sz);
            QCOMPARE(stored.rows[i][4].toString(), s.lines[i].strsl);
        }
        const ResultSet header = db.rado().query(
            "select zjs,is_delete,jsfy,yjfy,js_rq,jsr,js_zccljz,js_zljz,js_zczf,js_cyj "
            "from htkzb where ht_bh=:h",
            {{"h", db.htBh}});
        const QVariantList &h = header.rows[0];
        QCOMPARE(h[0].toInt(), 1);
        QCOMPARE(h[1].toInt(), 0);
        QCOMPARE(rentvalues::decimalOf(h[2], 4).rounded(2).toString(),
                 s.ReceivableTotal.toString());
        QCOMPARE(rentvalues::decimalOf(h[3], 4).rounded(2).toString(), s.IncomeTotal.toString());
        QCOMPARE(h[4].toDate(), S);
        QCOMPARE(h[5].toString(), QStringLiteral("张会计"));
        QCOMPARE((QList<int>{h[6].toInt(), h[7].toInt(), h[8].toInt(), h[9].toInt()}),
                 (QList<int>{1, 1, 0, 1}));
        QCOMPARE(stockOf(db), stock);
        QVERIFY(storedOptions(db.rado(), db.htBh) == depositOffset());
        // The balances are closed: nothing stored or out is left to settle.
        const QList<Line> after = db.settle(S, depositOffset()).lines;
        QVERIFY(std::none_of(after.begin(), after.end(), [](const Line &l) {
            return l.clmc.startsWith(u'欠') || l.clmc.startsWith(QStringLiteral("暂存"));
        }));

        // The cancel takes exactly those rows away; write-offs and ordinary receipts stay.
        const int receipts = db.count("select count(*) from jf where ht_bh=:h");
        db.receipt(QDate(2024, 5, 1), 1, 1, 1); // typed by hand under the same number
        db.rado().exec("update jf set bzh='7777777' where jf_bh=(select max(jf_bh) from jf)");
        {
            Transaction t(db.rado());
            for (const BoundStatement &st : cancel(db.htBh))
                db.rado().exec(st.sql, st.params);
            t.commit();
        }
        QCOMPARE(closingRows(db), QStringList{"缴费  1 1 1.00 2024-05-01"});
        QCOMPARE(db.count("select count(*) from jf where ht_bh=:h"), receipts - 2 + 1);
        QCOMPARE(db.count("select count(*) from zjzqd where ht_bh=:h"), 0);
        QCOMPARE(db.count("select count(*) from clzsgl where ht_bh=:h"), 1);
        QCOMPARE(db.count("select zjs from htkzb where ht_bh=:h"), 0);
        QVERIFY(storedOptions(db.rado(), db.htBh) == depositOffset());
    }

    void failures_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        // The option switched off: 0 storage, 1 loss, 2 deposit; 3 none, the last statement
        // fails instead.
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toUtf8();
            QTest::addRow("stored/%s", name.constData()) << b << 0 << storageRefusal();
            QTest::addRow("out/%s", name.constData()) << b << 1 << materialOutRefusal();
            QTest::addRow("deposit/%s", name.constData()) << b << 2 << depositRefusal();
            QTest::addRow("last statement/%s", name.constData()) << b << 3 << "lost connection";
        }
    }
    // Each failure comes after earlier steps wrote their rows: the rollback leaves nothing.
    void failures()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, failure);
        QFETCH(QString, message);
        SettlementServer db(backend);
        db.workedContract();
        Options o = depositOffset();
        bool *const off[] = {&o.CountStorageValue, &o.SettleMaterialLoss, &o.OffsetDeposit};
        if (failure < 3)
            *off[failure] = false;
        const Statement s = db.settle(S, o);
        Sql sql = Sql::on(db.rado());
        const auto exec = sql.exec;
        sql.exec = [exec](const BoundStatement &st) {
            if (st.sql.contains("js_rq"))
                throw std::runtime_error("lost connection");
            return exec(st);
        };
        try {
            Transaction t(db.rado());
            finalsettlement::save(sql, s, "张会计");
            QFAIL("saved");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        QCOMPARE(closingRows(db), QStringList());
        QCOMPARE(db.count("select count(*) from zjzqd where ht_bh=:h"), 0);
        QCOMPARE(db.count("select zjs from htkzb where ht_bh=:h"), 0);
    }

    // Two windows settle the same contract: the second finds it settled.
    void twoWindows_data() { addBackendRows(); }
    void twoWindows()
    {
        QFETCH(TestServer::Backend, backend);
        SettlementServer db(backend);
        db.workedContract();
        Tdata second;
        second.RADO().open(db.server->options());
        const Statement s = db.settle(S, depositOffset());
        saveIn(db, s);
        // The second window's save, as the window runs it.
        VoiceRecorder voice;
        QVERIFY2(
            !StatementSave(second).run(
                {.statements = [&] { finalsettlement::save(Sql::on(second.RADO()), s, "李会计"); }},
                voice),
            "saved twice");
        QCOMPARE(voice.texts(), QStringList{alreadySettled()});
        QCOMPARE(db.count("select count(*) from zcthdzz where zcthdbh='7777777' and ht_bh=:h"), 2);
        QCOMPARE(db.count("select count(*) from jf where bzh='7777777' and ht_bh=:h"), 2);
    }

    // Settled on a month's last day, the settlement charges the month's rent as the month's
    // statements read it once its closing bills are stored. Under the rules that leave the
    // return day uncharged, the closing return bills dated S take S off every statement: the
    // settlement leaves it uncharged too (51.60, where it charged 53.20 before).
    void monthStatements_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("rule");
        for (TestServer::Backend b : TestServer::backends())
            for (int rule : {0, 3}) // "算头不算尾", "头尾都不算"
                QTest::addRow("%s rule %d", qPrintable(TestServer::backendName(b)), rule)
                    << b << rule;
    }
    void monthStatements()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, rule);
        SettlementServer db(backend);
        db.rado().exec("update htkzb set jsfs=:r where ht_bh=:h", {{"r", rule}, {"h", db.htBh}});
        const QDate month(2026, 12, 1), day(2026, 12, 31);
        db.bill(StatementBill::Issue, month, 1, {{db.pipeSpec, 100, {}}});
        db.bill(StatementBill::Issue, month, 2, {{db.couplerSpec, 200, {}}});
        db.bill(StatementBill::Return, QDate(2026, 12, 10), 1, {{db.pipeSpec, 40, {}}});
        const Statement s = db.settle(day, {});
        Decimal charged;
        for (const Line &l : s.lines)
            if (l.sz == Receivable && l.lb == QStringLiteral("租费"))
                charged += l.hj.toDecimal();
        QCOMPARE(charged, rule == 0 ? Decimal::fromUnits(5160, 2) : Decimal::fromUnits(4960, 2));
        saveIn(db, s);

        QCOMPARE(ledgerRent(db.rado(), db.htBh, month), charged);
        for (const StatementWindowSpec &spec : statementWindows()) {
            // The storage rent statement charges stored material, of which there is none.
            if (spec.windowClass == QStringLiteral("TFromZczfQD"))
                continue;
            QVERIFY2(statementRent(db.rado(), spec, db.htBh, month, day) == charged,
                     qPrintable(spec.windowClass));
        }
    }

    // The demonstration company's settled contract holds what the save writes: cancelled and
    // saved again with its stored options, its rows come back the same.
    void demonstration_data() { addBackendRows(); }
    void demonstration()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData db(backend, true);
        const auto written = [&db] {
            QList<QVariantList> rows;
            for (const char *sql :
                 {"select sn_no,sz,lb,clmc,strsl,dj,jh,hj from zjzqd where ht_bh=6 order by sn_no",
                  "select jfrq,fy,bzh,kpr,bz,fy_lx,sffs,qr,szfs from jf where ht_bh=6",
                  "select zjs,is_delete,js_rq,jsr,jsfy,yjfy,js_zccljz,js_zljz,js_zczf,js_cyj "
                  "from htkzb where ht_bh=6"})
                for (QVariantList row : db.rado().query(QString::fromLatin1(sql)).rows) {
                    for (QVariant &cell : row)
                        cell = cell.metaType() == QMetaType::fromType<Decimal>()
                                   ? QVariant(cell.value<Decimal>().normalized().toString())
                                   : QVariant(cell.toString());
                    rows << row;
                }
            return rows;
        };
        const QList<QVariantList> seeded = written();
        QCOMPARE(seeded.size(), 3);
        Transaction t(db.rado());
        for (const BoundStatement &st : cancel(6))
            db.rado().exec(st.sql, st.params);
        const std::optional<Options> options = storedOptions(db.rado(), 6);
        QVERIFY(options);
        Calculator calculator(db.rado(), 0, {});
        QVERIFY(calculator.pick(6));
        finalsettlement::save(Sql::on(db.rado()), calculator.settle(QDate(2024, 8, 31), *options),
                              QStringLiteral("张伟"));
        t.commit();
        QCOMPARE(written(), seeded);
    }
};

QINTRA_TEST(TestFinalSettlement)
#include "tst_finalsettlement.moc"
