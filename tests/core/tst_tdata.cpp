/*
 * Tests the shared data module Tdata on the seeded test database. It covers the columns and row
 * counts of its shared queries, bill numbering, contract lookup by part of a number, and the
 * warehouse and repair-standard lookups. It checks that a server that cannot answer surfaces as
 * RemoteError, that the warehouse list follows the logged-in operator, and how StatementSave
 * handles transactions. It also covers the fallback when a report template is missing. ShownTexts
 * captures message boxes, and CommittedSaves relays the module's connection so the commits it
 * sends can be counted.
 */
#include "committedsaves.h"
#include "fieldvalue.h"
#include "messages.h"
#include "serverfixture.h"
#include "shownreports.h"
#include "statementsave.h"
#include "testregistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace
{

// Records each message's text and icon and answers Ok, so no window opens.
struct ShownTexts {
    QStringList texts;
    QList<Messages::Icon> icons;
    ShownTexts()
    {
        Messages::setInterceptor([this](const Messages::Shown &s) {
            texts << s.text;
            icons << s.icon;
            return Messages::Answer::Ok;
        });
    }
    ~ShownTexts() { Messages::setInterceptor({}); }
};

// Walks the set from first to eof collecting one column as integers, leaving the cursor at eof.
QList<qint64> column(DataSet &set, const QString &name)
{
    QList<qint64> out;
    for (set.first(); !set.eof(); set.next())
        out << fieldvalue::toInteger(set.fieldByName(name)->value());
    return out;
}

// The exact texts FindContractByNo shows when no contract matches and when several do.
const QString kNone = QStringLiteral("对不起，你输入的合同编号，系统中不存在！请重新输入！");
const QString kSeveral = QStringLiteral("对不起，你输入的合同编号，系统中存在多个！请重新输入！");

// How the runSave body ends: normally, with a failing SQL statement, with SaveRefused carrying a
// reason, or with SaveRefused without one.
enum class Failure { None, ServerError, Refused, SilentRefusal };

} // namespace

// Needed so QFETCH can carry these types.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(Transaction::Mode)

class TestTdata : public QObject
{
    Q_OBJECT

private slots:
    void sharedListsOpen_data() { addBackendRows(); }
    void sharedListsOpen();
    void newBillNumbers_data() { addBackendRows(); }
    void newBillNumbers();
    void findContractByNo_data();
    void findContractByNo();
    void firstWarehouse_data() { addBackendRows(); }
    void firstWarehouse();
    void repairStandard_data() { addBackendRows(); }
    void repairStandard();
    void warehouseName_data() { addBackendRows(); }
    void warehouseName();
    void warehouseListFollowsTheOperator_data() { addBackendRows(); }
    void warehouseListFollowsTheOperator();
    void runSave_data();
    void runSave();
    void missingTemplate();
};

void TestTdata::sharedListsOpen()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    Tdata &d = *c.data;
    d.loginState().setAdministrator();
    struct Expected {
        const char *name;
        // A reference, so each entry opens Tdata's own query object, not a copy.
        Query &query;
        QStringList columns;
        int rows;
    };
    const QList<Expected> lists{
        {"ADO_htzl",
         d.ADO_htzl(),
         {"ht_bh", "khdabh", "htbh", "gcmc", "lxr", "clyf", "xcf", "scf", "df", "yszddw", "khmc",
          "gcdz", "lxdh", "lxsj", "htlx"},
         8},
        {"ADO_CK", d.ADO_CK(), {"ckbh", "ckmc", "ckdh", "ck_bh"}, 2},
        {"ADOCK2", d.ADOCK2(), {"ckbh", "ckmc", "ckdh", "ck_bh"}, 2},
        {"ADO_zxd", d.ADO_zxd(), {"nblwhtbh", "cbf", "kssj", "jssj", "nbht_bh"}, 1},
        {"ADO_DQ", d.ADO_DQ(), {"qymc", "yf", "dq_bh"}, 3},
        {"Ado_khda", d.Ado_khda(), {"khdm", "kh_bh", "khqc", "frdb", "dwdh1", "dwdz", "lxr"}, 20},
        {"RAdo_khda", d.RAdo_khda(), {"khdm", "kh_bh", "khqc", "frdb", "dwdh1", "dwdz", "lxr"}, 20},
        {"ADO_Cl", d.ADO_Cl(), {"cl_bh", "cz", "cph", "cdw", "ylf", "tcf", "fwfxj"}, 2},
    };
    for (const Expected &e : lists) {
        e.query.open();
        QStringList names;
        for (int i = 0; i < e.query.fieldCount(); ++i)
            names << e.query.field(i)->name().toLower();
        QVERIFY2(names == e.columns, e.name);
        // Row counts are those of the seeded test data.
        QVERIFY2(e.query.recordCount() == e.rows, e.name);
    }
    // Ordered by customer name in pinyin: 江苏禾信 before 南京宁泰 before 上海申泽.
    d.ADO_htzl().first();
    QCOMPARE(d.ADO_htzl().fieldByName("khmc")->asString(),
             QStringLiteral("江苏禾信建筑劳务有限公司"));
    QCOMPARE(d.ADO_htzl().fieldByName("khdabh")->asInteger(), 2);
    QCOMPARE(fieldvalue::toDecimal(d.ADO_htzl().fieldByName("clyf")->value()), Decimal(30));
}

