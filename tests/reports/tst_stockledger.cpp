#include "clock.h"
#include "decimaltext.h"
#include "gbk.h"
#include "grid.h"
#include "printedpdf.h"
#include "rentcompany.h"
#include "rentvalues.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "showntable.h"
#include "stockledger.h"
#include "stockledgerwindow.h"
#include "stockrule.h"
#include "testregistry.h"
#include "warehouselookup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace
{

constexpr int EastStore = 1, WestStore = 2, SouthStore = 3;
const QDate ledgerStart(2026, 3, 10), ledgerEnd(2026, 3, 20);

// A project name as long as a contract holds: 140 GBK bytes.
const QString longProject =
    QString(QStringLiteral("鼓楼区中山北路地铁站上盖综合体一期工程")).repeated(4).left(70);

// A bill of one kind with its lines: the header's own columns beside `dj_bh`, and per line
// the specification and the pieces (a stock count's difference).
struct LedgerBill {
    const char *header, *lines;
    const char *columns; // "name=value,..." of the header, values bound as text
    QList<std::pair<int, const char *>> pieces;
};

const QList<LedgerBill> &ledgerBills()
{
    static const QList<LedgerBill> bills{
        // Before the period: a purchase, an issue without an issue date, the closing bills of
        // a settlement and a compensation receipt, 扣件 bought and sold again, and a purchase
        // in the other warehouse.
        {"gmrkd", "gmrkdmxz", "rkdbh=GM1,ck_bh=1,rq=2026-03-01,kh_bh=1", {{1, "100"}, {2, "40"}}},
        {"fldzz", "fldmxz", "fldzbh=FL1,ck_bh=1,rq=2026-03-02,ht_bh=1", {{1, "30"}}},
        {"sldzz", "sldmxz", "sldbh=7777777,ck_bh=1,rq=2026-03-03,ht_bh=1,dj_lx=1", {{1, "5"}}},
        {"sldzz", "sldmxz", "sldbh=TP001,ck_bh=1,rq=2026-03-04,ht_bh=1,dj_lx=1", {{1, "3"}}},
        {"zcthdzz",
         "zcthdmxz",
         "zcthdbh=7777777,ck_bh=1,rq=2026-03-05,ht_bh=1,dj_lx=2",
         {{2, "2"}}},
        {"gmrkd", "gmrkdmxz", "rkdbh=GM2,ck_bh=1,rq=2026-03-06,kh_bh=1", {{3, "5"}}},
        {"csdzz", "csdmxz", "csdbh=CS1,ck_bh=1,rq=2026-03-07,kh_bh=1", {{3, "5"}}},
        {"gmrkd", "gmrkdmxz", "rkdbh=GM3,ck_bh=2,rq=2026-03-02,kh_bh=1", {{1, "9"}}},
        // The period.
        {"sldzz", "sldmxz", "sldbh=SL1,ck_bh=1,rq=2026-03-10,ht_bh=1,dj_lx=0", {{1, "10"}}},
        {"fldzz", "fldmxz", "fldzbh=FL2,ck_bh=1,rq=2026-03-12,clrq=2026-03-09,ht_bh=1", {{2, "4"}}},
        {"zcdzz", "zcdmxz", "zcdbh=ZC1,ck_bh=1,rq=2026-03-12,ht_bh=1", {{1, "5"}}},
        {"zrdzz", "zrdmxz", "zrdbh=ZR1,ck_bh=1,rq=2026-03-12,ht_bh=1,dj_lx=1", {{1, "6"}}},
        {"dbdzz", "dbdmxz", "dbdbh=DB1,ck_bh=1,rq=2026-03-14,db_lx=1", {{1, "10"}}},
        {"dbdzz", "dbdmxz", "dbdbh=DB2,ck_bh=2,rq=2026-03-14,db_lx=2", {{1, "10"}}},
        {"sldzz", "sldmxz", "sldbh=TP002,ck_bh=1,rq=2026-03-15,ht_bh=1,dj_lx=1", {{1, "2"}}},
        {"gmrkd", "gmrkdmxz", "rkdbh=GM4,ck_bh=1,rq=2026-03-16,kh_bh=1", {{4, "3"}}},
        {"zcthdzz",
         "zcthdmxz",
         "zcthdbh=7777777,ck_bh=1,rq=2026-03-18,ht_bh=1,dj_lx=2",
         {{2, "1"}}},
        {"pcdzz", "pcdmxz", "pcdbh=PD1,ck_bh=1,rq=2026-03-20T09:00:00", {{1, "0"}}},
        {"pcdzz", "pcdmxz", "pcdbh=PD2,ck_bh=1,rq=2026-03-20T15:00:00", {{2, "-3"}}},
        // After it.
        {"csdzz", "csdmxz", "csdbh=CS2,ck_bh=1,rq=2026-03-21,kh_bh=1", {{1, "1"}}},
        // Formwork in the south store, mostly with nobody: a purchase and a sale without a
        // customer, an issue and a return of a contract deleted since, a storage bill of a
        // contract whose customer is gone, a sale to a customer deleted since.
        {"gmrkd", "gmrkdmxz", "rkdbh=GM5,ck_bh=3,rq=2026-02-10", {{4, "20"}}},
        {"fldzz", "fldmxz", "fldzbh=FL5,ck_bh=3,rq=2026-02-20,clrq=2026-02-20,ht_bh=9", {{4, "5"}}},
        {"csdzz", "csdmxz", "csdbh=CS5,ck_bh=3,rq=2026-03-05", {{4, "3"}}},
        {"sldzz", "sldmxz", "sldbh=SL5,ck_bh=3,rq=2026-03-08,ht_bh=9,dj_lx=0", {{4, "2"}}},
        {"zcdzz", "zcdmxz", "zcdbh=ZC5,ck_bh=3,rq=2026-03-12,ht_bh=2", {{4, "1"}}},
        {"gmrkd", "gmrkdmxz", "rkdbh=GM6,ck_bh=3,rq=2026-03-15,kh_bh=1", {{4, "4"}}},
        {"csdzz", "csdmxz", "csdbh=CS6,ck_bh=3,rq=2026-03-25,kh_bh=5", {{4, "1"}}},
    };
    return bills;
}

QVariant valueOf(const QString &column, const QString &text)
{
    if (column == u"rq" || column == u"clrq")
        return text.contains(u'T') ? QVariant(QDateTime::fromString(text, Qt::ISODate))
                                   : QVariant(QDate::fromString(text, Qt::ISODate));
    if (column.endsWith(QStringLiteral("bh")) && column.contains(u'_'))
        return text.toInt();
    if (column == u"dj_lx" || column == u"db_lx")
        return text.toInt();
    return text;
}

struct StockLedgerServer : ConnectedData {
    explicit StockLedgerServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        rado().exec("insert into ck(ck_bh,ckmc,ckdh) values(1,'东仓','025-1'),(2,'西仓','025-2'),"
                    "(3,'南仓','025-3')");
        rado().exec("insert into clmc(cl_bh,clmc,fldw,jsdw) values(1,'钢管','根','米'),"
                    "(2,'扣件','个','套'),(3,'模板','块','平方')");
        rado().exec("insert into clbz(clgg_bh,cl_bh,clgg,cs) values(1,1,'1米',1),"
                    "(2,1,'2.5米','2.5'),(3,2,'直角',1),(4,3,'P3015',2)");
        rado().exec("insert into khda(kh_bh,khdm,khqc) values(1,'A','鼓楼建设')");
        rado().exec("insert into htkzb(ht_bh,htbh,khdabh,htlx,zjs,gcmc) "
                    "values(1,'R-1',1,1,0,:gcmc)",
                    {{"gcmc", longProject}});
        rado().exec("insert into htkzb(ht_bh,htbh,khdabh,htlx,zjs,gcmc) "
                    "values(2,'R-2',7,1,0,'城南工地')");
        int id = 1;
        for (const LedgerBill &b : ledgerBills()) {
            QStringList columns{"dj_bh"};
            SqlParams params{{"dj_bh", id}};
            for (const QString &pair : QString::fromLatin1(b.columns).split(u',')) {
                const QString column = pair.section(u'=', 0, 0);
                columns << column;
                params.insert(column, valueOf(column, pair.section(u'=', 1)));
            }
            rado().exec(QStringLiteral("insert into %1(%2) values(:%3)")
                            .arg(QLatin1String(b.header), columns.join(u','),
                                 columns.join(QStringLiteral(",:"))),
                        params);
            const QString pieces = QLatin1String(b.header) == u"pcdzz" ? QStringLiteral("sy_sl")
                                                                       : QStringLiteral("sl");
            int line = 0;
            for (const auto &[specification, count] : b.pieces)
                rado().exec(QStringLiteral("insert into %1(dj_bh,bh,clgg_bh,%2) "
                                           "values(:dj_bh,:bh,:clgg_bh,:sl)")
                                .arg(QLatin1String(b.lines), pieces),
                            {{"dj_bh", id},
                             {"bh", id * 10 + line++},
                             {"clgg_bh", specification},
                             {"sl", QString::fromLatin1(count)}});
            ++id;
        }
    }
};

