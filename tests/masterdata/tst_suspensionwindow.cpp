#include "billfigures.h"
#include "clock.h"
#include "commitbreak.h"
#include "contractchoice.h"
#include "contractfixture.h"
#include "fieldvalue.h"
#include "grid.h"
#include "htzfjs.h"
#include "printedtexts.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "suspensionwindow.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <csignal>

namespace
{

const QDate Booked(2024, 6, 3);

void choosePeriod(TFormHtPtGL &w, const QDate &start, const QDate &end)
{
    w.Contract->take({1, "HT240301001", "承租单位", "南京江北新区人才公寓二期工程", "租出"});
    w.DateStart->setDate(start);
    w.DateEnd->setDate(end);
    w.DateBooked->setDate(Booked);
}

// Saves the suspension of 5 to 10 May with its computed credits through a window.
bool saveMaySuspension(Tdata &data)
{
    TFormHtPtGL w(data);
    choosePeriod(w, QDate(2024, 5, 5), QDate(2024, 5, 10));
    w.ComputeClick();
    return w.SaveClick();
}

// The credits the ledger books in the month of `day`.
Decimal ledgerSuspension(RemoteConnection &c, const QDate &day)
{
    THtzfjs ledger(c, 0);
    ledger.LoadContract(1);
    ledger.SetDetailOptions(true, false);
    ledger.SetPeriod(QDate(day.year(), day.month(), 1), day);
    ledger.Calculate();
    return ledger.GetMonthSuspension(day.year(), day.month()).toDecimal();
}

} // namespace

