/*
 * Exercises the return-quantity rules directly, without a bill window: ReturnCheck::run with
 * SubleaseReturnCheck, and the SQL that ReturnRules builds for the storage return. A bill header
 * and its lines are inserted straight into zrghdzz and zrghdmxz, and the check then runs for that
 * bill number against the sublease contract. The Verdict's passed flag and message are compared.
 * When there is no message, the Query handed to run is read back as the over-return list.
 */
#include "billtexts.h"
#include "query.h"
#include "returnrules.h"
#include "sendbackfixture.h"
#include "testregistry.h"

#include <QTest>

namespace
{

using Lines = QList<std::pair<int, const char *>>;

// What the over-return list shows: one "name|specification|in|back|this|left|unit" per row.
QStringList overReturnedWithUnit(Query &check)
{
    return listed(check, {"clmc", "clgg", "fl", "ys", "bcs", "cz", "dw"});
}

} // namespace

class TestReturnRules : public QObject
{
    Q_OBJECT

private slots:
    void subleaseReturnByRule_data();
    void subleaseReturnByRule();
    void ownEarlierLinesNotCounted_data() { addBackendRows(); }
    void ownEarlierLinesNotCounted();
};

void TestReturnRules::subleaseReturnByRule_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QVariant>("rule");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("message");
    const QString never1 =
        QStringLiteral("下列材料规格由于没有发生过租入业务，属于多还材料规格：\n");
    const QString over2 = QStringLiteral("下列材料发料数大于还还数数，属于多还材料：\n");
    const QString never3 = QStringLiteral("下列材料由于没有发生过租入业务，属于多还收材料：\n");
    const QString noRent4 = QStringLiteral("下列材料由于没有签订过合同，可能无法计算租费，\n"
                                           "你如果想收入本材料，请修改合同，增加本材料的租金");
    const QStringList none;
    struct Case {
        const char *name;
        QVariant rule;
        Lines lines;
        QStringList list;
        QString message;
    };
    // Worked from the fixture: one more piece gives 100 - 30 - 71 = -1, and the 50 couplers fit,
    // so only the tube is listed. 70.5 leaves -0.5, so fractional pieces are carried through. For
    // rule 2, 5 × 2 m = 10 m matches what came in, while 6 × 2 m = 12 m is 2 m over. Under rule 4
    // the rented tube passes and only the names without rent are listed.
    const QList<Case> cases{
        // 100 pieces rented in, 30 sent back on another bill.
        {"0 what is left", 0, {{SendBackServer::Tube6m, "70"}}, none, {}},
        {"0 one piece more",
         0,
         {{SendBackServer::Tube6m, "71"}, {SendBackServer::Coupler, "50"}},
         {QStringLiteral("钢管|Φ48×3.0×6m|100|30|71|-1|根")},
         {}},
        {"0 never rented in",
         0,
         {{SendBackServer::Tube4m, "5"}},
         {QStringLiteral("钢管|Φ48×3.0×4m|0|0|5|-5|根")},
         {}},
        {"0 empty rule",
         QVariant(),
         {{SendBackServer::Tube6m, "70.5"}},
         {QStringLiteral("钢管|Φ48×3.0×6m|100|30|70.5|-0.5|根")},
         {}},
        {"1 once rented in, any quantity", 1, {{SendBackServer::Tube6m, "500"}}, none, {}},
        {"1 never rented in",
         1,
         {{SendBackServer::Tube6m, "1"}, {SendBackServer::Tube4m, "1"}},
         none,
         never1 + dashes() + QStringLiteral("\n钢管(Φ48×3.0×4m)\n")},
        // 10 m of square steel rented in as 1 m pieces, sent back as 2 m pieces.
        {"2 same metres", 2, {{SendBackServer::Square2m, "5"}}, none, {}},
        {"2 two metres more",
         2,
         {{SendBackServer::Square2m, "6"}, {SendBackServer::Tube6m, "70"}},
         none,
         over2 + dashes() + QStringLiteral("\n方钢  多收(-2)\n")},
        {"3 another specification of a rented name",
         3,
         {{SendBackServer::Tube4m, "1000"}},
         none,
         {}},
        {"3 name never rented in",
         3,
         {{SendBackServer::Formwork, "1"}, {SendBackServer::Tube4m, "1"}},
         none,
         never3 + dashes() + QStringLiteral("\n钢模板\n")},
        {"4 rented names, any quantity",
         4,
         {{SendBackServer::Tube4m, "1000"}, {SendBackServer::Coupler, "900"}},
         none,
         {}},
        {"4 names without rent",
         4,
         {{SendBackServer::Formwork, "1"},
          {SendBackServer::Square1m, "1"},
          {SendBackServer::Tube6m, "1"}},
         none,
         noRent4 + dashes() + QStringLiteral("\n方钢\n钢模板\n")},
        {"9 as 4",
         9,
         {{SendBackServer::Formwork, "1"}},
         none,
         noRent4 + dashes() + QStringLiteral("\n钢模板\n")},
    };
    for (TestServer::Backend b : TestServer::backends())
        for (const Case &c : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), c.name)
                << b << c.rule << c.lines << c.list << c.message;
}

