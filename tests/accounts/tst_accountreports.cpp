#include "accountreportwindows.h"
#include "clock.h"
#include "field.h"
#include "grid.h"
#include "internalaccounts.h"
#include "labourfixture.h"
#include "lookupcombo.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTest>

namespace
{

const QDate reportDay(2026, 4, 20);

const AccountReportWindow::Row &reportOf(const char *windowClass)
{
    return *AccountReportWindow::rowOf(QLatin1String(windowClass));
}

// Each row of the list shown as its cells of `columns` joined by "|".
QStringList shownRows(Query &list, const QStringList &columns)
{
    QStringList out;
    for (int i = 0; i < list.recordCount(); ++i) {
        DataSet::RecordScope scope(list, i);
        QStringList cells;
        for (const QString &c : columns)
            cells << list.fieldByName(c)->displayText();
        out << cells.join(u'|');
    }
    return out;
}

QStringList footers(AccountReportWindow &w)
{
    QStringList out;
    for (int c = 0; c < w.QLDBGrid1->Columns().Count(); ++c)
        out << w.QLDBGrid1->GetFooterText(0, w.QLDBGrid1->Columns()[c]);
    return out;
}

} // namespace

// The lists and summaries of the rewards and the salary bills: their checks in order, their
// rows and their footers.
class TestAccountReportWindows : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

    // Rewards of salesperson 1 (−50 and +80) and person 3, salary bills of person 2.
    ConnectedData &company(TestServer::Backend backend)
    {
        ConnectedData &db = m_companies.of(backend);
        RemoteConnection &rado = db.rado();
        rado.exec("delete from fkd");
        rado.exec("delete from jfk");
        const char *const rewards[] = {
            "insert into fkd(fkdbh,rq,fklx,fk_id,fk_mc,fkje,kpr) "
            "values('FK1',:d1,4,1,'张伟',-50,'甲')",
            "insert into fkd(fkdbh,rq,fklx,fk_id,fk_mc,fkje,kpr) "
            "values('FK2',:d2,4,1,'张伟',80,'甲')",
            "insert into fkd(fkdbh,rq,fklx,fk_id,fk_mc,fkje,kpr) "
            "values('FK3',:d1,1,3,'张伟',7,'甲')",
            "insert into jfk(djbh,rs_bh,rq,lx,jh) values('JF1',2,:d1,1,3000)",
            "insert into jfk(djbh,rs_bh,rq,lx,jh) values('JF2',2,:d2,2,500)",
            "insert into jfk(djbh,rs_bh,rq,lx,jh) values('JF3',2,:d2,3,200)"};
        for (const char *r : rewards)
            rado.exec(r, {{"d1", QDate(2026, 4, 3)}, {"d2", QDate(2026, 4, 18)}});
        return db;
    }