void TestTdata::newBillNumbers()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend, false);
    // Two numbers in a row with the same prefix must differ. Each is 12 characters, prefix
    // included.
    const QString first = c.data->GetNewBillNo("FL");
    const QString second = c.data->GetNewBillNo("FL");
    const QString contract = c.data->GetNewBillNo("HT");
    QVERIFY(first.startsWith("FL"));
    QVERIFY(contract.startsWith("HT"));
    QCOMPARE(first.size(), 12);
    QVERIFY(first != second);
}

void TestTdata::findContractByNo_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("extraContract");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("message");
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray n = TestServer::backendName(b).toLatin1();
        // The text is matched as a part of htbh, ignoring case, so "0302" and "ht240302" both find
        // contract 2, and "HT2403" matches two.
        QTest::newRow(n + " whole number") << b << ""
                                           << "HT240301001" << 1 << "";
        QTest::newRow(n + " part") << b << ""
                                   << "0302" << 2 << "";
        QTest::newRow(n + " other case") << b << ""
                                         << "ht240302" << 2 << "";
        QTest::newRow(n + " part of two") << b << ""
                                          << "HT2403" << 0 << kSeveral;
        // With "XHT240301001" present, the whole number also matches inside it, so it counts as
        // several. A leading blank is kept and finds nothing. Blanks alone return 0 silently. A
        // quote finds nothing rather than breaking the statement.
        QTest::newRow(n + " whole number inside another") << b << "XHT240301001"
                                                          << "HT240301001" << 0 << kSeveral;
        QTest::newRow(n + " none") << b << ""
                                   << "HT9999" << 0 << kNone;
        QTest::newRow(n + " not trimmed") << b << ""
                                          << " 0301" << 0 << kNone;
        QTest::newRow(n + " blanks only") << b << ""
                                          << "   " << 0 << "";
        QTest::newRow(n + " quote") << b << ""
                                    << "0301'" << 0 << kNone;
    }
}

void TestTdata::findContractByNo()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, extraContract);
    QFETCH(QString, text);
    QFETCH(int, id);
    QFETCH(QString, message);
    ConnectedData c(backend);
    if (!extraContract.isEmpty())
        c.rado().exec("insert into htkzb (htbh, khdabh, htlx, zjs) values (:n, 1, 1, 0)",
                      {{"n", extraContract}});
    ShownTexts shown;
    QCOMPARE(c.data->FindContractByNo(text), id);
    QCOMPARE(shown.texts, message.isEmpty() ? QStringList{} : QStringList{message});
}

void TestTdata::firstWarehouse()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    QCOMPARE(c.data->GetFirstCkBh(), 1);
    c.rado().exec("delete from ck");
    // An empty warehouse table gives 0.
    QCOMPARE(c.data->GetFirstCkBh(), 0);
    // A server that cannot be asked is no company without warehouses.
    c.data->RADO().close();
    // A closed connection throws instead of returning 0.
    QVERIFY_THROWS_EXCEPTION(RemoteError, c.data->GetFirstCkBh());
}

