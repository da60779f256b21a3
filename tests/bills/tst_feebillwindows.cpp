#include "feebill.h"
#include "grid.h"
#include "overquantitylist.h"
#include "returnbillwindow.h"
#include "returnfixture.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "storagebillwindow.h"
#include "testregistry.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// The titles of the grid's shown columns.
QStringList shownTitles(TQLDBGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->Columns().Count(); ++c)
        if (grid->Columns()[c]->Visible())
            out << grid->Columns()[c]->TitleCaption();
    return out;
}

void typeContract(BillWindow &w, const QString &number)
{
    w.edt1->setFocus();
    w.edt1->clear();
    QTest::keyClicks(w.edt1, number);
    emit w.edt1->editingFinished();
}

void fillLines(FeeBill &bill, const QList<std::pair<int, const char *>> &lines)
{
    for (const auto &[specification, pieces] : lines) {
        bill.addLine();
        bill.ADO_mx().fieldByName("clgg_bh")->setInteger(specification);
        bill.ADO_mx().fieldByName("sl")->setText(QString::fromLatin1(pieces));
        bill.ADO_mx().post();
    }
}

} // namespace

class TestFeeBillWindows : public QObject
{
    Q_OBJECT

private slots:
    void returnColumnsFollowTheChargeTypes();
    void storageColumnsAndCommands();
    void overReturnListed();
    void screenshots();
};

void TestFeeBillWindows::returnColumnsFollowTheChargeTypes()
{
    ReturnServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    TFormSld w(*db.data);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(w.windowTitle(), QStringLiteral("材料收料单"));
    const QStringList frame{"材料名称", "材料规格", "数量", "收料单位", "结算数量", "修理队"};
    QCOMPARE(shownTitles(w.QLDBGrid1),
             (frame + QStringList({"丢失", "弯曲校直", "除锈刷漆", "清灰"})));
    QVERIFY(w.autoFillButton->isEnabled());

    typeContract(w, QStringLiteral("HT9002"));
    w.bill().ADO_zz().fieldByName("slr")->setString(QStringLiteral("刘芳"));
    fillLines(w.feeBill(), {{ReturnServer::Tube2m, "10"}});
    w.autoFillClick();
    ReturnServer::setFee(w.feeBill(), 0, 4, "6");
    w.cxButton1Click();
    QCOMPARE(boxes.texts.last(), QStringLiteral("保存成功！"));
    const int id = w.bill().CurDjBh();
    QCOMPARE(db.feeRows("sldxlclmx", id), QStringList({"0|2|10|0", "0|4|6|0"}));
    QVERIFY(!w.autoFillButton->isEnabled()); // a saved bill is read-only

    // "清灰" deactivated: a window opened later hides it, but shows it on the bill using it.
    db.rado().exec("update zflx set is_delete=1 where bh=4");
    TFormSld later(*db.data);
    later.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(shownTitles(later.QLDBGrid1), (frame + QStringList({"丢失", "弯曲校直", "除锈刷漆"})));
    later.LoadBill(id);
    QCOMPARE(shownTitles(later.QLDBGrid1),
             (frame + QStringList({"丢失", "弯曲校直", "除锈刷漆", "清灰"})));
}

void TestFeeBillWindows::storageColumnsAndCommands()
{
    ReturnServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    TFormZcd w(*db.data);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(w.windowTitle(), QStringLiteral("材料暂存单"));
    QCOMPARE(shownTitles(w.QLDBGrid1),
             QStringList({"材料名称", "材料规格", "数量", "材料单位", "修理队", "丢失", "弯曲校直",
                          "除锈刷漆", "清灰"}));
    QVERIFY(!w.cxButton7->isVisibleTo(&w)); // no "打印"
    QVERIFY(!w.cxButton5->isVisibleTo(&w)); // no calculator
    QVERIFY(!w.cxButton2->isEnabled());     // no preview of a new bill
    QVERIFY(w.weightEdit->isReadOnly());
    QCOMPARE(w.weightEdit->text(), QStringLiteral("0"));
}

void TestFeeBillWindows::overReturnListed()
{
    ReturnServer db(TestServer::Backend::Sqlite);
    db.setRule(0);
    ShownMessages boxes;
    TFormSld w(*db.data);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    typeContract(w, QStringLiteral("HT9002"));
    w.bill().ADO_zz().fieldByName("slr")->setString(QStringLiteral("刘芳"));
    fillLines(w.feeBill(), {{ReturnServer::Coupler, "40"}});
    QStringList shown;
    w.showModal = [&](QDialog &dialog) {
        const QAbstractItemModel *cells = w.overQuantityList()->QLDBGrid1->model();
        for (int c = 0; c < cells->columnCount(); ++c)
            shown << cells->index(0, c).data().toString().trimmed();
        shown << QString::number(w.overQuantityList()->QLDBGrid1->GetDataSet()->recordCount());
        return dialog.windowTitle() == u"材料收入数量" ? 1 : 0;
    };
    w.cxButton1Click();
    // Name, specification, issued, back before, this bill, over, unit; one row.
    QCOMPARE(shown.join(u'|'), QStringLiteral("扣件|直角扣件|100|70|40|-10|个|1"));
    QCOMPARE(w.overQuantityList()->Label1->text(), QStringLiteral("回收材料数量大于发料数量！"));
    QCOMPARE(w.bill().CurDjBh(), 0);
}

void TestFeeBillWindows::screenshots()
{
    const ScreenshotFolder screenshots;
    const QString dir = screenshots.path();
    ReturnServer db(TestServer::Backend::Sqlite);
    db.setRule(0);
    ShownMessages boxes;
    TFormSld w(*db.data);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    typeContract(w, QStringLiteral("HT9002"));
    w.bill().ADO_zz().fieldByName("slr")->setString(QStringLiteral("刘芳"));
    w.bill().ADO_zz().fieldByName("Cph")->setString(QStringLiteral("苏A3F629"));
    fillLines(
        w.feeBill(),
        {{ReturnServer::Tube2m, "10"}, {ReturnServer::Coupler, "40"}, {ReturnServer::Jack, "4"}});
    ReturnServer::setRepairTeam(w.feeBill(), 0);
    ReturnServer::setFee(w.feeBill(), 1, 1, "2");
    w.autoFillClick();
    w.cxButton4Click();
    bool grabbed = false;
    w.showModal = [&](QDialog &dialog) {
        dialog.show();
        QTest::qWait(100);
        grabbed = w.grab().save(QDir(dir).filePath("return-bill.png")) &&
                  dialog.grab().save(QDir(dir).filePath("return-bill-overreturn.png"));
        return 1;
    };
    w.cxButton1Click();
    QVERIFY(grabbed);

    TFormZcd storage(*db.data);
    storage.setAttribute(Qt::WA_DeleteOnClose, false);
    storage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&storage));
    typeContract(storage, QStringLiteral("HT9002"));
    storage.bill().ADO_zz().fieldByName("slr")->setString(QStringLiteral("刘芳"));
    fillLines(storage.feeBill(), {{ReturnServer::Formwork, "50"}, {ReturnServer::Jack, "4"}});
    ReturnServer::setFee(storage.feeBill(), 1, 3, "9.3333");
    storage.cxButton1Click();
    QTest::qWait(100);
    QVERIFY(storage.grab().save(QDir(dir).filePath("storage-bill.png")));
}

QINTRA_TEST(TestFeeBillWindows)
#include "tst_feebillwindows.moc"
