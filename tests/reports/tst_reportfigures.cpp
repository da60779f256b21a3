#include "billfigures.h"
#include "billregistration.h"
#include "crosstabwindow.h"
#include "currentstockwindows.h"
#include "grid.h"
#include "lookupcombo.h"
#include "losswindows.h"
#include "marchperiod.h"
#include "memtable.h"
#include "menuwindows.h"
#include "reportfixture.h"
#include "reportregistration.h"
#include "reportwindow.h"
#include "shownmessages.h"
#include "showntable.h"
#include "specusage.h"
#include "stockrule.h"
#include "testregistry.h"
#include "unreadablefigures.h"
#include "warehouselookup.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

namespace
{

// A bill of every kind a report reads, one line of 6 m tubes each, on the lease-out contract
// and the fixture's warehouse; `figure` is the line's figure a test spoils, a number column on
// both backends.
struct Kind {
    const char *header, *number, *lines, *figure;
    bool onContract = true;
};
const Kind kinds[] = {
    {"fldzz", "fldzbh", "fldmxz", "sl"},       {"sldzz", "sldbh", "sldmxz", "sl"},
    {"sldzz", "sldbh", "sldxlclmx", "sl"},     {"zcdzz", "zcdbh", "zcdmxz", "sl"},
    {"zcdzz", "zcdbh", "zcdxlclmx", "sl"},     {"zcthdzz", "zcthdbh", "zcthdmxz", "sl"},
    {"zrdzz", "zrdbh", "zrdmxz", "sl"},        {"zrdzz", "zrdbh", "zrdxlclmx", "sl"},
    {"zrghdzz", "zrghdbh", "zrghdmxz", "sl"},  {"zrghdzz", "zrghdbh", "zrghdxlclmx", "sl"},
    {"gmrkd", "rkdbh", "gmrkdmxz", "dj"},      {"csdzz", "csdbh", "csdmxz", "dj"},
    {"tpdzz", "tpbh", "tpdmxz", "tpjg"},       {"clzsgl", "zsdbh", "clzsglmxz", "sl"},
    {"dbdzz", "dbdbh", "dbdmxz", "sl", false}, {"pcdzz", "pcdbh", "pcdmxz", "sy_sl", false},
};

struct FigureServer : ReportServer {
    QStringList numbers; // of the bills of `kinds`, in order
    QList<qint64> bills;
    qint64 chargeType = 0; // the loss list's condition
    // A deposit received on the lease-out contract in March, and how a message names it.
    qint64 receipt = 0;
    const QString receiptName = QStringLiteral("JF001"); // by its voucher number