void TestTdata::repairStandard()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    // A repair price for material 1 and repair type 2. Specifications are resolved to their
    // material before the lookup.
    c.rado().exec("insert into xlbz (cl_bh, lx_bh, xljg) values (1, 2, 5)");
    struct Case {
        int clgg_bh, lx_bh;
        bool has;
    };
    // Specifications 1 and 2 are of material 1, specification 4 of material 2.
    const QList<Case> cases{
        {1, 2, true}, {2, 2, true}, {4, 2, false}, {1, 3, false}, {999, 2, false}};
    for (const Case &k : cases)
        QVERIFY2(c.data->HasRepairStandard(k.clgg_bh, k.lx_bh) == k.has,
                 qPrintable(QStringLiteral("%1/%2").arg(k.clgg_bh).arg(k.lx_bh)));
    // A server that is away is told as away, never taken for a material without a price.
    c.server->stop();
    QVERIFY_THROWS_EXCEPTION(RemoteError, c.data->HasRepairStandard(1, 2));
}

void TestTdata::warehouseName()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    // Trailing blanks stored in the name are trimmed on reading. An unknown number such as 99
    // gives an empty string.
    c.rado().exec("update ck set ckmc = :n where ck_bh = 2", {{"n", "浦口分仓  "}});
    QCOMPARE(c.data->GetCkName(1), QStringLiteral("江宁总仓"));
    QCOMPARE(c.data->GetCkName(2), QStringLiteral("浦口分仓"));
    QCOMPARE(c.data->GetCkName(99), QString());
}

void TestTdata::warehouseListFollowsTheOperator()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    c.rado().exec("insert into ck (ck_bh, ckmc, status) values (3, :n, :s)",
                  {{"n", "栖霞仓"}, {"s", "停用"}});
    Tdata &d = *c.data;
    struct Case {
        int ckBh;
        QList<qint64> shown;
    };
    // The operator's own warehouse only, and only while it is in use; -1 every one in use.
    const QList<Case> cases{{2, {2}}, {-1, {1, 2}}, {3, {}}, {1, {1}}};
    for (const Case &k : cases) {
        d.closeWarehouseList(); // the logout
        // Warehouse 3 is the one marked 停用, so an operator bound to it sees an empty list.
        d.loginState().setOperator(7, "王磊", k.ckBh, d.GetCkName(k.ckBh), "", "");
        d.ADO_CK().open();
        QCOMPARE(column(d.ADO_CK(), "ck_bh"), k.shown);
    }
    d.closeWarehouseList();
    d.loginState().setAdministrator();
    d.ADO_CK().open();
    // The administrator sees warehouses 1 and 2; the stopped 3 is left out.
    QCOMPARE(column(d.ADO_CK(), "ck_bh"), (QList<qint64>{1, 2}));
}

void TestTdata::runSave_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<Transaction::Mode>("mode");
    QTest::addColumn<bool>("outerTransaction");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("failureMessage");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("shown");
    using M = Transaction::Mode;
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray n = TestServer::backendName(b).toLatin1();
        // JoinOpen uses an open outer transaction or else begins one. AlwaysBegin always begins
        // its own, nested under any outer one.
        QTest::newRow(n + " commits")
            << b << M::JoinOpen << false << Failure::None << "保存失败！" << true << QStringList{};
        QTest::newRow(n + " joins the open one")
            << b << M::JoinOpen << true << Failure::None << "保存失败！" << true << QStringList{};
        QTest::newRow(n + " delete nests") << b << M::AlwaysBegin << true << Failure::None
                                           << "删除失败！" << true << QStringList{};
        QTest::newRow(n + " server error") << b << M::JoinOpen << false << Failure::ServerError
                                           << "保存失败！" << false << QStringList{"保存失败！"};
        QTest::newRow(n + " refused") << b << M::JoinOpen << false << Failure::Refused
                                      << "保存失败！" << false << QStringList{"超出合同数量"};
        QTest::newRow(n + " refused silently")
            << b << M::AlwaysBegin << false << Failure::SilentRefusal << "删除失败！" << false
            << QStringList{};
    }
}