// A company generated from a seed: three stores, four material names of several factors,
// bills of every kind over four months with contracts and customers that exist, are gone or
// were never named, transfers between the stores and stock counts both ways. Only the mixed
// store holds settlement closing bills, compensation receipts and headers of a kind other
// than 0.
constexpr int MixedStore = 3;

struct GeneratedStockServer : ConnectedData {
    QHash<int, std::pair<QString, Decimal>> specifications; // name and factor by clgg_bh

    explicit GeneratedStockServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        RentCompany c(rado());
        rado().begin();
        rado().exec("insert into ck(ck_bh,ckmc) values(1,'一号仓'),(2,'二号仓'),(3,'三号仓')");
        const QStringList names{"钢管", "扣件", "模板", "顶托"};
        for (int cl = 1; cl <= names.size(); ++cl)
            c.insert("clmc",
                     {{"cl_bh", cl}, {"clmc", names[cl - 1]}, {"fldw", "根"}, {"jsdw", "米"}});
        const QStringList factors{"1", "2.5", "6", "0.5", "1.5", "3"};
        for (int spec = 1; spec <= 10; ++spec) {
            const int cl = 1 + spec % 4;
            const QString factor = factors[spec % factors.size()];
            c.insert("clbz", {{"clgg_bh", spec},
                              {"cl_bh", cl},
                              {"clgg", QStringLiteral("规格%1").arg(spec)},
                              {"cs", factor}});
            specifications.insert(spec, {names[cl - 1], *Decimal::parse(factor)});
        }
        for (int kh = 1; kh <= 3; ++kh)
            c.insert("khda", {{"kh_bh", kh},
                              {"khdm", QStringLiteral("K%1").arg(kh)},
                              {"khqc", QStringLiteral("客户%1").arg(kh)}});
        // The fourth contract's customer is gone; bills also name a fifth, deleted since.
        for (int ht = 1; ht <= 4; ++ht)
            c.insert("htkzb", {{"ht_bh", ht},
                               {"htbh", QStringLiteral("HT%1").arg(ht)},
                               {"khdabh", ht < 4 ? ht : 9},
                               {"htlx", 1},
                               {"zjs", 0},
                               {"gcmc", QStringLiteral("工程%1").arg(ht)}});
        QRandomGenerator random(72);
        const StockRule rule;
        for (int n = 0; n < 160; ++n)
            writeBill(c, random, rule.members()[random.bounded(int(rule.members().size()))]);
        rado().commit();
    }

    // The stock the stock rule counts in a store at the end of a day, by material name.
    QMap<QString, Decimal> stockAt(int store, const QDate &day)
    {
        const StockRule rule;
        const ResultSet r = rado().query(StockRule::columnsPerSpecification(rule.stock(
                                             QStringLiteral("sl"), StockRule::Dates::BeforeStart)),
                                         {{"ck_bh", store}, {"ksrq", day.addDays(1)}});
        QMap<QString, Decimal> out;
        for (const QVariantList &row : r.rows) {
            const auto &[name, factor] = specifications.value(rentvalues::intOf(row[0]));
            out[name] += rentvalues::decimalOf(row[1], 4) * factor;
        }
        return out;
    }