    explicit FigureServer(TestServer::Backend backend = TestServer::Backend::Sqlite)
        : ReportServer(backend)
    {
        rado().exec("insert into zflb(zflb_bh,zflb) values(1,'丢失')");
        chargeType =
            rado().exec("insert into zflx(zflx,zflb_bh) values('丢失',1)").newId.toLongLong();
        for (const Kind &k : kinds) {
            const QString number = QStringLiteral("B%1").arg(numbers.size() + 1);
            const QString header = QLatin1String(k.header);
            const qint64 bill =
                rado()
                    .exec(
                        QStringLiteral("insert into %1(%2,%3rq,ck_bh) values(:n,%4:d,:c)")
                            .arg(header, QLatin1String(k.number),
                                 k.onContract ? QStringLiteral("ht_bh,") : QString(),
                                 k.onContract ? QStringLiteral(":h,") : QString()),
                        k.onContract
                            ? SqlParams{{"n", number},
                                        {"h", lease},
                                        {"d", QDate(2026, 3, 10)},
                                        {"c", warehouse}}
                            : SqlParams{{"n", number}, {"d", QDate(2026, 3, 10)}, {"c", warehouse}})
                    .newId.toLongLong();
            addLine(QLatin1String(k.lines), QLatin1String(k.figure), bill);
            numbers << number;
            bills << bill;
        }
        receipt = rado()
                      .exec("insert into jf(ht_bh,jfrq,szfs,fy_lx,sffs,fy,qr,bzh) "
                            "values(:h,:d,1,2,1,1000,0,'JF001')",
                            {{"h", lease}, {"d", QDate(2026, 3, 12)}})
                      .newId.toLongLong();
        // Final settlements in March: the lease-out's closing return bill charges 5 tubes of
        // 6 m at its unit value 10, the other lease-out's closing storage-return bill sets off 2
        // at 20; the sublease has a rent row too, which prices none of them.
        rado().exec("insert into zfbz(ht_bh,cl_bh,zjjg,jz) values(:l,:t,0.5,10),(:o,:t,0.5,20),"
                    "(:s,:t,0.5,30)",
                    {{"l", lease}, {"o", otherLease}, {"s", sublease}, {"t", tube}});
        const auto closing = [this](const QString &header, const QString &number, qint64 contract,
                                    int kind) {
            return rado()
                .exec(QStringLiteral("insert into %1(%2,ht_bh,rq,ck_bh,dj_lx) "
                                     "values('7777777',:h,:d,:c,:k)")
                          .arg(header, number),
                      {{"h", contract}, {"d", QDate(2026, 3, 20)}, {"c", warehouse}, {"k", kind}})
                .newId;
        };
        rado().exec("insert into sldmxz(dj_bh,bh,clgg_bh,sl) values(:b,0,:s,5)",
                    {{"b", closing("sldzz", "sldbh", lease, 1)}, {"s", tube6}});
        rado().exec("insert into zcthdmxz(dj_bh,clgg_bh,sl) values(:b,:s,2)",
                    {{"b", closing("zcthdzz", "zcthdbh", otherLease, 2)}, {"s", tube6}});
        // A return in March loses 5 tubes of 6 m, which the loss lists price by the standing
        // loss price of tubes (12); another charge type, which no line uses, has a price too.
        const QVariant lost =
            rado()
                .exec("insert into sldzz(sldbh,ht_bh,rq,ck_bh) values('R1',:h,:d,:c)",
                      {{"h", lease}, {"d", QDate(2026, 3, 15)}, {"c", warehouse}})
                .newId;
        rado().exec("insert into sldmxz(dj_bh,bh,clgg_bh,sl) values(:b,0,:s,5)",
                    {{"b", lost}, {"s", tube6}});
        rado().exec("insert into sldxlclmx(dj_bh,mx_bh,clgg_bh,xlbz_bh,sl) values(:b,0,:s,:t,5)",
                    {{"b", lost}, {"s", tube6}, {"t", chargeType}});
        const QVariant bent = rado().exec("insert into zflx(zflx,zflb_bh) values('弯曲',1)").newId;
        rado().exec("insert into xlbz(cl_bh,lx_bh,xljg) values(:m,:l,12),(:m,:b,3)",
                    {{"m", tube}, {"l", chargeType}, {"b", bent}});
    }

    // The one line of `bill`, 5 of the 6 m tubes in `figure`.
    void addLine(const QString &lines, const QString &figure, qint64 bill)
    {
        // The lines that number themselves within their bill take line 0.
        static const QStringList numbered{"sldmxz", "zcdmxz", "zrdmxz", "zrghdmxz"};
        const bool withNumber = numbered.contains(lines);
        rado().exec(QStringLiteral("insert into %1(dj_bh,clgg_bh,%2%3) values(:b,:s,5%4)")
                        .arg(lines, figure, withNumber ? QStringLiteral(",bh") : QString(),
                             withNumber ? QStringLiteral(",0") : QString()),
                    {{"b", bill}, {"s", tube6}});
    }

    // A bill in warehouse `ck` of every kind and direction the stock counts, each of the
    // fixture's day and its one line of 6 m tubes, its pieces `kind`; false where the backend
    // refuses the kind.
    bool addSpoiledStockBills(qint64 ck, const unreadablefigures::Kind &kind)
    {
        using Test = StockRule::HeaderTest;
        bool held = true;
        const StockRule rule;
        for (const StockRule::Member &m : rule.members()) {
            const QString kindColumn = m.test == Test::KindZero ? QStringLiteral(",dj_lx")
                                       : m.test == Test::Every  ? QString()
                                                                : QStringLiteral(",db_lx");
            const int kindValue = m.test == Test::TransferIn ? 2 : m.test == Test::TransferOut;
            const qint64 bill =
                rado()
                    .exec(QStringLiteral("insert into %1(%2,rq,ck_bh%3) values(:n,:d,:c%4)")
                              .arg(m.header, m.number, kindColumn,
                                   kindColumn.isEmpty() ? QString() : QStringLiteral(",:k")),
                          {{"n", QStringLiteral("W-%1").arg(m.movement)},
                           {"d", QDate(2026, 3, 10)},
                           {"c", ck},
                           {"k", kindValue}})
                    .newId.toLongLong();
            addLine(m.lines, m.quantity, bill);
            held = unreadablefigures::write(*server, kind, m.lines, m.quantity,
                                            QStringLiteral("dj_bh=%1").arg(bill)) &&
                   held;
        }
        return held;
    }
    // Removes the bills of warehouse `ck` with their lines.
    void removeBills(qint64 ck)
    {
        const StockRule rule;
        for (const StockRule::Member &m : rule.members()) {
            rado().exec(QStringLiteral("delete from %1 where dj_bh in (select dj_bh from %2 "
                                       "where ck_bh=:c)")
                            .arg(m.lines, m.header),
                        {{"c", ck}});
            rado().exec(QStringLiteral("delete from %1 where ck_bh=:c").arg(m.header), {{"c", ck}});
        }
    }

