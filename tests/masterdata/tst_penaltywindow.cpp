#include "billfigures.h"
#include "clock.h"
#include "contractfixture.h"
#include "grid.h"
#include "penaltywindow.h"
#include "printedtexts.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QAction>
#include <QDateEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace
{

void chooseLease(TFormWyj &w)
{
    w.Contract->take({1, "HT240301001", "承租单位", "南京江北新区人才公寓二期工程", "租出"});
    w.DateJsrq->setDate(QDate(2024, 6, 30));
}

} // namespace

// "违约金明细" over the demonstration lease: the refusal without a contract, the rows and the
// footer's net, the printout and the operator's view.
class TestPenaltyWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 7, 1), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void run_data() { addBackendRows(); }

    void run()
    {
        QFETCH(TestServer::Backend, backend);
        ContractServer db(backend);
        ShownMessages messages;
        TFormWyj w(*db.data);
        w.RunClick();
        QCOMPARE(messages.texts, QStringList{"对不起，你没有输入合同编号！"});
        chooseLease(w);
        w.RunClick();
        QVERIFY(w.MemData().recordCount() > 0);
        DataSet::RecordScope first(w.MemData(), 0);
        QCOMPARE(w.MemData().fieldByName("szlx")->asString(), QStringLiteral("欠违约金"));
        QVERIFY(w.MemData().fieldByName("Fjssj")->asString().startsWith("2024-03-05 - "));
        QCOMPARE(messages.texts.size(), 1);
    }

    // A receipt whose amount is not a number (typed into the database by hand, as the backend
    // keeps one): 统计 names it and shows no row, where the late fees would have counted it
    // as 0.
    void unreadableReceipt_data() { addBackendRows(); }

    void unreadableReceipt()
    {
        QFETCH(TestServer::Backend, backend);
        ContractServer db(backend);
        QVERIFY(unreadablefigures::write(*db.server, unreadablefigures::firstHeld(backend),
                                         QStringLiteral("jf"), QStringLiteral("fy"),
                                         QStringLiteral("jf_bh=1")));
        ShownMessages messages;
        TFormWyj w(*db.data);
        chooseLease(w);
        w.RunClick();
        // The receipt goes by its voucher number.
        QCOMPARE(messages.texts,
                 QStringList{billfigures::unreadableMessage({QStringLiteral("JF240410001")})});
        QCOMPARE(w.MemData().recordCount(), 0);
    }

    // Grouped by "收支类型" on the operator's command, a new 统计 keeps the groups and
    // every row lands in the group of its kind.
    void groupedByKind()
    {
        ContractServer db(TestServer::Backend::Sqlite);
        TFormWyj w(*db.data);
        chooseLease(w);
        w.Grid->TitleMenu(0)->actions().first()->trigger();
        w.RunClick();
        const QAbstractItemModel *groups = w.Grid->GroupedRows()->model();
        int rows = 0;
        for (int g = 0; g < groups->rowCount(); ++g) {
            const QModelIndex caption = groups->index(g, 0);
            const QString kind = caption.data().toString().section(u'：', 1);
            QVERIFY(kind == QStringLiteral("欠违约金") || kind == QStringLiteral("冲违约金"));
            const int records = groups->rowCount(caption) - 1; // the last row holds the sum
            for (int r = 0; r < records; ++r)
                QCOMPARE(groups->index(r, 0, caption).data().toString(), kind);
            rows += records;
        }
        QVERIFY(rows > 0);
        QCOMPARE(rows, w.MemData().recordCount());
    }

    void printout()
    {
        ContractServer db(TestServer::Backend::Sqlite);
        QTemporaryDir noTemplates;
        db.data->setReportDir(noTemplates.path() + u'/');
        ShownReports previews; // stands in for the preview of the shipped layout
        ShownMessages missing; // the missing template is told, and answered here
        TFormWyj w(*db.data);
        chooseLease(w);
        w.RunClick();
        w.PrintClick();
        const QStringList texts =
            printedTexts(db.data->ACReport(), QStringLiteral(QINTRA_REPORT_DIR "/8004.apt"));
        QVERIFY2(texts.contains(QStringLiteral("结算日期：2024-06-30")),
                 qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("合同编号：HT240301001（租出）")));
        QVERIFY(texts.contains(QStringLiteral("欠违约金")));
    }

    void screenshot()
    {
        const ScreenshotFolder screenshots;
        const QString dir = screenshots.path();
        ContractServer db(TestServer::Backend::Sqlite);
        TFormWyj w(*db.data);
        w.resize(1000, 480);
        w.show();
        chooseLease(w);
        w.Grid->GroupBy(QStringLiteral("szlx"));
        w.RunClick();
        QTest::qWait(100);
        QVERIFY(w.grab().save(dir + "/penalty.png"));
    }
};

QINTRA_TEST(TestPenaltyWindow)
#include "tst_penaltywindow.moc"