private:
    int m_bill = 0;
    int m_line = 0;

    void writeBill(RentCompany &c, QRandomGenerator &random, const StockRule::Member &m)
    {
        using Test = StockRule::HeaderTest;
        const int store = 1 + random.bounded(3);
        const QDate rq = QDate(2026, 1, 1).addDays(random.bounded(120));
        const bool counted = m.quantity != u"sl";
        QList<std::pair<int, int>> lines;
        for (int i = random.bounded(1, 4); i > 0; --i)
            lines.append(
                {random.bounded(1, 11), counted ? random.bounded(-5, 6) : random.bounded(1, 21)});
        QVariantMap header{{"ck_bh", store}, {"rq", rq}};
        const bool mixed = store == MixedStore;
        QString number = m.movement.toUpper() + QString::number(m_bill + 1);
        if (mixed && m.header == u"sldzz" && random.bounded(3) == 0)
            number = random.bounded(2) ? QStringLiteral("7777777") : QStringLiteral("TP") + number;
        if (mixed && m.header == u"zcthdzz" && random.bounded(3) == 0)
            number = QStringLiteral("7777777");
        header.insert(m.number, number);
        if (m.test == Test::KindZero)
            header.insert("dj_lx", mixed ? random.bounded(3) : 0);
        // Only the closing bills the program writes itself (kind 1 or 2) share a number.
        if (number == u"7777777" && header.value("dj_lx").toInt() == 0)
            header.insert(m.number, number + QString::number(m_bill + 1));
        if (m.header == u"fldzz")
            header.insert("clrq", rq);
        if (m.party == StockRule::Party::Contract)
            header.insert("ht_bh", random.bounded(1, 6));
        if (m.party == StockRule::Party::Customer && random.bounded(4) > 0)
            header.insert("kh_bh", random.bounded(4) == 0 ? 9 : random.bounded(1, 4));
        if (m.test == Test::TransferOut || m.test == Test::TransferIn) {
            // Out of one store into another, as the transfer bill writes its pair.
            const int to = 1 + (store + random.bounded(1, 3) - 1) % 3;
            insertBill(c, m, header, {{"db_lx", 1}}, lines);
            header.insert("ck_bh", to);
            header.insert(m.number, number + u'R'); // the in bill draws a number of its own
            insertBill(c, m, header, {{"db_lx", 2}}, lines);
            return;
        }
        insertBill(c, m, header, {}, lines);
    }

    void insertBill(RentCompany &c, const StockRule::Member &m, QVariantMap header,
                    const QVariantMap &more, const QList<std::pair<int, int>> &lines)
    {
        header.insert(more);
        header.insert("dj_bh", ++m_bill);
        c.insert(m.header, header);
        for (const auto &[spec, pieces] : lines)
            c.insert(
                m.lines,
                {{"dj_bh", m_bill}, {"bh", ++m_line}, {"clgg_bh", spec}, {m.quantity, pieces}});
    }
};