    // Writes an unreadable figure into the bill of `kinds[i]`, as by hand: the appserver
    // refuses it. False where the backend refuses it too.
    bool spoil(int i, const unreadablefigures::Kind &kind = unreadablefigures::kinds[0])
    {
        return unreadablefigures::write(*server, kind, QLatin1String(kinds[i].lines),
                                        QLatin1String(kinds[i].figure),
                                        QStringLiteral("dj_bh=%1").arg(bills[i]));
    }
    // The figure of the bill of `kinds[i]` back as it was written.
    void restore(int i)
    {
        rado().exec(QStringLiteral("update %1 set %2=5 where dj_bh=:b")
                        .arg(QLatin1String(kinds[i].lines), QLatin1String(kinds[i].figure)),
                    {{"b", bills[i]}});
    }
    // The same of the receipt's amount.
    bool spoilReceipt(const unreadablefigures::Kind &kind)
    {
        return unreadablefigures::write(*server, kind, QStringLiteral("jf"), QStringLiteral("fy"),
                                        QStringLiteral("jf_bh=%1").arg(receipt));
    }
    void restoreReceipt() { rado().exec("update jf set fy=1000 where jf_bh=:j", {{"j", receipt}}); }
};

// A report window as a test sees it: the condition boxes and the rows shown.
struct Shown {
    QDateEdit *start = nullptr, *end = nullptr;
    ContractChoice *contract = nullptr;
    NameList *warehouseList = nullptr;
    WarehouseLookup *warehouseLookup = nullptr;
    std::function<void()> run;
    std::function<DataSet &()> rows;
};

// The rows a window shows, each as its cells joined by "|"; none where it shows no list.
QStringList shownText(DataSet &rows)
{
    if (!rows.active())
        return {};
    QStringList fields;
    for (int f = 0; f < rows.fieldCount(); ++f)
        fields << rows.field(f)->name();
    return shownRows(rows, fields);
}

std::optional<Shown> shownOf(QWidget *w)
{
    if (auto *r = dynamic_cast<ReportWindow *>(w))
        return Shown{r->StartBox,
                     r->EndBox,
                     r->Contract,
                     r->WarehouseBox,
                     r->WarehouseChoice,
                     [r] { r->Run(); },
                     [r]() -> DataSet & { return r->ListQuery(); }};
    if (auto *c = dynamic_cast<CrossTabWindow *>(w))
        return Shown{c->StartBox,
                     c->EndBox,
                     c->Contract,
                     nullptr,
                     nullptr,
                     [c] { c->Run(); },
                     [c]() -> DataSet & { return c->MemData(); }};
    const auto listed = [](ListReportWindow *l) {
        return [l]() -> DataSet & { return l->ListQuery(); };
    };
    if (auto *c = dynamic_cast<CurrentStockWindow *>(w))
        return Shown{nullptr, nullptr,           nullptr,  c->ComboBox1,
                     nullptr, [c] { c->Run(); }, listed(c)};
    if (auto *u = dynamic_cast<TFormclggfbhzb *>(w))
        return Shown{u->cxDateEdit1, u->cxDateEdit2,    nullptr,  nullptr,
                     nullptr,        [u] { u->Run(); }, listed(u)};
    return std::nullopt;
}

// The report windows that read no bill figure, and those that read them only through the fee
// ledger, whose own check names the bills and receipts in the rent statements' words (its test
// runs with the statements').
const QStringList readNoFigure{"TFormNbyfmx", "TFormcph", "TFormYwfjsqd", "TFormYwfzjsb"};

// A figure of a standing price of tubes that the warehouse's lists' test spoils, and how the
// lists name it where they value pieces by it: a contract's rent row (the compensation lists)
// or the loss price of a charge type (the loss lists).
struct PriceFigure {
    const char *name;
    const char *table; // `zfbz` or `xlbz`
    const char *owner; // the contract's number, or the charge type's name
    const char *figure;
    const char *named = nullptr; // none: the lists do not read it
    bool april = false;          // the lists run over April, which holds no bill they price
};
const PriceFigure priceFigures[] = {
    {"收料结算的押金单价", "zfbz", "L-1", "jz", "合同L-1的租费标准（钢管）"},
    {"存料退回结算的押金单价", "zfbz", "L-2", "jz", "合同L-2的租费标准（钢管）"},
    {"另一合同的押金单价", "zfbz", "S-1", "jz"},
    {"日租金", "zfbz", "L-1", "zjjg"},
    {"另一月份结算的押金单价", "zfbz", "L-1", "jz", nullptr, true},
    {"丢失的丢损单价", "xlbz", "丢失", "xljg", "材料丢损收费标准（钢管 丢失）"},
    {"未用收费类型的丢损单价", "xlbz", "弯曲", "xljg"},
    {"另一月份丢失的丢损单价", "xlbz", "丢失", "xljg", nullptr, true},
};

// Picks the entry of `id` in the list.
void pick(NameList &list, int id)
{
    for (int i = 0; i < list.count() && list.selectedId() != id; ++i)
        list.setCurrentIndex(i);
}

// The subject every test gives a window: the lease-out contract, the fixture's warehouse, March,
// and the windows' conditions of their own.
void giveSubject(QWidget *w, const Shown &shown, FigureServer &db)
{
    if (shown.contract)
        shown.contract->take(db.picked(db.lease));
    if (shown.warehouseLookup)
        shown.warehouseLookup->SetKeyValue(int(db.warehouse));
    if (shown.warehouseList)
        pick(*shown.warehouseList, int(db.warehouse));
    if (shown.start)
        shown.start->setDate(march1);
    if (shown.end)
        shown.end->setDate(march31);
    if (auto *loss = dynamic_cast<WarehouseLossWindow *>(w); loss && loss->ChargeTypeBox)
        loss->ChargeTypeBox->SetKeyValue(int(db.chargeType));
    if (auto *usage = dynamic_cast<TFormclggfbhzb *>(w))
        usage->cxLookupComboBox1->SetKeyValue(int(db.tube6));
}

// What one run of a report or stock window of the menu on the test's subject shows: the
// messages and the rows; none for a window of another kind, or without a warehouse box where
// `warehouseOnly`.
struct Run {
    QStringList messages, rows;
    bool operator==(const Run &) const = default;
};
std::optional<Run> runOnSubject(const QString &windowClass, FigureServer &db,
                                bool warehouseOnly = false)
{
    std::unique_ptr<QWidget> w = openWindow(windowClass, *db.data);
    const std::optional<Shown> shown = w ? shownOf(w.get()) : std::nullopt;
    if (!shown || (warehouseOnly && !shown->warehouseList && !shown->warehouseLookup))
        return std::nullopt;
    giveSubject(w.get(), *shown, db);
    ShownMessages boxes;
    shown->run();
    return Run{boxes.texts, shownText(shown->rows())};
}

// The messages of a run that tell of a figure that is not a number.
QStringList figureTextsOf(const Run &run)
{
    return run.messages.filter(QStringLiteral("中有不是数字的数量或金额"));
}

const QRegularExpression countMessage(
    QStringLiteral("^对不起，单据 (.+) 中有不是数字的数量或金额，无法统计，请先改正这些单据！$"));

} // namespace