// The suspension window over the demonstration lease: credits from the fee ledger, a saved
// bill reaching the ledger's month of booking, and the refusals keeping the window open.
class TestSuspensionWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 6, 3), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    // An unchecked material gets 0 and no line; the others reach the ledger when booked.
    void savedCreditReachesTheLedger_data() { addBackendRows(); }

    void savedCreditReachesTheLedger()
    {
        QFETCH(TestServer::Backend, backend);
        ContractServer db(backend);
        ShownMessages messages;
        TFormHtPtGL w(*db.data);
        w.show();
        choosePeriod(w, QDate(2024, 5, 5), QDate(2024, 5, 10));
        QCOMPARE(w.Rows().recordCount(), 3);
        w.ToggleCheck(1);
        w.ComputeClick();
        Decimal sum;
        for (int i = 0; i < w.Rows().recordCount(); ++i) {
            DataSet::RecordScope scope(w.Rows(), i);
            const Decimal credit = w.Rows().fieldByName("_ptfy")->asDecimal();
            if (i == 1)
                QCOMPARE(credit, Decimal());
            // Money shows with two decimals, as everywhere.
            QCOMPARE(w.Rows().fieldByName("_ptfy")->displayText(), credit.rounded(2).toString());
            sum += credit;
        }
        QVERIFY(sum < Decimal());
        QCOMPARE(w.Grid->GetFooterText(0, w.Grid->Columns()[2]), sum.rounded(2).toString());
        QVERIFY(w.SaveClick());
        QCOMPARE(messages.texts, QStringList{"保存成功！"});
        QCOMPARE(
            db.scalar("select count(*) from ptdmxz m,ptdzz z where m.dj_bh=z.dj_bh and z.ht_bh=1")
                .toInt(),
            2);
        QCOMPARE(ledgerSuspension(db.rado(), Booked), sum);
    }

    // Refused saves say why and leave the window and the database as they were.
    void refusalsKeepTheWindow_data() { addBackendRows(); }

    void refusalsKeepTheWindow()
    {
        QFETCH(TestServer::Backend, backend);
        ContractServer db(backend);
        ShownMessages messages;
        TFormHtPtGL first(*db.data);
        choosePeriod(first, QDate(2024, 5, 5), QDate(2024, 5, 10));
        first.ToggleCheck(1);
        first.ComputeClick();
        QVERIFY(first.SaveClick());
        TFormHtPtGL w(*db.data);
        w.show();
        choosePeriod(w, QDate(2024, 5, 10), QDate(2024, 5, 20));
        QVERIFY(!w.SaveClick());
        w.ComputeClick();
        QVERIFY(!w.SaveClick());
        w.LoadSuspension(db.scalar("select dj_bh from ptdzz where ht_bh=1").toInt());
        w.ToggleCheck(1);
        QVERIFY(!w.SaveClick());
        QVERIFY(w.isVisible());
        QCOMPARE(messages.texts,
                 (QStringList{"保存成功！", "请先按“报停”计算应扣报停费！",
                              "系统不充许报停时间存在交叉！", "请先按“报停”计算应扣报停费！"}));
        QCOMPARE(db.scalar("select count(*) from ptdzz where ht_bh=1").toInt(), 1);
    }

    // A credit that is not a finite number (typed into the database by hand, as each backend
    // keeps one) is summed as none: the suspension called up names itself, its save is refused
    // naming it, and it is undone whole.
    void unreadableCreditIsTold_data() { unreadablefigures::addRows(); }

    void unreadableCreditIsTold()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        ContractServer db(backend);
        ShownMessages messages;
        QVERIFY(saveMaySuspension(*db.data));
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        const bool held = unreadablefigures::write(
            *db.server, k, QStringLiteral("ptdmxz"), QStringLiteral("ptfy"),
            QStringLiteral("dj_bh in (select dj_bh from ptdzz where ht_bh=1)"));
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (!held)
            return;
        messages.texts.clear();
        TFormHtPtGL again(*db.data);
        choosePeriod(again, QDate(2024, 5, 5), QDate(2024, 5, 10));
        again.btnLoad->menu()->actions().first()->trigger();
        const QStringList named{
            QStringLiteral("合同HT240301001的报停（2024-06-03记帐，2024-05-05 - 2024-05-10）")};
        QCOMPARE(messages.texts,
                 QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Show)});

        // Saved again as called up: refused by name, the stored credit kept.
        const billfigures::Scope stored{{QStringLiteral("ptdmxz")}};
        messages.texts.clear();
        QVERIFY(!again.SaveClick());
        QCOMPARE(messages.texts,
                 QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Save)});
        QCOMPARE(billfigures::unreadableBills(db.rado(), stored), named);
        // Its credits cannot be computed again over it (the rent stops on it too): it is
        // undone whole, lines and all.
        messages.texts.clear();
        again.ComputeClick();
        QCOMPARE(messages.texts,
                 QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Rent)});
        const int bill = db.scalar("select dj_bh from ptdzz where ht_bh=1").toInt();
        messages.answer = Messages::Answer::Yes;
        again.UndoClick();
        QCOMPARE(db.scalar("select count(*) from ptdzz where ht_bh=1").toInt(), 0);
        QCOMPARE(db.scalar("select count(*) from ptdmxz where dj_bh=:b", {{"b", bill}}).toInt(), 0);
    }

    // A loaded bill saved again unchanged keeps its lines.
    void reloadSavedUnchanged_data() { addBackendRows(); }

    void reloadSavedUnchanged()
    {
        QFETCH(TestServer::Backend, backend);
        ContractServer db(backend);
        ShownMessages messages;
        QVERIFY(saveMaySuspension(*db.data));
        const QString before =
            db.scalar("select sum(ptfy) from ptdmxz m,ptdzz z where m.dj_bh=z.dj_bh and z.ht_bh=1")
                .toString();
        TFormHtPtGL again(*db.data);
        choosePeriod(again, QDate(2024, 5, 5), QDate(2024, 5, 10));
        QCOMPARE(again.btnLoad->text(), QStringLiteral("调出报停"));
        again.btnLoad->menu()->actions().first()->trigger();
        QVERIFY(again.btnUndo->isEnabled());
        QVERIFY(again.SaveClick());
        QCOMPARE(
            db.scalar("select sum(ptfy) from ptdmxz m,ptdzz z where m.dj_bh=z.dj_bh and z.ht_bh=1")
                .toString(),
            before);
        QCOMPARE(db.scalar("select count(*) from ptdzz where ht_bh=1").toInt(), 1);
    }

    // A new bill's commit answered "may not be done": the server committed and was gone. Once
    // it is back, another operator changes the credits stored, and the window is saved again,
    // unchanged or computed over another period: unchanged, the stored bill stays as the other
    // operator left it and the window shows it; computed again, the window's bill is stored.
    void savedAgainAfterAnswerLost_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("changed");
        for (TestServer::Backend b : TestServer::backends())
            for (bool changed : {false, true})
                QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)),
                              changed ? "computed again" : "unchanged")
                    << b << changed;
    }

    void savedAgainAfterAnswerLost()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, changed);
        TestServer server(backend, true);
        CommitBreak relay(server.options(), CommitBreak::When::AfterCommitted);
        const qint64 pid = server.processId();
        relay.afterCommitAnswered = [pid] { ::kill(pid_t(pid), SIGKILL); };
        ShownMessages messages;
        Tdata program;
        program.RADO().open(relay.options());
        program.loginState().setAdministrator();
        program.companySettings().load(program.RADO());
        const qint64 before =
            fieldvalue::toInteger(server.connect()
                                      ->query(QStringLiteral("select coalesce(max(dj_bh),0) "
                                                             "from ptdzz"))
                                      .rows[0][0]);
        TFormHtPtGL w(program);
        choosePeriod(w, QDate(2024, 5, 5), QDate(2024, 5, 10));
        w.ComputeClick();
        relay.arm();
        QVERIFY(!w.SaveClick());
        QVERIFY(relay.broke());
        QCOMPARE(messages.texts,
                 QStringList{QStringLiteral(
                     "与应用服务器的连接中断，这次操作可能没有完成，请查看后再试。")});
        messages.texts.clear();
        server.kill();
        server.restart(); // on the port the program knows
        const auto rado = server.connect();
        rado->exec(QStringLiteral("update ptdmxz set ptfy=-1.5 where dj_bh>:b"), {{"b", before}});
        if (changed) {
            w.DateStart->setDate(QDate(2024, 5, 12));
            w.DateEnd->setDate(QDate(2024, 5, 15));
            w.ComputeClick();
        }
        QStringList windowBefore;
        for (int i = 0; i < w.Rows().recordCount(); ++i) {
            DataSet::RecordScope scope(w.Rows(), i);
            if (w.Rows().fieldByName("_checkbox")->asBoolean())
                windowBefore << w.Rows().fieldByName("_ptfy")->asDecimal().rounded(2).toString();
        }
        QVERIFY(w.SaveClick());
        QCOMPARE(messages.texts, QStringList{QStringLiteral("保存成功！")});
        QStringList shown;
        for (int i = 0; i < w.Rows().recordCount(); ++i) {
            DataSet::RecordScope scope(w.Rows(), i);
            if (w.Rows().fieldByName("_checkbox")->asBoolean())
                shown << w.Rows().fieldByName("_ptfy")->asDecimal().rounded(2).toString();
        }
        QStringList stored;
        const ResultSet lines =
            rado->query(QStringLiteral("select ptfy from ptdmxz where dj_bh>:b"), {{"b", before}});
        for (const QVariantList &line : lines.rows)
            stored << fieldvalue::toDecimal(line.value(0)).rounded(2).toString();
        const ResultSet bills =
            rado->query(QStringLiteral("select kssj from ptdzz where dj_bh>:b"), {{"b", before}});
        for (QStringList *credits : {&windowBefore, &shown, &stored})
            credits->sort();
        qInfo("window then %s; stored %s", qPrintable(shown.join(u'|')),
              qPrintable(stored.join(u'|')));
        QCOMPARE(bills.rows.size(), 1);
        QCOMPARE(bills.rows[0].value(0).toDate(), changed ? QDate(2024, 5, 12) : QDate(2024, 5, 5));
        QCOMPARE(stored, shown);
        QCOMPARE(stored,
                 changed ? windowBefore : QStringList(stored.size(), QStringLiteral("-1.50")));
    }

    // The printout names the contract and the computed period and lists the credits.
    void printout()
    {
        ContractServer db(TestServer::Backend::Sqlite);
        QTemporaryDir noTemplates; // the missing template is told, the shipped layout shown
        db.data->setReportDir(noTemplates.path() + u'/');
        ShownReports previews; // stands in for the preview of the shipped layout
        ShownMessages missing; // the missing template is told, and answered here
        TFormHtPtGL w(*db.data);
        choosePeriod(w, QDate(2024, 5, 5), QDate(2024, 5, 10));
        w.ComputeClick();
        w.DateEnd->setDate(QDate(2024, 5, 30));
        w.PrintClick();
        const QStringList texts =
            printedTexts(db.data->ACReport(), QStringLiteral(QINTRA_REPORT_DIR "/88801.apt"));
        QVERIFY2(texts.contains(QStringLiteral("报停期间：2024-05-05 至 2024-05-10")),
                 qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("合同编号：HT240301001（租出）")));
        QVERIFY(texts.contains(QStringLiteral("钢管")));
    }

    // A contract number typed and Enter find the contract; a number of none is refused and
    // the contract before it stays.
    void aTypedContractNumberFindsTheContract()
    {
        ContractServer db(TestServer::Backend::Sqlite);
        ShownMessages messages;
        TFormHtPtGL w(*db.data);
        w.show();
        QVERIFY(!w.Contract->Edit->isReadOnly());
        w.Contract->Edit->setText(QStringLiteral("HT240301001"));
        QTest::keyClick(w.Contract->Edit, Qt::Key_Return);
        QCOMPARE(w.Contract->contract().id, 1);
        QCOMPARE(w.Contract->Edit->text(), QStringLiteral("HT240301001"));
        QCOMPARE(w.Contract->Project->text(), QStringLiteral("南京江北新区人才公寓二期工程"));
        QVERIFY(messages.texts.isEmpty());
        w.Contract->Edit->setText(QStringLiteral("HT-NONE"));
        QTest::keyClick(w.Contract->Edit, Qt::Key_Return);
        QCOMPARE(messages.texts,
                 QStringList{"对不起，你输入的合同编号，系统中不存在！请重新输入！"});
        QCOMPARE(w.Contract->contract().id, 1);
        QCOMPARE(w.Contract->Edit->text(), QStringLiteral("HT240301001"));
    }

    // Under Xvfb with QINTRA_SCREENSHOTS set: the window as an operator sees it. Every button
    // shows its caption whole, beside the arrow of its menu when it has one ("无报停记录").
    void screenshot()
    {
        const ScreenshotFolder screenshots;
        const QString dir = screenshots.path();
        ContractServer db(TestServer::Backend::Sqlite);
        TFormHtPtGL w(*db.data);
        w.resize(700, 480);
        w.show();
        choosePeriod(w, QDate(2024, 5, 5), QDate(2024, 5, 10));
        w.ToggleCheck(2);
        w.ComputeClick();
        QTest::qWait(100);
        QCOMPARE(w.btnLoad->text(), QStringLiteral("无报停记录"));
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>()) {
            if (!b->isVisible())
                continue;
            const bool arrow = b->findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
            const int needed =
                b->fontMetrics().horizontalAdvance(b->text()) +
                (arrow ? b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, b) : 0);
            QVERIFY2(b->width() > needed, qPrintable(b->text()));
        }
        QVERIFY(w.grab().save(dir + "/suspension.png"));
    }
};

QINTRA_TEST(TestSuspensionWindow)
#include "tst_suspensionwindow.moc"