// Balances by material name alike, a name missing on one side being 0 there.
bool sameBalances(const QMap<QString, Decimal> &a, const QMap<QString, Decimal> &b)
{
    QMap<QString, Decimal> all = a;
    all.insert(b);
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (a.value(it.key()) != b.value(it.key()))
            return false;
    return true;
}

QString balancesText(const QMap<QString, Decimal> &balances)
{
    QStringList out;
    for (auto it = balances.cbegin(); it != balances.cend(); ++it)
        out << it.key() + u'=' + it->normalized().toString();
    return out.join(u' ');
}

// The ledger's lines as "date|number|summary|in|out|balance".
QStringList linesOf(DataSet &rows)
{
    return shownRows(rows, {"_rq", "_djbh", "_zy", "sl_r_sl", "sl_c_sl", "jc_sl"});
}

void setPeriod(TCKcljcmx &w, QDate start, QDate end)
{
    w.StartBox->setDate(start);
    w.EndBox->setDate(end);
}

void pickWarehouse(TCKcljcmx &w, int warehouse)
{
    w.WarehouseBox->setCurrentIndex(w.WarehouseBox->findData(warehouse));
}

// Each material's balance after its last line.
QMap<QString, QString> closingBalances(DataSet &rows)
{
    QMap<QString, QString> out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        out[rows.fieldByName("_clmc")->asString()] =
            rows.fieldByName("jc_sl")->asDecimal().normalized().toString();
    }
    return out;
}