// A bill figure that is not a finite number (typed into the database by hand) stops every
// report that reads it, naming the bill, instead of a sum that counts it as 0.
class TestReportFigures : public QObject
{
    Q_OBJECT

    ServersByBackend<FigureServer> servers;

private slots:
    void initTestCase()
    {
        registerReportWindows();
        registerBillWindows();
    }

    // The bills the check reads: the tables named, narrowed by contract and warehouse.
    void scope_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<bool>("onContract");
        QTest::addColumn<bool>("otherWarehouse");
        QTest::addColumn<QStringList>("named"); // of the numbers of `kinds`, by table
        QTest::addRow("every table")
            << QStringList() << false << false << QStringList{"fldmxz", "sldmxz", "sldxlclmx"};
        QTest::addRow("the lines read")
            << QStringList{"sldmxz"} << false << false << QStringList{"sldmxz"};
        QTest::addRow("a contract leaves transfers out")
            << QStringList{"fldmxz", "dbdmxz"} << true << false << QStringList{"fldmxz"};
        QTest::addRow("no contract takes transfers")
            << QStringList{"fldmxz", "dbdmxz"} << false << false << QStringList{"fldmxz", "dbdmxz"};
        QTest::addRow("another warehouse")
            << QStringList{"fldmxz"} << false << true << QStringList();
    }

    void scope()
    {
        QFETCH(QStringList, tables);
        QFETCH(bool, onContract);
        QFETCH(bool, otherWarehouse);
        QFETCH(QStringList, named);
        FigureServer db;
        const int other = db.rado().exec("insert into ck(ckmc) values('城南仓库')").newId.toInt();
        const billfigures::Scope scope{tables, onContract ? int(db.lease) : 0,
                                       otherWarehouse ? other : int(db.warehouse)};
        QVERIFY(billfigures::unreadableBills(db.rado(), scope).isEmpty());
        for (int i = 0; i < int(std::size(kinds)); ++i)
            if (QStringList{"fldmxz", "sldmxz", "sldxlclmx", "dbdmxz"}.contains(
                    QLatin1String(kinds[i].lines)))
                db.spoil(i);
        QStringList expected;
        for (int i = 0; i < int(std::size(kinds)); ++i)
            if (named.contains(QLatin1String(kinds[i].lines)) && !expected.contains(db.numbers[i]))
                expected << db.numbers[i];
        QCOMPARE(billfigures::unreadableBills(db.rado(), scope), expected);
    }

    // The tables of figures a statement reads, taken from its text: a figure counts where it is
    // read through its table's name or alias, or unqualified where the table has no alias; a
    // table joined for none of its figures is not read.
    void tablesReadBy_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("tables");
        QTest::addRow("lines by their alias")
            << "select sum(m.sl) from fldzz h,fldmxz m where h.dj_bh=m.dj_bh"
            << QStringList{"fldmxz"};
        QTest::addRow("a header's fee")
            << "select h.yf,h.rq from fldzz as h" << QStringList{"fldzz.yf"};
        QTest::addRow("one of a table's figures")
            << "select sum(sl) from csdmxz" << QStringList{"csdmxz.sl"};
        QTest::addRow("a figure of another table")
            << "select zxpcbz.xljg from zxpcbz,xlbz where zxpcbz.xl_bh=xlbz.bh"
            << QStringList{"zxpcbz"};
        QTest::addRow("lines joined for their specification")
            << "select m.sl from sldxlclmx m inner join sldmxz d on d.bh=m.mx_bh"
            << QStringList{"sldxlclmx"};
        QTest::addRow("in capitals") << "SELECT F.FY FROM CLZSGLFLB F" << QStringList{"clzsglFlb"};
        QTest::addRow("no figure") << "select cph,cz from yscl order by cz" << QStringList();
        QTest::addRow("every column")
            << "select * from nbys where cph like :_cph" << QStringList{"nbys"};
        QTest::addRow("every column of one table")
            << "select h.*,m.bh from fldzz h join fldmxz m on m.dj_bh=h.dj_bh"
            << QStringList{"fldzz"};
        QTest::addRow("a count of rows") << "select count(*) from fldmxz" << QStringList();
    }

    void tablesReadBy()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, tables);
        QCOMPARE(billfigures::tablesReadBy(sql), tables);
    }

    // The receipts a check reads: those of the contract, or of every contract, where the
    // receipts are named; none where a warehouse is (they lie in none) or only the rent
    // statements' tables are read.
    void receiptsScope_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<int>("contract"); // 0 every, 1 the receipt's, 2 another
        QTest::addColumn<bool>("inWarehouse");
        QTest::addColumn<bool>("named");
        const QStringList receipts{"fldmxz", "jf"};
        QTest::addRow("every contract") << receipts << 0 << false << true;
        QTest::addRow("its contract") << receipts << 1 << false << true;
        QTest::addRow("another contract") << receipts << 2 << false << false;
        QTest::addRow("a warehouse") << receipts << 0 << true << false;
        QTest::addRow("the rent statements' tables") << QStringList() << 1 << false << false;
        QTest::addRow("with the receipts credited")
            << billfigures::rentTables({.receipts = true}) << 1 << false << true;
    }

    void receiptsScope()
    {
        QFETCH(QStringList, tables);
        QFETCH(int, contract);
        QFETCH(bool, inWarehouse);
        QFETCH(bool, named);
        for (TestServer::Backend backend : TestServer::backends()) {
            FigureServer &db = servers.of(backend);
            const billfigures::Scope scope{
                tables, contract == 0 ? 0 : int(contract == 1 ? db.lease : db.otherLease),
                inWarehouse ? int(db.warehouse) : 0};
            QVERIFY(billfigures::unreadableBills(db.rado(), scope).isEmpty());
            QVERIFY(db.spoilReceipt(unreadablefigures::firstHeld(backend)));
            const QStringList found = billfigures::unreadableBills(db.rado(), scope);
            db.restoreReceipt();
            QCOMPARE(found, named ? QStringList{db.receiptName} : QStringList());
        }
    }

    // Every report and stock window of the menu: with its figures numbers it runs as before;
    // with a figure of each bill that is not a finite number it shows no row and names bills
    // it reads, or, reading none of those figures (a statement of quantities beside a spoiled
    // price), shows what it showed before. PostgreSQL keeps only a NaN, and refuses the other
    // kinds.
    void reportsStop_data() { unreadablefigures::addRows(); }

    void reportsStop()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        FigureServer &db = servers.of(backend);
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        QStringList covered;
        QHash<QString, Run> unspoiled;
        const auto runAll = [&](bool spoiled) {
            for (const QString &windowClass : menuWindowClasses(true)) {
                const std::optional<Run> run = runOnSubject(windowClass, db);
                if (!run)
                    continue;
                const QStringList figureTexts = figureTextsOf(*run);
                if (!spoiled)
                    unspoiled.insert(windowClass, *run);
                if (!spoiled || readNoFigure.contains(windowClass)) {
                    QVERIFY2(figureTexts.isEmpty(), qPrintable(windowClass));
                    continue;
                }
                if (figureTexts.isEmpty()) {
                    QVERIFY2(*run == unspoiled.value(windowClass), qPrintable(windowClass));
                    continue;
                }
                QVERIFY2(figureTexts.size() == 1,
                         qPrintable(windowClass + run->messages.join(u'|')));
                const QRegularExpressionMatch m = countMessage.match(figureTexts.first());
                QVERIFY2(m.hasMatch(), qPrintable(windowClass));
                for (const QString &number : m.captured(1).split(QStringLiteral("、")))
                    QVERIFY2(db.numbers.contains(number) || number == db.receiptName,
                             qPrintable(windowClass + number));
                QVERIFY2(run->rows.isEmpty(), qPrintable(windowClass));
                covered << windowClass;
            }
        };
        runAll(false);
        for (int i = 0; i < int(std::size(kinds)); ++i)
            QCOMPARE(db.spoil(i, k), unreadablefigures::held(backend, k));
        QCOMPARE(db.spoilReceipt(k), unreadablefigures::held(backend, k));
        if (!unreadablefigures::held(backend, k))
            return;
        runAll(true);
        for (int i = 0; i < int(std::size(kinds)); ++i)
            db.restore(i);
        db.restoreReceipt();
        // The stock and bill reports, the current stock windows and the receipts' detail are
        // among them (the receipts' list and summary, windows of the accounts, have their test
        // there).
        for (const char *report : {"TKHFlmxz", "TFormFlddzd", "TCljchzb", "TFormzchzb", "TCKcljcmx",
                                   "TCKHzbCZMXZ", "TFormCltphzb", "TFormGmclhzb", "TClkc",
                                   "TinputClmc", "TFormclggfbhzb", "TFormKHSfkmxz"})
            QVERIFY2(covered.contains(QLatin1String(report)), report);
    }

    // One table spoiled at a time, each report and stock window of the menu either stops and
    // names the one bill spoiled, showing no row, or shows what it showed before and names
    // none: a window that reads a table it does not check shows other figures and fails here.
    void eachTableStopsItsReaders_data() { addBackendRows(); }

    void eachTableStopsItsReaders()
    {
        QFETCH(TestServer::Backend, backend);
        FigureServer &db = servers.of(backend);
        const unreadablefigures::Kind &k = unreadablefigures::firstHeld(backend);
        // Each window's messages and rows, as one run on the fixture's subject shows them.
        const auto shownAll = [&] {
            QHash<QString, Run> shownBy;
            for (const QString &windowClass : menuWindowClasses(true))
                if (const std::optional<Run> run = runOnSubject(windowClass, db))
                    shownBy.insert(windowClass, *run);
            return shownBy;
        };
        const auto before = shownAll();
        // One figure at a time: the line of each bill of `kinds`, the freight of a bill of each
        // kind whose header holds fees, the receipt's amount; each by its row and the name a
        // stop gives it.
        struct Spoil {
            QString table, figure, where, name;
        };
        QList<Spoil> spoils;
        QStringList headers;
        for (int i = 0; i < int(std::size(kinds)); ++i) {
            const QString where = QStringLiteral("dj_bh=%1").arg(db.bills[i]);
            spoils.append({QLatin1String(kinds[i].lines), QLatin1String(kinds[i].figure), where,
                           db.numbers[i]});
            const QString header = QLatin1String(kinds[i].header);
            if (!billfigures::figuresOf(header).isEmpty() && !headers.contains(header)) {
                headers << header;
                spoils.append({header, QStringLiteral("yf"), where, db.numbers[i]});
            }
        }
        spoils.append({QStringLiteral("jf"), QStringLiteral("fy"),
                       QStringLiteral("jf_bh=%1").arg(db.receipt), db.receiptName});
        for (const Spoil &s : spoils) {
            const QString what = s.table + u'.' + s.figure;
            const QVariant was = db.scalar(
                QStringLiteral("select %1 from %2 where %3").arg(s.figure, s.table, s.where));
            QVERIFY2(unreadablefigures::write(*db.server, k, s.table, s.figure, s.where),
                     qPrintable(what));
            const auto after = shownAll();
            db.rado().exec(
                QStringLiteral("update %1 set %2=:v where %3").arg(s.table, s.figure, s.where),
                {{"v", was}});
            int stopped = 0;
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                const QString window = it.key() + u' ' + what;
                const QStringList figureTexts = figureTextsOf(it.value());
                if (figureTexts.isEmpty()) {
                    QVERIFY2(it.value() == before.value(it.key()), qPrintable(window));
                    continue;
                }
                QVERIFY2(figureTexts.size() == 1, qPrintable(window));
                const QRegularExpressionMatch m = countMessage.match(figureTexts.first());
                QVERIFY2(m.hasMatch() && m.captured(1) == s.name,
                         qPrintable(window + u' ' + figureTexts.first()));
                QVERIFY2(it.value().rows.isEmpty(), qPrintable(window));
                ++stopped;
            }
            // Every figure spoiled is read by some window of the menu.
            QVERIFY2(stopped > 0, qPrintable(what));
        }
    }

    // The warehouse's lists value pieces by prices that lie in no warehouse: the compensation
    // lists those of the period's final settlements by their contracts' unit values, the loss
    // lists the period's loss lines by the standing loss prices. One that is not a finite number
    // stops them and is named; another contract's, another charge type's, or a figure they do
    // not read, leaves their figures.
    void warehouseListPrices_data()
    {
        QStringList names;
        for (const PriceFigure &p : priceFigures)
            names << QString::fromUtf8(p.name);
        unreadablefigures::addRows("price", names);
    }

    void warehouseListPrices()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, price);
        FigureServer &db = servers.of(backend);
        const PriceFigure &p = priceFigures[price];
        const QString table = QLatin1String(p.table);
        const QString figure = QLatin1String(p.figure);
        const bool loss = table == QLatin1String("xlbz");
        const QString where = QStringLiteral("%1=%2").arg(
            loss ? QStringLiteral("lx_bh") : QStringLiteral("ht_bh"),
            QString::number(db.scalar(loss ? "select bh from zflx where zflx=:n"
                                           : "select ht_bh from htkzb where htbh=:n",
                                      {{"n", QString::fromUtf8(p.owner)}})
                                .toLongLong()));
        const QVariant before =
            db.scalar(QStringLiteral("select %1 from %2 where %3").arg(figure, table, where));
        const auto putBack = qScopeGuard([&] {
            db.rado().exec(QStringLiteral("update %1 set %2=:v where %3").arg(table, figure, where),
                           {{"v", before}});
        });
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        QCOMPARE(unreadablefigures::write(*db.server, k, table, figure, where),
                 unreadablefigures::held(backend, k));
        if (!unreadablefigures::held(backend, k))
            return;
        // Each list's rows (in order of their figures: the two closing bills share their day
        // and number) and total, as March shows them; the loss list of the charge type lost.
        struct {
            const char *window, *table;
            QStringList fields, rows;
            QString total;
        } lists[] = {
            {"TFormCltpmx",
             "zfbz",
             {"djbh", "clgg", "sl", "dj", "hj"},
             {"7777777|6米|-2|20|-240", "7777777|6米|5|10|300", "B13|6米||5|0"},
             QStringLiteral("合计：60.00")},
            {"TFormCltphzb",
             "zfbz",
             {"clgg", "sl", "dcsl", "hj"},
             {"6米|5|-2|60"},
             QStringLiteral("合计：60.00")},
            {"TFormCltsqd",
             "xlbz",
             {"clgg", "sl", "xljg", "hj"},
             {"6米|5|12|60"},
             QStringLiteral("合计：60.00")},
            {"TFormCLtsHzb",
             "xlbz",
             {"zflx", "clgg", "sl", "xljg", "hj"},
             {"丢失|6米|5|12|60"},
             QStringLiteral("合计：60.00")},
        };
        for (auto &l : lists) {
            if (table != QLatin1String(l.table))
                continue;
            std::unique_ptr<QWidget> opened = openWindow(QLatin1String(l.window), *db.data);
            auto *w = dynamic_cast<WarehouseLossWindow *>(opened.get());
            QVERIFY2(w, l.window);
            w->WarehouseChoice->SelectKeyValue(int(db.warehouse));
            if (w->ChargeTypeBox)
                w->ChargeTypeBox->SetKeyValue(int(db.chargeType));
            w->StartBox->setDate(p.april ? march1.addMonths(1) : march1);
            w->EndBox->setDate(p.april ? march31.addDays(30) : march31);
            if (p.april) {
                l.rows.clear();
                l.total = QStringLiteral("合计：0.00");
            }
            ShownMessages boxes;
            QTest::mouseClick(w->RunButton, Qt::LeftButton);
            if (p.named) {
                QCOMPARE(boxes.texts,
                         QStringList{billfigures::unreadableMessage({QString::fromUtf8(p.named)},
                                                                    billfigures::Stops::Count)});
                QVERIFY2(!w->ListQuery().active() || w->ListQuery().recordCount() == 0, l.window);
                continue;
            }
            QCOMPARE(boxes.texts, QStringList());
            QStringList rows = shownRows(w->ListQuery(), l.fields);
            rows.sort();
            QCOMPARE(rows, l.rows);
            const TQLDBGrid *grid = w->QLDBGrid1;
            QCOMPARE(grid->GetFooterText(0, grid->Columns()[grid->Columns().Count() - 1]), l.total);
        }
    }

    // Bills of another warehouse whose pieces are not a finite number, one of every kind and
    // direction the stock counts, are none of this warehouse's figures: every window with this
    // warehouse picked shows the rows it showed without them and names no bill.
    void otherWarehouseLeavesThisOne_data() { unreadablefigures::addRows(); }

    void otherWarehouseLeavesThisOne()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        FigureServer &db = servers.of(backend);
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        const auto shownAll = [&] {
            QStringList out;
            for (const QString &windowClass : menuWindowClasses(true))
                if (const std::optional<Run> run = runOnSubject(windowClass, db, true))
                    out << windowClass + u' ' + run->messages.join(u'|') << run->rows;
            return out;
        };
        const QStringList before = shownAll();
        // The current stock windows are among them, and name no bill without the spoiled ones.
        for (const char *stock : {"TClkc", "TinputClmc"})
            QVERIFY2(before.contains(QLatin1String(stock) + u' '), stock);
        const qint64 other =
            db.rado().exec("insert into ck(ckmc) values('城南仓库')").newId.toLongLong();
        const bool held = db.addSpoiledStockBills(other, k);
        const QStringList after = held ? shownAll() : QStringList();
        // The stock window of their own warehouse names them.
        QStringList named;
        if (held) {
            TClkc w(*db.data);
            pick(*w.ComboBox1, int(other));
            ShownMessages boxes;
            w.Run();
            named = boxes.texts;
        }
        db.removeBills(other);
        db.rado().exec("delete from ck where ck_bh=:c", {{"c", other}});
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (!held)
            return;
        QCOMPARE(after, before);
        QCOMPARE(named.size(), 1);
        const QRegularExpressionMatch m = countMessage.match(named.first());
        QVERIFY2(m.hasMatch(), qPrintable(named.first()));
        QVERIFY2(m.captured(1).startsWith(QStringLiteral("W-")), qPrintable(named.first()));
    }
};

QINTRA_TEST(TestReportFigures)
#include "tst_reportfigures.moc"