private slots:
    void init() { Clock::setFixed(QDateTime(reportDay, QTime(9, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    // The object, then the role, then the period.
    void rewardListChecksInOrder_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("object");
        QTest::addColumn<bool>("role");
        QTest::addColumn<QString>("message");
        const QString period = QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！");
        for (TestServer::Backend b : TestServer::backends()) {
            newBackendRow(b, "nothing") << false << false << internalaccounts::noObject();
            newBackendRow(b, "no role") << true << false << internalaccounts::noRole();
            newBackendRow(b, "start after end") << true << true << period;
        }
    }
    void rewardListChecksInOrder()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, object);
        QFETCH(bool, role);
        QFETCH(QString, message);
        ConnectedData &db = company(backend);
        AccountReportWindow w(*db.data, reportOf("TFormNbygjfQd"));
        if (object)
            w.ObjectBox->SelectKeyValue(1);
        if (!role)
            w.RoleBox->setCurrentIndex(-1);
        w.StartBox->setDate(QDate(2026, 5, 1));
        ShownMessages boxes;
        w.Run();
        QCOMPARE(boxes.texts, QStringList{message});
        QCOMPARE(boxes.shown.first().icon, Messages::Icon::Error);
        QVERIFY(!w.ListQuery().active());
    }

    void rewardListOfASalesperson_data() { addBackendRows(); }
    void rewardListOfASalesperson()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        AccountReportWindow w(*db.data, reportOf("TFormNbygjfQd"));
        QCOMPARE(w.StartBox->date(), QDate(2026, 4, 1));
        QCOMPARE(w.EndBox->date(), QDate(2026, 4, 30));
        w.RoleBox->setCurrentIndex(1);
        QCOMPARE(w.ObjectLabel->text(), QStringLiteral("车牌号"));
        w.RoleBox->setCurrentIndex(3);
        QCOMPARE(w.RoleBox->currentText(), QStringLiteral("业务员"));
        QCOMPARE(w.ObjectLabel->text(), QStringLiteral("姓名"));
        w.ObjectBox->SelectKeyValue(1);
        ShownMessages boxes;
        w.Run();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
        QCOMPARE(shownRows(w.ListQuery(), {"fkdbh", "rq", "fkje"}),
                 (QStringList{"FK2|2026-04-18|80.00", "FK1|2026-04-03|-50.00"}));
        QCOMPARE(footers(w), (QStringList{"", "", "", "", "合计：30.00", "", ""}));
    }

    void rewardSummaryPerNameAndRole_data() { addBackendRows(); }
    void rewardSummaryPerNameAndRole()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        AccountReportWindow w(*db.data, reportOf("TFormNbygjfHzb"));
        QVERIFY(!w.ObjectBox);
        w.Run();
        QCOMPARE(shownRows(w.ListQuery(), {"fk_mc", "lx", "fk", "bs"}),
                 (QStringList{"张伟|普通职员|7.00|1", "张伟|业务员|30.00|2"}));
        QCOMPARE(footers(w), (QStringList{"", "", "合计：37.00", "笔数：3"}));
    }

    void salaryListAddsEveryKind_data() { addBackendRows(); }
    void salaryListAddsEveryKind()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        AccountReportWindow w(*db.data, reportOf("TFormNbjfkQd"));
        QCOMPARE(w.ObjectLabel->text(), QStringLiteral("姓名"));
        ShownMessages boxes;
        w.Run();
        QCOMPARE(boxes.texts, QStringList{internalaccounts::noPerson()});
        w.ObjectBox->SelectKeyValue(2);
        w.Run();
        QCOMPARE(shownRows(w.ListQuery(), {"djbh", "lx", "jh"}).size(), 3);
        QCOMPARE(footers(w).at(4), QStringLiteral("合计：3,700.00"));
    }

    // The subject's box of every window that has one is drawn as tall as a line of text, no
    // taller than the period boxes beside it, however high the bar of conditions is.
    void subjectBoxIsOneLineTall()
    {
        ConnectedData &db = company(TestServer::Backend::Sqlite);
        QStringList tooTall;
        for (const AccountReportWindow::Row &report : AccountReportWindow::reports()) {
            if (report.subject == AccountReportWindow::Subject::None)
                continue;
            AccountReportWindow w(*db.data, report);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            const int height = w.ObjectBox->height();
            if (height != w.ObjectBox->sizeHint().height() || height > w.StartBox->height())
                tooTall << QStringLiteral("%1: %2 px")
                               .arg(QString::fromUtf8(report.caption))
                               .arg(height);
        }
        QCOMPARE(tooTall, QStringList());
    }

    void salarySummaryOfToday_data() { addBackendRows(); }
    void salarySummaryOfToday()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        AccountReportWindow w(*db.data, reportOf("TFormjfkhzb"));
        QCOMPARE(w.StartBox->date(), reportDay);
        QCOMPARE(w.EndBox->date(), reportDay);
        w.StartBox->setDate(QDate(2026, 4, 1));
        w.Run();
        QCOMPARE(shownRows(w.ListQuery(), {"xm", "fk", "jk", "hk", "jy"}),
                 QStringList{"刘芳|3,000.00|500.00|200.00|2,700.00"});
    }
};

QINTRA_TEST(TestAccountReportWindows)
#include "tst_accountreports.moc"