// A row of the ledger's statement: an opening row (`rq` invalid) or a period row.
QVariantList statementRow(const char *number, const char *in, const char *out, const char *factor,
                          int material = 1)
{
    const bool opening = number == nullptr;
    const auto d = [](const char *t) {
        return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(t)));
    };
    return {QVariant(opening ? 0 : 1),
            opening ? QVariant() : QVariant(QDate(2026, 3, 12)),
            opening ? QVariant() : QVariant(QString::fromLatin1(number)),
            QStringLiteral("钢管"),
            QVariant(material),
            d(factor),
            d(in),
            d(out),
            QStringLiteral("工程"),
            QStringLiteral("客户"),
            opening ? QVariant() : QVariant(0),
            QVariant(1),
            QVariant(1)};
}

ResultSet statementRows(const QList<QVariantList> &rows)
{
    ResultSet r;
    for (const char *c : {"part", "rq", "djbh", "clmc", "cl_bh", "cs", "sl_r", "sl_c", "bz", "gcmc",
                          "kd", "dj_bh", "bh"})
        r.columns.append({QLatin1String(c), ColumnType::Text, 0, 0});
    r.rows = rows;
    return r;
}

} // namespace

class TestStockLedger : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 25), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void balances_data();
    void balances();
    void oneWarehouse_data() { addBackendRows(); }
    void oneWarehouse();
    void nextRunOpensAtTheClosing_data() { addBackendRows(); }
    void nextRunOpensAtTheClosing();
    void everyWarehouse_data() { addBackendRows(); }
    void everyWarehouse();
    void billsWithNobody_data() { addBackendRows(); }
    void billsWithNobody();
    void generatedCompany_data() { addBackendRows(); }
    void generatedCompany();
    void refusals();
    void printout();
    void screenshot();

private:
    ServersByBackend<StockLedgerServer> m_servers;
    ServersByBackend<GeneratedStockServer> m_generated;
};

void TestStockLedger::balances_data()
{
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QStringList>("expected"); // "in|out|balance" per line
    QTest::addRow("an opening rounded for show, entering unrounded")
        << QList<QVariantList>{statementRow(nullptr, "0.125", "0", "1"),
                               statementRow("SL1", "0.01", "0", "1")}
        << QStringList{"||0.12", "0.01||0.14"};
    QTest::addRow("a compensation receipt first keeps 0")
        << QList<QVariantList>{statementRow("TP9", "5", "0", "1"),
                               statementRow("SL1", "1", "0", "1")}
        << QStringList{"5||0", "1||1"};
    QTest::addRow("a settlement's closing bill keeps the balance")
        << QList<QVariantList>{statementRow(nullptr, "10", "0", "1"),
                               statementRow("7777777 ", "0", "4", "1")}
        << QStringList{"||10", "|4|10"};
    QTest::addRow("a count of -3 pieces of factor 2 is 6 out")
        << QList<QVariantList>{statementRow("PD1", "-3", "0", "2")} << QStringList{"|6|-6"};
    QTest::addRow("an issue of -5 pieces moves the balance up")
        << QList<QVariantList>{statementRow("FL1", "0", "-5", "1")} << QStringList{"|-5|5"};
    QTest::addRow("one opening line for the factors of one name")
        << QList<QVariantList>{statementRow(nullptr, "2", "0", "1"),
                               statementRow(nullptr, "2", "0", "2.5"),
                               statementRow("FL1", "0", "1", "2.5")}
        << QStringList{"||7", "|2.5|4.5"};
    QTest::addRow("each name its own balance")
        << QList<QVariantList>{statementRow("GM1", "3", "0", "1", 1),
                               statementRow("GM2", "4", "0", "1", 2),
                               statementRow("CS1", "0", "1", "1", 1)}
        << QStringList{"3||3", "4||4", "|1|2"};
}