void TestTdata::runSave()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(Transaction::Mode, mode);
    QFETCH(bool, outerTransaction);
    QFETCH(Failure, failure);
    QFETCH(QString, failureMessage);
    QFETCH(bool, saved);
    QFETCH(QStringList, shown);

    ConnectedData c(backend, false);
    // The program's module talks to the server through a relay that sees what it commits.
    const CommittedSaves saves(c.server->options());
    Tdata data;
    data.RADO().open(saves.options());
    RemoteConnection &rado = data.RADO();
    if (outerTransaction)
        rado.begin();
    // Depth before the save, compared with the depth seen inside the body.
    const int depthBefore = rado.transactionCount();
    int depthInside = -1;
    ShownTexts boxes;
    StatementSave save(data);
    const bool result = save.run(
        failureMessage,
        [&] {
            depthInside = rado.transactionCount();
            rado.exec("insert into dw (dwmc) values (:n)", {{"n", "捆"}});
            switch (failure) {
            case Failure::None:
                break;
            case Failure::ServerError:
                // A statement on a missing table makes the server fail. The message is "保存失败！"
                // with the server's reason on the following lines.
                rado.exec("update no_such_table set x = 1");
                break;
            case Failure::Refused:
                throw SaveRefused(QStringLiteral("超出合同数量"));
            case Failure::SilentRefusal:
                // No reason is given, so no message is expected at all.
                throw SaveRefused();
            }
        },
        data.voice(), mode);
    QCOMPARE(result, saved);
    // The window's words, with the server's reason under them where it gave one.
    QStringList heard;
    for (const QString &text : std::as_const(boxes.texts))
        heard << text.section(u'\n', 0, 0);
    QCOMPARE(heard, shown);
    if (failure == Failure::ServerError)
        QVERIFY(!boxes.texts.value(0).section(u'\n', 1).isEmpty());
    // Worked depths: JoinOpen under an outer transaction is 1 before and 1 inside. AlwaysBegin
    // under one is 1 and 2. Either mode without one is 0 and 1.
    const bool nested = mode == Transaction::Mode::AlwaysBegin || depthBefore == 0;
    QCOMPARE(depthInside, depthBefore + (nested ? 1 : 0));
    if (saved) {
        // A joined or nested save leaves the outer transaction to its owner.
        QCOMPARE(rado.transactionCount(), mode == Transaction::Mode::AlwaysBegin ? depthBefore : 0);
        rado.commit();
    } else {
        QCOMPARE(rado.transactionCount(), 0);
    }
    QCOMPARE(c.scalar("select count(*) from dw where dwmc = :n", {{"n", "捆"}}).toLongLong(),
             saved ? 1 : 0);
    // A save is seen on the wire as one commit, its outer transaction's where it joined one, its
    // own and then its owner's where it nested in one; a failed one commits nothing.
    QCOMPARE(saves.count(), saved ? (outerTransaction && nested ? 2 : 1) : 0);
}

void TestTdata::missingTemplate()
{
    QTemporaryDir dir;
    // The folder has no 1001.apt, so report 1001 has no template.
    Tdata d(dir.path() + "/");
    ShownTexts shown;
    ShownReports previews;
    d.NewReport();
    // An operator is told which template is missing, and the shipped layout is shown and
    // printed in its place; the administrator is also asked whether to design it (answered
    // no here).
    const QString missing = QStringLiteral("报表文件不存在，请与管理员联系！\n报表编号：1001\n\n"
                                           "这次按程序自带的格式打印。");
    d.loginState().setOperator(7, QStringLiteral("操作员"), -1, QString(), QString(), QString());
    // ShownReports records each preview and print, so both are seen to go ahead with the built-in
    // layout.
    QVERIFY(d.PreviewReport(1001));
    QVERIFY(d.PrintReport(1001));
    QCOMPARE(shown.texts, (QStringList{missing, missing}));
    QCOMPARE(previews.numbers, (QList<int>{1001, 1001}));
    d.loginState().setAdministrator();
    QVERIFY(d.PreviewReport(1001));
    // The administrator gets one more message than the operator's two, with the same text extended
    // by a mention of 报表设计.
    QCOMPARE(shown.texts.size(), 3);
    QVERIFY(shown.texts.last().startsWith(missing + QStringLiteral("\n\n")));
    QVERIFY(shown.texts.last().contains(QStringLiteral("“报表设计”")));
    // No template file is created by the question.
    QVERIFY(!QFile::exists(dir.filePath("1001.apt")));
    QCOMPARE(d.reports().templatePath(1001), dir.filePath("1001.apt"));
    // The no-print set drops Print but keeps PrintCurrentPage. useInitButtons brings Print back.
    d.useNoPrintButtons();
    QVERIFY(!d.ACReport().previewButtons().testFlag(PreviewButton::Print));
    QVERIFY(d.ACReport().previewButtons().testFlag(PreviewButton::PrintCurrentPage));
    d.useInitButtons();
    QVERIFY(d.ACReport().previewButtons().testFlag(PreviewButton::Print));
}

QINTRA_TEST(TestTdata)
#include "tst_tdata.moc"
