#include "billlinelists.h"
#include "clock.h"
#include "contractpickers.h"
#include "grid.h"
#include "marchperiod.h"
#include "menuregistry.h"
#include "pdftext.h"
#include "popups.h"
#include "printbutton.h"
#include "purchasesalelines.h"
#include "reportfixture.h"
#include "reportregistration.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// 23 GBK bytes: a Latin letter, then eleven characters of two bytes.
const QString longMaker = QStringLiteral("A张三李四王五赵六钱七孙八");

const BillLineList &lineListOf(const char *windowClass)
{
    for (const BillLineList &list : billLineLists())
        if (qstrcmp(list.windowClass, windowClass) == 0)
            return list;
    qFatal("no list %s", windowClass);
}

// The six lists' bills, each with one line of 6 m tubes or three lines (6 m, 3 m, 2.5 m).
struct LineServer : ReportServer {
    explicit LineServer(TestServer::Backend backend) : ReportServer(backend)
    {
        enum Owner { Lease, OtherLease, Sublease };
        const struct {
            const char *list, *number;
            Owner owner;
            QDate rq;
            QVariant clrq = {}; // the issue bills' date
            QString maker = QStringLiteral("张伟");
            int lines = 1;
        } bills[] = {
            {"TKHFlmxz", "FL-START", Lease, march1, march1},
            {"TKHFlmxz", "FL-END", Lease, march31, march31, longMaker, 3},
            {"TKHFlmxz", "FL-LATE", Lease, QDate(2026, 3, 10), QDate(2026, 4, 2)},
            {"TKHFlmxz", "FL-EARLY", Lease, QDate(2026, 2, 20), QDate(2026, 3, 5)},
            {"TKHFlmxz", "FL-NONE", Lease, QDate(2026, 3, 10), QVariant()},
            // One day's bills by id: the later number first.
            {"TKHFlmxz", "FL-Z", Lease, QDate(2026, 3, 15), QDate(2026, 3, 15)},
            {"TKHFlmxz", "FL-A", Lease, QDate(2026, 3, 15), QDate(2026, 3, 15)},
            {"TKHFlmxz", "FL-OTHER", OtherLease, march1, march1},
            {"TKHslmxz", "SL-1", Lease, QDate(2026, 3, 20)},
            // The closing return of a final settlement is listed like any other.
            {"TKHslmxz", "7777777", Lease, QDate(2026, 3, 25)},
            {"TKHslmxz", "SL-APRIL", Lease, QDate(2026, 4, 1)},
            {"TKHZCmxz", "ZC-1", Lease, march31},
            {"TKHzcthmxz", "TH-1", Lease, march1, {}, QStringLiteral("张伟"), 3},
            {"TKHzrmxz", "ZR-1", Sublease, QDate(2026, 3, 9)},
            {"TKHzrghmxz", "ZG-1", Sublease, QDate(2026, 3, 9)},
        };
        const QList<qint64> specs{tube6, tube3, tube25};
        for (const auto &b : bills) {
            const BillLineList &list = lineListOf(b.list);
            const qint64 owner = b.owner == Lease      ? lease
                                 : b.owner == Sublease ? sublease
                                                       : otherLease;
            const qint64 header = billHeader(list.headerTable, list.numberColumn, b.number, owner,
                                             b.rq, b.clrq, b.maker);
            billLines(list.lineTable, header, specs.mid(0, b.lines));
        }
    }
};

// The bill numbers of the rows shown, in order.
QStringList numbers(DataSet &rows)
{
    QStringList out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        out << rows.fieldByName("djbh")->asString();
    }
    return out;
}

struct PickerAnswer {
    explicit PickerAnswer(std::function<int(TFormHtDialog &)> answer)
    {
        ModalRun::setRunner(
            [answer](QDialog &d) { return answer(static_cast<TFormHtDialog &>(d)); });
    }
    ~PickerAnswer() { ModalRun::setRunner({}); }
};

} // namespace

// The six bill line lists on one fixture, and the report frame through the return list.
class TestBillLineLists : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 18), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void lists_data();
    void lists();
    void offeredContracts_data() { addBackendRows(); }
    void offeredContracts();
    void frame_data() { addBackendRows(); }
    void frame();
    void printout();
    void screenshot();
    void registration();