void TestReturnRules::subleaseReturnByRule()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QVariant, rule);
    QFETCH(Lines, lines);
    QFETCH(QStringList, list);
    QFETCH(QString, message);
    SendBackServer db(backend);
    db.setRule(rule);
    db.rado().exec("insert into zrghdzz(dj_bh,zrghdbh,kpr,fly,ck_bh,ht_bh,dj_lx) "
                   "values(9202,'GH0009202','张伟','刘芳',1,902,0)");
    // The line numbers bh start at 0 and follow the order of the case's lines.
    int position = 0;
    for (const auto &[specification, pieces] : lines)
        db.rado().exec("insert into zrghdmxz(dj_bh,bh,clgg_bh,sl) values(9202,:bh,:g,:sl)",
                       {{"bh", position++}, {"g", specification}, {"sl", pieces}});
    Query check;
    check.setConnection(&db.rado());
    const ReturnCheck::Verdict v =
        ReturnCheck::run(SubleaseReturnCheck, db.rado(), check, 9202, SendBackServer::Sublease);
    // A verdict passes only when the case expects neither a list nor a message.
    QCOMPARE(v.passed, list.isEmpty() && message.isEmpty());
    QCOMPARE(v.message, message);
    // The list is compared only when no message was shown.
    if (message.isEmpty())
        QCOMPARE(overReturnedWithUnit(check), list);
}

// A bill saved before counts only the contract's other bills: its own earlier lines were
// replaced before the rule runs.
void TestReturnRules::ownEarlierLinesNotCounted()
{
    QFETCH(TestServer::Backend, backend);
    SendBackServer db(backend);
    db.setRule(0);
    Query check;
    check.setConnection(&db.rado());
    const auto passes = [&] {
        return ReturnCheck::run(SubleaseReturnCheck, db.rado(), check, 9201,
                                SendBackServer::Sublease)
            .passed;
    };
    // Bill 9201 is checked against its own contract. It passes with its stored lines, still passes
    // at 100 and fails at 101. So only the 100 rented in are weighed, and the bill's stored lines
    // do not count as already sent back.
    QVERIFY(passes());
    db.rado().exec("update zrghdmxz set sl=100 where dj_bh=9201");
    QVERIFY(passes());
    db.rado().exec("update zrghdmxz set sl=101 where dj_bh=9201");
    QVERIFY(!passes());

    // The storage return's rule: pieces stored less pieces handed back.
    const ReturnRules storage({"zcdzz", "zcdmxz", "zcthdzz", "zcthdmxz"});
    // The query still holds the sublease check's result, so it is closed before it takes the new
    // statement.
    check.close();
    check.setSql(storage.overReturnedSpecifications());
    check.setParam("djbh", 9401);
    check.setParam("htbh", SendBackServer::LeaseOut);
    // The update comes before open(), so the result reads 101: 100 stored, none handed back, 100 -
    // 0 - 101 = -1.
    db.rado().exec("update zcthdmxz set sl=101 where dj_bh=9401");
    check.open();
    QCOMPARE(overReturnedWithUnit(check),
             QStringList{QStringLiteral("钢管|Φ48×3.0×6m|100|0|101|-1|根")});
}

QINTRA_TEST(TestReturnRules)
#include "tst_returnrules.moc"