// The ledger class alone, fed the statement's rows.
void TestStockLedger::balances()
{
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QStringList, expected);
    StockLedger ledger(QDate(2026, 3, 10));
    ledger.add(statementRows(rows));
    QStringList shown;
    for (const StockLedger::Line &l : ledger.lines())
        shown << QStringList{l.in ? l.in->normalized().toString() : QString(),
                             l.out ? l.out->normalized().toString() : QString(),
                             l.balance.normalized().toString()}
                     .join(u'|');
    QCOMPARE(shown, expected);
}

// One warehouse, every material: opening lines by name (none without earlier lines, 0 where
// they cancel, settlement and compensation bills left out), then the period in order.
void TestStockLedger::oneWarehouse()
{
    QFETCH(TestServer::Backend, backend);
    StockLedgerServer &db = m_servers.of(backend);
    TCKcljcmx w(*db.data);
    w.CheckBox2->setChecked(false);
    pickWarehouse(w, EastStore);
    setPeriod(w, ledgerStart, ledgerEnd);
    ShownMessages boxes;
    w.Run();
    QVERIFY(boxes.texts.isEmpty());
    QStringList lines = linesOf(w.ListQuery());
    QCOMPARE(lines.size(), 12);
    // The compensation receipt names the project whole: the longest a contract holds fits
    // the summary's 200 GBK bytes.
    QStringList tp = lines[7].split(u'|');
    QCOMPARE(tp[2], QStringLiteral("收料(丢赔)-") + longProject + QStringLiteral("-鼓楼建设"));
    QVERIFY(gbk::encode(tp[2]).size() <= 200);
    tp[2] = QStringLiteral("…");
    lines[7] = tp.join(u'|');
    QCOMPARE(lines, QStringList({
                        "2026-03-10||上期结存-钢管|||170",
                        "2026-03-10||上期结存-扣件|||0",
                        "2026-03-10|SL1|收料-钢管-鼓楼建设|10||180",
                        "2026-03-12|FL2|发料-钢管-鼓楼建设||10|170",
                        "2026-03-12|ZC1|暂存-钢管-鼓楼建设|5||175",
                        "2026-03-12|ZR1|租入-钢管-鼓楼建设|6||181",
                        "2026-03-14|DB1|调出-钢管-东仓||10|171",
                        "2026-03-15|TP002|…|2||171",
                        "2026-03-16|GM4|购买-模板-鼓楼建设|6||6",
                        "2026-03-18|7777777|退还(合同总结账)-钢管-鼓楼建设||2.5|171",
                        "2026-03-20|PD1|损益-钢管-东仓||0|171",
                        "2026-03-20|PD2|损益-钢管-东仓||7.5|163.5",
                    }));

    // One material name alone.
    w.CheckBox2->setChecked(true);
    w.ComboBox2->setCurrentIndex(w.ComboBox2->findData(3));
    w.Run();
    QCOMPARE(linesOf(w.ListQuery()), QStringList{"2026-03-16|GM4|购买-模板-鼓楼建设|6||6"});
}

// What one run closes with, the next run opens with: the opening counts the lines that move
// the balances, no more.
void TestStockLedger::nextRunOpensAtTheClosing()
{
    QFETCH(TestServer::Backend, backend);
    StockLedgerServer &db = m_servers.of(backend);
    TCKcljcmx w(*db.data);
    w.CheckBox2->setChecked(false);
    pickWarehouse(w, EastStore);
    QMap<QString, QString> closing;
    const QDate days[] = {QDate(2026, 3, 1), QDate(2026, 3, 4), QDate(2026, 3, 15),
                          QDate(2026, 3, 18), QDate(2026, 3, 31)};
    for (int i = 0; i + 1 < int(std::size(days)); ++i) {
        setPeriod(w, days[i], days[i + 1].addDays(-1));
        w.Run();
        DataSet &rows = w.ListQuery();
        QMap<QString, QString> opening;
        for (int r = 0; r < rows.recordCount(); ++r) {
            DataSet::RecordScope scope(rows, r);
            if (rows.fieldByName("_djbh")->asString().isEmpty())
                opening[rows.fieldByName("_clmc")->asString()] =
                    rows.fieldByName("jc_sl")->asDecimal().normalized().toString();
        }
        QCOMPARE(opening, closing);
        closing = closingBalances(rows);
    }
    QCOMPARE(closing.value("钢管"), QStringLiteral("162.5"));
}