private:
    ServersByBackend<LineServer> m_servers;
};

void TestBillLineLists::lists_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QStringList>("rows");
    const struct {
        const char *name, *windowClass;
        QDate start, end;
        QStringList rows;
    } cases[] = {
        {"issue by clrq, both ends, days newest first, one day by id",
         "TKHFlmxz",
         march1,
         march31,
         {"FL-END", "FL-END", "FL-END", "FL-Z", "FL-A", "FL-EARLY", "FL-START"}},
        {"issue, start equal to end",
         "TKHFlmxz",
         QDate(2026, 3, 15),
         QDate(2026, 3, 15),
         {"FL-Z", "FL-A"}},
        {"issue, clrq of April", "TKHFlmxz", QDate(2026, 4, 1), QDate(2026, 4, 30), {"FL-LATE"}},
        {"return with the settlement's 7777777", "TKHslmxz", march1, march31, {"7777777", "SL-1"}},
        {"storage on the end day", "TKHZCmxz", march1, march31, {"ZC-1"}},
        {"storage return on the start day",
         "TKHzcthmxz",
         march1,
         march31,
         {"TH-1", "TH-1", "TH-1"}},
        {"sublease in", "TKHzrmxz", march1, march31, {"ZR-1"}},
        {"sublease return", "TKHzrghmxz", march1, march31, {"ZG-1"}},
        {"nothing in February's first days", "TKHslmxz", QDate(2026, 2, 1), QDate(2026, 2, 10), {}},
    };
    for (TestServer::Backend backend : TestServer::backends())
        for (const auto &c : cases)
            QTest::newRow(qPrintable(TestServer::backendName(backend) + ": " + c.name))
                << backend << QString::fromLatin1(c.windowClass) << c.start << c.end << c.rows;
}

void TestBillLineLists::lists()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, windowClass);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QStringList, rows);
    LineServer &db = m_servers.of(backend);
    const BillLineList &list = lineListOf(qPrintable(windowClass));
    BillLineListWindow w(*db.data, list);
    w.Contract->take(
        db.picked(list.contracts == ReportWindow::Contracts::Sublease ? db.sublease : db.lease));
    w.StartBox->setDate(start);
    w.EndBox->setDate(end);
    ShownMessages boxes;
    w.Run();
    DataSet &shown = w.ListQuery();
    QCOMPARE(numbers(shown), rows);
    // An empty list says so, and stays open to be printed.
    QCOMPARE(boxes.texts,
             rows.isEmpty() ? QStringList{QString::fromUtf8(list.emptyMessage)} : QStringList{});
    QVERIFY(shown.active());
    for (int i = 0; i < shown.recordCount(); ++i) {
        DataSet::RecordScope scope(shown, i);
        QVERIFY(shown.fieldByName("rq")->asDate() >= start);
        QVERIFY(shown.fieldByName("rq")->asDate() <= end);
        QCOMPARE(shown.fieldByName("ckmc")->asString(), QStringLiteral("江北仓库"));
        QCOMPARE(shown.fieldByName("cph")->asString(), QStringLiteral("苏A12345"));
        QCOMPARE(shown.fieldByName("clmc")->asString(), QStringLiteral("钢管"));
        QCOMPARE(shown.fieldByName("fldw")->asString(), QStringLiteral("根"));
        if (shown.fieldByName("djbh")->asString() == QStringLiteral("FL-END"))
            // 20 bytes of the maker: the letter and nine characters, no half character.
            QCOMPARE(shown.fieldByName("kpr")->asString(), longMaker.left(10));
        else
            QCOMPARE(shown.fieldByName("kpr")->asString(), QStringLiteral("张伟"));
    }
    // A bill's lines stay together in the order they were written.
    if (rows.count(QStringLiteral("FL-END")) == 3 || rows.count(QStringLiteral("TH-1")) == 3) {
        QStringList specs;
        for (int i = 0; i < 3; ++i) {
            DataSet::RecordScope scope(shown, i);
            specs << shown.fieldByName("clgg")->asString() + u'×' +
                         shown.fieldByName("sl")->asDecimal().normalized().toString();
        }
        QCOMPARE(specs, (QStringList{"6米×1", "3米×2", "2.5米×3"}));
    }
}

