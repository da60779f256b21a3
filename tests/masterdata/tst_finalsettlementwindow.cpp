#include "billfigures.h"
#include "clock.h"
#include "contractpickers.h"
#include "finalsettlementwindow.h"
#include "grid.h"
#include "gridprinter.h"
#include "pdftext.h"
#include "screenshotfolder.h"
#include "settledcontractswindow.h"
#include "settlementfixture.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "unreadablefigures.h"
#include "wholetexts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <iterator>

namespace
{

// The worked contract picked and settled on 30 April with the deposit offset.
void settleWorked(SettlementServer &db, TFormhtzjz &w)
{
    w.Contract->take({db.htBh, "HT-ZJ-01", "华东建设集团", "滨江花园二期", "租出"});
    w.DateJsrq->setDate(QDate(2024, 4, 30));
    w.CheckDeposit->setChecked(true);
    w.SettleClick();
}

QString printed(const std::function<bool(TFormF_print &)> &prepare, Tdata &data)
{
    TFormF_print printer(data);
    if (!prepare(printer))
        return QString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    return printer.ExportPdf(pdf) ? pdfText(pdf) : QString();
}

// The subtotal rows of the grid's groups as shown.
QStringList subtotalTexts(TQLDBGrid &grid)
{
    QCoreApplication::processEvents();
    QStringList texts;
    const QAbstractItemModel *model = grid.GroupedRows()->model();
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QString text = model->index(r, c, parent).data().toString();
                if (text.startsWith(QStringLiteral("小计：")))
                    texts << text;
            }
            walk(model->index(r, 0, parent));
        }
    };
    walk(QModelIndex());
    return texts;
}

bool inPicker(SettlementServer &db)
{
    TFormHtDialog picker(*db.data);
    for (int i = 0; i < picker.ADO_ht().recordCount(); ++i) {
        DataSet::RecordScope row(picker.ADO_ht(), i);
        if (picker.ADO_ht().fieldByName("ht_bh")->asInteger() == db.htBh)
            return true;
    }
    return false;
}

} // namespace