// Without the warehouse filter a transfer shows out of one warehouse and into the other and
// leaves the material's balance as it was.
void TestStockLedger::everyWarehouse()
{
    QFETCH(TestServer::Backend, backend);
    StockLedgerServer &db = m_servers.of(backend);
    TCKcljcmx w(*db.data);
    w.CheckBox2->setChecked(false);
    w.WarehouseFilter->setChecked(false);
    QVERIFY(!w.WarehouseBox->isEnabled());
    setPeriod(w, ledgerStart, ledgerEnd);
    w.Run();
    const QStringList lines = linesOf(w.ListQuery());
    QCOMPARE(lines.first(), QStringLiteral("2026-03-10||上期结存-钢管|||179"));
    const qsizetype out = lines.indexOf(QStringLiteral("2026-03-14|DB1|调出-钢管-东仓||10|180"));
    QVERIFY(out > 0);
    QCOMPARE(lines[out - 1].section(u'|', 5), QStringLiteral("190"));
    QCOMPARE(lines[out + 1], QStringLiteral("2026-03-14|DB2|调入-钢管-西仓|10||190"));
}

// A month of the south store, whose bills are mostly with nobody: a sale or purchase without
// a customer, bills of a contract deleted since or of a customer gone. Every line shows with
// those names empty and counts in the opening alike, so the month closes at the store's
// stock.
void TestStockLedger::billsWithNobody()
{
    QFETCH(TestServer::Backend, backend);
    StockLedgerServer &db = m_servers.of(backend);
    TCKcljcmx w(*db.data);
    w.CheckBox2->setChecked(false);
    pickWarehouse(w, SouthStore);
    setPeriod(w, QDate(2026, 3, 1), QDate(2026, 3, 31));
    ShownMessages boxes;
    w.Run();
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(linesOf(w.ListQuery()), QStringList({
                                         "2026-03-01||上期结存-模板|||30",
                                         "2026-03-05|CS5|出售-模板-||6|24",
                                         "2026-03-08|SL5|收料-模板-|4||28",
                                         "2026-03-12|ZC5|暂存-模板-|2||30",
                                         "2026-03-15|GM6|购买-模板-鼓楼建设|8||38",
                                         "2026-03-25|CS6|出售-模板-||2|36",
                                     }));
    const ResultSet stock =
        db.rado().query(StockRule().perSpecification(), {{"ck_bh", SouthStore}});
    QCOMPARE(stock.rows.size(), 1);
    QCOMPARE(rentvalues::decimalOf(stock.rows[0][1], 4), dec("18"));
}