void TestBillLineLists::offeredContracts()
{
    QFETCH(TestServer::Backend, backend);
    LineServer &db = m_servers.of(backend);
    for (const BillLineList &list : billLineLists()) {
        BillLineListWindow w(*db.data, list);
        QStringList offered;
        {
            PickerAnswer answer([&](TFormHtDialog &picker) {
                DataSet &rows = picker.ADO_ht();
                for (int i = 0; i < rows.recordCount(); ++i) {
                    DataSet::RecordScope scope(rows, i);
                    offered << rows.fieldByName("htbh")->asString();
                }
                return int(PickerDialog::NotPicked);
            });
            w.Contract->choose();
        }
        offered.sort();
        const QStringList expected = list.contracts == ReportWindow::Contracts::Sublease
                                         ? QStringList{"S-1"}
                                         : QStringList{"L-1", "L-2"};
        QCOMPARE(offered, expected);
    }
}

// The frame through the return list: the period's and the contract's checks, a refused run
// keeping the list, a cancelled pick, the design command and what a print names.
void TestBillLineLists::frame()
{
    QFETCH(TestServer::Backend, backend);
    LineServer &db = m_servers.of(backend);
    QTemporaryDir noTemplates;
    db.data->setReportDir(noTemplates.path() + u'/');
    ShownReports previews; // stands in for the preview of the shipped layout
    BillLineListWindow w(*db.data, lineListOf("TKHslmxz"));
    QCOMPARE(w.windowTitle(), QStringLiteral("收料清单"));
    QCOMPARE(w.StartBox->date(), march1);
    QCOMPARE(w.EndBox->date(), march31);
    QVERIFY(designMenu(w.PrintButton)); // the administrator designs
    ShownMessages boxes;

    // Printing before a run hands nothing over.
    db.data->ACReport().clear();
    w.Print();
    QVERIFY(db.data->ACReport().data().dataSetNames().isEmpty());
    QVERIFY(boxes.texts.isEmpty());

    w.Run();
    QCOMPARE(boxes.texts, QStringList{"对不起，你没有输入合同编号！"});
    QCOMPARE(boxes.shown.last().icon, Messages::Icon::Error);
    w.Contract->take(db.picked(db.lease));
    w.StartBox->setDate(QDate(2026, 3, 25));
    w.EndBox->setDate(QDate(2026, 3, 25));
    w.Run();
    QCOMPARE(numbers(w.ListQuery()), QStringList{"7777777"});

    // Start after end: the message, and the list stays as it was.
    w.StartBox->setDate(QDate(2026, 3, 26));
    w.Run();
    QCOMPARE(boxes.texts.last(),
             QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！"));
    QCOMPARE(numbers(w.ListQuery()), QStringList{"7777777"});

    // Another contract picked after the run: the print names the contract of the rows shown.
    {
        PickerAnswer answer([&](TFormHtDialog &picker) {
            picker.HtBh = int(db.otherLease);
            picker.Htbh = QStringLiteral("L-2");
            picker.Khqc = QStringLiteral("江北路桥");
            picker.Gcmc = QStringLiteral("L-2工程");
            return int(PickerDialog::Picked);
        });
        w.Contract->choose();
    }
    QCOMPARE(w.Contract->Edit->text(), QStringLiteral("L-2"));
    const int before = boxes.texts.size();
    w.Print(); // the template is missing here: the shipped layout is previewed
    const ReportData &handed = db.data->ACReport().data();
    QCOMPARE(handed.variable("合同编号").toString(), QStringLiteral("L-1"));
    QCOMPARE(handed.variable("单位名称").toString(), QStringLiteral("鼓楼建设"));
    QCOMPARE(handed.variable("开始日期").toDate(), QDate(2026, 3, 25));
    QCOMPARE(handed.variable("结束日期").toDate(), QDate(2026, 3, 25));
    QVERIFY(handed.dataSet("收料清单"));
    QCOMPARE(handed.dataSet("收料清单")->rowCount(), 1);
    for (const QString &told : boxes.texts.mid(before))
        QVERIFY2(told.startsWith(QStringLiteral("报表文件不存在")), qPrintable(told));

    // A cancelled pick forgets the contract, and the next run says so.
    {
        PickerAnswer answer([](TFormHtDialog &) { return int(PickerDialog::NotPicked); });
        w.Contract->choose();
    }
    QVERIFY(w.Contract->Edit->text().isEmpty());
    QVERIFY(w.Contract->Customer->text().isEmpty());
    w.StartBox->setDate(QDate(2026, 3, 25));
    w.Run();
    QCOMPARE(boxes.texts.last(), QStringLiteral("对不起，你没有输入合同编号！"));

    // An operator other than the administrator has a plain print button.
    db.data->loginState().setOperator(3, QStringLiteral("李明"), -1, QString(), QString(),
                                      QString());
    BillLineListWindow plain(*db.data, lineListOf("TKHslmxz"));
    QVERIFY(!designMenu(plain.PrintButton));
    db.data->loginState().setAdministrator();
}

// The return list printed with its template missing from the site: the shipped layout prints,
// read back from what the preview was handed, and the operator is told once which file is
// missing and that the shipped layout prints instead.
void TestBillLineLists::printout()
{
    LineServer &db = m_servers.of(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    QTemporaryDir noTemplates;
    db.data->setReportDir(noTemplates.path() + u'/');
    ShownReports previews;
    previews.readText = true;
    BillLineListWindow w(*db.data, lineListOf("TKHslmxz"));
    w.Contract->take(db.picked(db.lease));
    w.Run();
    const int before = boxes.texts.size();
    w.Print();
    QCOMPARE(boxes.texts.mid(before),
             QStringList{QStringLiteral("报表文件不存在，请与管理员联系！\n报表编号：1202\n\n"
                                        "这次按程序自带的格式打印。\n\n"
                                        "是否用“报表设计”新建这个报表？")});
    QCOMPARE(previews.numbers, QList<int>{1202});
    const QString text = previews.texts.value(0);
    for (const char *expected :
         {"收料清单", "单位名称：鼓楼建设", "合同编号：L-1", "L-1工程", "2026-03-01 至 2026-03-31",
          "7777777", "SL-1", "江北仓库", "苏A12345", "合计：2行"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("SL-APRIL")));
    // The newest day first.
    QVERIFY(text.indexOf(QStringLiteral("7777777")) < text.indexOf(QStringLiteral("SL-1")));
    QVERIFY(!QFile::exists(noTemplates.filePath(QStringLiteral("1202.apt"))));
}

// The issue list of the demonstration lease, for a look by eye.
void TestBillLineLists::screenshot()
{
    const ScreenshotFolder dir;
    ConnectedData db(TestServer::Backend::Sqlite, true);
    BillLineListWindow w(*db.data, lineListOf("TKHFlmxz"));
    w.Contract->take(
        {1, "HT240301001", "南京宁泰建工集团有限公司", "南京江北新区人才公寓二期工程", "租出"});
    w.StartBox->setDate(QDate(2024, 3, 1));
    w.EndBox->setDate(QDate(2024, 3, 31));
    w.resize(1000, 420);
    w.show();
    w.Run();
    QTest::qWait(100);
    QVERIFY(w.grab().save(dir.path() + "/issuelist.png"));
}

// Each list's class opens its own member; the purchase and sale lines their window.
void TestBillLineLists::registration()
{
    registerReportWindows();
    ConnectedData db(TestServer::Backend::Sqlite, false);
    WindowRequest request;
    request.data = db.data.get();
    for (const BillLineList &list : billLineLists()) {
        std::unique_ptr<QWidget> w(WindowRegistry::create(list.windowClass, request));
        auto *window = qobject_cast<BillLineListWindow *>(w.get());
        QVERIFY(window);
        QCOMPARE(&window->list(), &list);
        QCOMPARE(window->windowTitle(), QString::fromUtf8(list.caption));
    }
    std::unique_ptr<QWidget> lines(WindowRegistry::create("TFormXlclfqd", request));
    QVERIFY(qobject_cast<TFormXlclfqd *>(lines.get()));
}

QINTRA_TEST(TestBillLineLists)
#include "tst_billlinelists.moc"