// "合同总结帐" and "结清合同管理" as an operator uses them: settle, print, save, find the
// contract in the list, reprint it with the same total, cancel, and delete.
class TestFinalSettlementWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void settleSaveCancel_data() { addBackendRows(); }
    void settleSaveCancel()
    {
        QFETCH(TestServer::Backend, backend);
        SettlementServer db(backend);
        db.data->companySettings().CompanyName = QStringLiteral("华信租赁");
        db.data->loginState().CurUserName = QStringLiteral("张会计");
        db.workedContract();
        ShownMessages messages;
        TFormhtzjz w(*db.data, {});
        w.SettleClick();
        QCOMPARE(messages.texts, QStringList{"对不起，你没有输入合同编号！"});
        QVERIFY(!w.btnSave->isEnabled());
        settleWorked(db, w);
        QVERIFY(w.btnSave->isEnabled() && w.btnPrint->isEnabled());
        QCOMPARE(w.zfd().recordCount(), int(w.statement().lines.size()));
        QVERIFY(w.Grid->Grouped());
        // Every money figure shows two decimals: the groups' subtotals and the total.
        const QStringList subtotals = subtotalTexts(*w.Grid);
        QVERIFY(!subtotals.isEmpty());
        for (const QString &t : subtotals)
            QVERIFY2(QRegularExpression(QStringLiteral("^小计：-?\\d{1,3}(,\\d{3})*\\.\\d\\d$"))
                         .match(t)
                         .hasMatch(),
                     qPrintable(t));
        QCOMPARE(w.Grid->GetFooterText(0, w.Grid->Columns()[w.Grid->Columns().Count() - 1]),
                 QStringLiteral("合计：1,696.48"));

        // The first print and the reprint show one total: the statement's.
        const QString total = w.statement().StatementTotal.toString();
        const QString first =
            printed([&w](TFormF_print &p) { return w.PreparePrint(p); }, *db.data);
        for (const QString &text : {QStringLiteral("华信租赁合同总结帐单"),
                                    QStringLiteral("收入押金"), QStringLiteral("1,696.48")})
            QVERIFY2(first.contains(text), qPrintable(first));
        // The printout groups the rows as the grid does: a caption over each group and its
        // subtotal under it.
        QVERIFY(subtotals.size() >= 2);
        QCOMPARE(first.count(QStringLiteral("收支：")), subtotals.size());
        for (const QString &t : subtotals)
            QVERIFY2(first.contains(t), qPrintable(t + u'\n' + first.mid(first.indexOf(u"小计"))));

        // Ticking a box after 结算 changes nothing the save writes.
        w.CheckDeposit->setChecked(false);
        QVERIFY(inPicker(db));
        w.SaveClick();
        QCOMPARE(messages.texts.last(), QStringLiteral("保存成功！"));
        QVERIFY(!inPicker(db));
        QCOMPARE(db.count("select js_cyj from htkzb where ht_bh=:h"), 1);

        TFormkhmx list(*db.data);
        QCOMPARE(list.qryhtjsqd1().recordCount(), 1);
        QCOMPARE(list.qryhtjsqd1().fieldByName("czrq")->asString(),
                 QStringLiteral("2024-03-01 - 2030-12-31"));
        const QString again =
            printed([&list](TFormF_print &p) { return list.PrepareStatementPrint(p); }, *db.data);
        QVERIFY2(again.contains(QStringLiteral("1,696.48")) && again.contains("收入押金"),
                 qPrintable(again));
        QCOMPARE(total, QStringLiteral("1696.48"));
        const QString listed =
            printed([&list](TFormF_print &p) { return list.PrepareListPrint(p); }, *db.data);
        QVERIFY2(listed.contains(QStringLiteral("华信租赁已清单合同清单")) &&
                     listed.contains(QStringLiteral("HT-ZJ-01")),
                 qPrintable(listed));

        list.EditHtbh->setText(QStringLiteral("ZJ-0"));
        list.FindClick();
        QCOMPARE(list.qryhtjsqd1().recordCount(), 1);
        list.EditHtbh->setText(QStringLiteral("%_"));
        list.FindClick();
        QCOMPARE(list.qryhtjsqd1().recordCount(), 0);
        QVERIFY(!list.btnCancel->isEnabled());
        list.EditHtbh->clear();
        list.FindClick();

        list.CancelClick();
        QCOMPARE(messages.texts.last(), QStringLiteral("撤消成功！"));
        QCOMPARE(list.qryhtjsqd1().recordCount(), 0);
        QVERIFY(inPicker(db));
        QCOMPARE(db.count("select count(*) from sldzz where sldbh='7777777' and ht_bh=:h"), 0);
    }

    void deleteSettled()
    {
        SettlementServer db(TestServer::Backend::Sqlite);
        ShownMessages messages;
        db.rado().exec("update htkzb set zjs=1,js_rq=:d where ht_bh=:h",
                       {{"d", QDate(2024, 4, 30)}, {"h", db.htBh}});
        TFormkhmx list(*db.data);
        QVERIFY(list.btnDelete->isEnabled());
        // A settlement without stored lines has nothing to reprint.
        QCOMPARE(
            printed([&list](TFormF_print &p) { return list.PrepareStatementPrint(p); }, *db.data),
            QString());
        list.DeleteClick();
        QCOMPARE(messages.texts, QStringList{"删除成功！"});
        QCOMPARE(list.qryhtjsqd1().recordCount(), 0);
        QCOMPARE(db.count("select is_delete from htkzb where ht_bh=:h"), 1);
        QCOMPARE(db.count("select zjs from htkzb where ht_bh=:h"), 1);
    }

    // A save that fails says so, and the window stays with its statement.
    void failedSave()
    {
        SettlementServer db(TestServer::Backend::Sqlite);
        db.workedContract();
        ShownMessages messages;
        TFormhtzjz w(*db.data, {});
        settleWorked(db, w);
        db.rado().exec("update htkzb set zjs=1 where ht_bh=:h", {{"h", db.htBh}});
        w.SaveClick();
        QCOMPARE(messages.texts, QStringList{"该合同已经做过总结帐！"});
        QVERIFY(w.btnSave->isEnabled());
        QCOMPARE(db.count("select count(*) from zjzqd where ht_bh=:h"), 0);
    }

    // A figure spoiled by hand by another operator after the statement was drawn up, while the
    // window still offers the save: the deposit received, which the save sums again as the
    // deposit held, in every form each backend keeps; a rent receipt and a suspension credit,
    // which the statement was worked out from. The save refuses, naming it, and stores nothing.
    void spoiledBeforeSave_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("named");
        // A receipt goes by its voucher number.
        const QString deposit = QStringLiteral("JF20240301-2");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toUtf8();
            for (int k = 0; k < int(std::size(unreadablefigures::kinds)); ++k)
                if (unreadablefigures::held(b, unreadablefigures::kinds[k]))
                    QTest::addRow("deposit %s/%s", unreadablefigures::kinds[k].name,
                                  name.constData())
                        << b << k << "jf"
                        << "fy"
                        << "fy_lx=2" << deposit;
            const int first = int(&unreadablefigures::firstHeld(b) - unreadablefigures::kinds);
            QTest::addRow("rent receipt/%s", name.constData())
                << b << first << "jf"
                << "fy"
                << "fy_lx=1 and fy=100" << QStringLiteral("JF20240320-1");
            QTest::addRow("suspension/%s", name.constData())
                << b << first << "ptdmxz"
                << "ptfy"
                << "1=1" << QStringLiteral("合同HT-ZJ-01的报停（2024-04-17记帐）");
        }
    }
    void spoiledBeforeSave()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, figure);
        QFETCH(QString, where);
        QFETCH(QString, named);
        SettlementServer db(backend);
        db.workedContract();
        TFormhtzjz w(*db.data, {});
        settleWorked(db, w);
        QVERIFY(w.btnSave->isEnabled());
        QVERIFY(unreadablefigures::write(*db.server, unreadablefigures::kinds[kind], table, figure,
                                         where));
        ShownMessages messages;
        QVERIFY(!w.SaveClick());
        QCOMPARE(messages.texts, QStringList{billfigures::unreadableMessage({named})});
        QCOMPARE(db.count("select zjs from htkzb where ht_bh=:h"), 0);
        QCOMPARE(db.count("select count(*) from zjzqd where ht_bh=:h"), 0);
        QCOMPARE(db.count("select count(*) from jf where bzh='7777777' and ht_bh=:h"), 0);
        QCOMPARE(db.count("select count(*) from zcthdzz where zcthdbh='7777777' and ht_bh=:h"), 0);
        QCOMPARE(db.count("select count(*) from sldzz where sldbh='7777777' and ht_bh=:h"), 0);
    }

    // The window saved again, as after an answer that was lost, finds the settlement its earlier
    // try stored. Settled again on another day in between, its statement counted the stored
    // settlement's own closing bills and receipts: the save settles the contract anew on that
    // day, and the window then shows what is stored, the figures a contract never settled gives.
    void savedAgainOnAnotherDay_data() { addBackendRows(); }
    void savedAgainOnAnotherDay()
    {
        QFETCH(TestServer::Backend, backend);
        SettlementServer db(backend);
        db.workedContract();
        finalsettlement::Options offset;
        offset.OffsetDeposit = true;
        const QDate another(2024, 5, 31);
        const QStringList clean = lineTexts(db.settle(another, offset));
        ShownMessages messages;
        TFormhtzjz w(*db.data, {});
        settleWorked(db, w);
        QVERIFY(w.SaveClick());
        w.DateJsrq->setDate(another);
        w.SettleClick();
        QVERIFY(lineTexts(w.statement()) != clean);
        messages.texts.clear();
        QVERIFY(w.SaveClick());
        QCOMPARE(messages.texts, QStringList{"保存成功！"});
        QCOMPARE(messages.shown.last().icon, Messages::Icon::Information);
        QCOMPARE(lineTexts(w.statement()), clean);
        QCOMPARE(w.zfd().recordCount(), int(clean.size()));
        QCOMPARE(db.count("select count(*) from zjzqd where ht_bh=:h"), int(clean.size()));
        QCOMPARE(db.count("select count(*) from jf where ht_bh=:h and bz='支付所有费用'"), 1);
        QCOMPARE(db.scalar("select js_rq from htkzb where ht_bh=:h", {{"h", db.htBh}}).toDate(),
                 another);
        // Saved again unchanged: the stored settlement is the window's, and nothing is written.
        const QVariant lastReceipt = db.scalar("select max(jf_bh) from jf");
        messages.texts.clear();
        QVERIFY(w.SaveClick());
        QCOMPARE(messages.texts, QStringList{"保存成功！"});
        QCOMPARE(db.scalar("select max(jf_bh) from jf"), lastReceipt);
    }

    // Picking a contract settled before shows the options it was settled with.
    void storedOptionsShown()
    {
        SettlementServer db(TestServer::Backend::Sqlite);
        db.rado().exec("update htkzb set js_rq=:d,js_zccljz=0,js_zljz=1,js_zczf=1,js_cyj=1 "
                       "where ht_bh=:h",
                       {{"d", QDate(2024, 4, 30)}, {"h", db.htBh}});
        TFormhtzjz w(*db.data, {});
        w.Contract->take({db.htBh, "HT-ZJ-01", "华东建设集团", "滨江花园二期", "租出"});
        QCOMPARE((QList<bool>{w.CheckStorageValue->isChecked(), w.CheckMaterialLoss->isChecked(),
                              w.CheckStorageRent->isChecked(), w.CheckDeposit->isChecked()}),
                 (QList<bool>{false, true, true, true}));
        w.Contract->take({});
        QCOMPARE((QList<bool>{w.CheckStorageValue->isChecked(), w.CheckMaterialLoss->isChecked(),
                              w.CheckStorageRent->isChecked(), w.CheckDeposit->isChecked()}),
                 (QList<bool>{true, true, false, false}));
    }

    void screenshot()
    {
        const ScreenshotFolder screenshots;
        const QString dir = screenshots.path();
        SettlementServer db(TestServer::Backend::Sqlite);
        db.workedContract();
        TFormhtzjz w(*db.data, {});
        w.resize(900, 720);
        w.show();
        settleWorked(db, w);
        QTest::qWait(100);
        QVERIFY(w.grab().save(dir + "/finalsettlement.png"));
        TFormF_print printer(*db.data);
        QVERIFY(w.PreparePrint(printer));
        QVERIFY(printer.ExportPdf(dir + "/finalsettlement.pdf"));
        ShownMessages messages;
        w.SaveClick();
        TFormkhmx list(*db.data);
        list.resize(1100, 400);
        list.show();
        QTest::qWait(100);
        // Every number, name, lease period and caption of the settled list shows whole.
        QCOMPARE(firstCutText(*list.Grid), QString());
        QVERIFY(list.grab().save(dir + "/settledcontracts.png"));
    }
};

QINTRA_TEST(TestFinalSettlementWindow)
#include "tst_finalsettlementwindow.moc"