// A generated company's ledger, run after run over four months, of each store and of all:
// each run opens where the last one closed, and in the stores without settlement closing
// bills, compensation receipts and headers of another kind its closing balance is the stock
// the stock rule counts up to the end day.
void TestStockLedger::generatedCompany()
{
    QFETCH(TestServer::Backend, backend);
    GeneratedStockServer &db = m_generated.of(backend);
    const QList<QDate> bounds{QDate(2025, 12, 20), QDate(2026, 1, 17), QDate(2026, 2, 1),
                              QDate(2026, 2, 28),  QDate(2026, 3, 15), QDate(2026, 4, 10),
                              QDate(2026, 5, 5)};
    int withNobody = 0;
    for (const std::optional<int> store : {std::optional<int>(1), std::optional<int>(2),
                                           std::optional<int>(MixedStore), std::optional<int>()}) {
        QMap<QString, Decimal> closing;
        for (int i = 0; i + 1 < bounds.size(); ++i) {
            const QDate start = bounds[i], end = bounds[i + 1].addDays(-1);
            const BoundStatement statement = stockledger::statement({store, {}, start, end});
            StockLedger ledger(start);
            ledger.add(db.rado().query(statement.sql, statement.params));
            QMap<QString, Decimal> opening;
            for (const StockLedger::Line &l : ledger.lines()) {
                if (l.billNumber.isEmpty())
                    opening[l.material] = l.balance;
                else if (l.summary.endsWith(u'-'))
                    ++withNobody;
            }
            const QString what = QStringLiteral("store %1, %2 to %3")
                                     .arg(store ? QString::number(*store) : QStringLiteral("all"),
                                          start.toString(Qt::ISODate), end.toString(Qt::ISODate));
            QVERIFY2(
                sameBalances(opening, closing),
                qPrintable(what + ": " + balancesText(opening) + " / " + balancesText(closing)));
            for (const StockLedger::Line &l : ledger.lines())
                closing[l.material] = l.balance;
            if (store && *store != MixedStore) {
                const QMap<QString, Decimal> stock = db.stockAt(*store, end);
                QVERIFY2(
                    sameBalances(closing, stock),
                    qPrintable(what + ": " + balancesText(closing) + " / " + balancesText(stock)));
            }
        }
    }
    QVERIFY(withNobody > 0);
}

// The checks in their order, each ending the run with the list as it was.
void TestStockLedger::refusals()
{
    ConnectedData empty(TestServer::Backend::Sqlite, false);
    TCKcljcmx w(*empty.data);
    QCOMPARE(w.WarehouseBox->count(), 0);
    QCOMPARE(w.ComboBox2->count(), 0);
    // The period always applies: its box is ticked for good.
    QVERIFY(w.PeriodFilter->isChecked());
    QVERIFY(!w.PeriodFilter->isEnabled());
    setPeriod(w, ledgerEnd, ledgerStart);
    ShownMessages boxes;
    w.Print();
    w.Run();
    w.WarehouseFilter->setChecked(false);
    w.Run();
    setPeriod(w, ledgerStart, ledgerEnd);
    w.Run();
    QCOMPARE(boxes.texts, QStringList({"对不起，你没有选择要统计的仓库！",
                                       "对不起，你输入开始时间大于结束时间，请重新输入！",
                                       "对不起，你没有选择要统计的材料名称！"}));
    QVERIFY(!w.ListQuery().active());
    w.CheckBox2->setChecked(false);
    w.Run();
    QVERIFY(w.ListQuery().active());
    QCOMPARE(w.ListQuery().recordCount(), 0);
}

// 2004 printed to PDF with what the window hands over.
void TestStockLedger::printout()
{
    StockLedgerServer &db = m_servers.of(TestServer::Backend::Sqlite);
    QTemporaryDir noTemplates;
    db.data->setReportDir(noTemplates.path() + u'/');
    ShownReports previews; // stands in for the preview of the shipped layout
    TCKcljcmx w(*db.data);
    pickWarehouse(w, EastStore);
    w.ComboBox2->setCurrentIndex(w.ComboBox2->findData(1));
    setPeriod(w, ledgerStart, ledgerEnd);
    ShownMessages boxes;
    w.Run();
    w.Print();
    QString error;
    const QString text = printedPdfText(db.data->ACReport(), 2004, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const char *e : {"仓库材料进出流水帐", "东仓", "钢管", "2026-03-10 至 2026-03-20",
                          "上期结存-钢管", "SL1", "损益-钢管-东仓", "163.5"})
        QVERIFY2(text.contains(QString::fromUtf8(e)), e);
}

void TestStockLedger::screenshot()
{
    const ScreenshotFolder dir;
    StockLedgerServer &db = m_servers.of(TestServer::Backend::Sqlite);
    TCKcljcmx w(*db.data);
    w.CheckBox2->setChecked(false);
    pickWarehouse(w, EastStore);
    setPeriod(w, ledgerStart, ledgerEnd);
    w.show();
    w.Run();
    QTest::qWait(100);
    QVERIFY(w.grab().save(dir.path() + "/stockledger.png"));
}

QINTRA_TEST(TestStockLedger)
#include "tst_stockledger.moc"
