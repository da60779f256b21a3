#include "accountfinder.h"
#include "accountreportwindows.h"
#include "billfigures.h"
#include "clock.h"
#include "field.h"
#include "freightbillwindow.h"
#include "freightreportwindows.h"
#include "grid.h"
#include "internalaccounts.h"
#include "internalwindows.h"
#include "labourfixture.h"
#include "lookupcombo.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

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

const QDate april1(2026, 4, 1);

// A report window of the internal accounts as an operator opens it for a run from `from` to
// the window's last day of April: its subject picked where it has one.
struct ReportRun {
    std::function<std::unique_ptr<ReportWindow>(Tdata &data)> open;
    QDate from = april1;
};

std::unique_ptr<ReportWindow> accountReport(Tdata &data, const char *windowClass, int subject,
                                            int role = -1)
{
    auto w = std::make_unique<AccountReportWindow>(data, reportOf(windowClass));
    if (w->RoleBox && role >= 0)
        w->RoleBox->setCurrentIndex(role);
    if (w->ObjectBox)
        w->ObjectBox->SelectKeyValue(subject);
    return w;
}

// Every report of the internal accounts' table about a subject of kind `subject`, each run
// on the subject of key `key` (and of the role at `role` in the role box) from `from`.
QList<ReportRun> subjectReports(AccountReportWindow::Subject subject, int key, int role = -1,
                                QDate from = april1)
{
    QList<ReportRun> runs;
    for (const AccountReportWindow::Row &r : AccountReportWindow::reports())
        if (r.subject == subject)
            runs << ReportRun{
                [&r, key, role](Tdata &d) { return accountReport(d, r.windowClass, key, role); },
                from};
    return runs;
}

// Each report, run over April, tells `told` and shows nothing.
void checkEachTells(const QList<ReportRun> &reports, Tdata &data, const QString &told)
{
    for (const ReportRun &run : reports) {
        std::unique_ptr<ReportWindow> w = run.open(data);
        w->StartBox->setDate(run.from);
        ShownMessages boxes;
        w->Run();
        QVERIFY2(boxes.texts == QStringList{told},
                 qPrintable(w->windowTitle() + boxes.texts.join(u'|')));
        QCOMPARE(w->ListQuery().active() ? w->ListQuery().recordCount() : 0, 0);
    }
}

// What each report, run over April, shows: its title, the messages told and every cell of
// the rows listed.
QStringList shownByEach(const QList<ReportRun> &reports, Tdata &data)
{
    QStringList out;
    for (const ReportRun &run : reports) {
        std::unique_ptr<ReportWindow> w = run.open(data);
        w->StartBox->setDate(run.from);
        ShownMessages boxes;
        w->Run();
        QStringList shown{w->windowTitle(), boxes.texts.join(u'|')};
        Query &list = w->ListQuery();
        for (int i = 0; list.active() && i < list.recordCount(); ++i) {
            DataSet::RecordScope scope(list, i);
            for (int f = 0; f < list.fieldCount(); ++f)
                shown << list.field(f)->displayText();
        }
        out << shown.join(u';');
    }
    return out;
}

// A document of the fixture whose figure is spoiled: by its number, with the reports that sum
// the figure, its voucher window and reports that read no such document of its owner.
struct SpoiledDocument {
    const char *table;
    const char *key;
    const char *numberColumn;
    const char *number;
    const char *figure;
    QList<ReportRun> reports;
    std::unique_ptr<AccountWindow> (*voucher)(Tdata &data);
    QList<ReportRun> unread = {};
};

using Subject = AccountReportWindow::Subject;

// The day after the spoiled documents' (April 3): a run from it reads them as another period's.
const QDate april4(2026, 4, 4);

// The role box's salesperson (业务员) and ordinary staff (普通职员).
const int salesperson = 3, staff = 0;

const SpoiledDocument spoiledDocuments[] = {
    {"fkd", "dj_bh", "fkdbh", "FK1", "fkje",
     subjectReports(Subject::RoleObject, 1, salesperson) +
         QList<ReportRun>{{[](Tdata &d) { return accountReport(d, "TFormNbygjfHzb", 0); }},
                          {[](Tdata &d) -> std::unique_ptr<ReportWindow> {
                              return std::make_unique<TFormcph>(d);
                          }}},
     [](Tdata &d) -> std::unique_ptr<AccountWindow> { return std::make_unique<TFormNbygjfgl>(d); },
     // A salesperson's reward is no team's, though a team has the same key; nor is it another
     // person's (FK3 of person 3), nor the staff member's of the same key, nor of a period
     // after its day.
     QList<ReportRun>{{[](Tdata &d) { return accountReport(d, "TFormNbzxfdzd", 1); }},
                      {[](Tdata &d) { return accountReport(d, "TFormNbxlfdzd", 2); }},
                      {[](Tdata &d) { return accountReport(d, "TFormNbygjfHzb", 0); }, april4}} +
         subjectReports(Subject::RoleObject, 3, staff) +
         subjectReports(Subject::RoleObject, 1, staff) +
         subjectReports(Subject::RoleObject, 1, salesperson, april4)},
    {"jfk", "dj_bh", "djbh", "JF1", "jh",
     subjectReports(Subject::Person, 2) +
         QList<ReportRun>{{[](Tdata &d) { return accountReport(d, "TFormjfkhzb", 0); }}},
     [](Tdata &d) -> std::unique_ptr<AccountWindow> { return std::make_unique<TFormNbjfkgl>(d); },
     // Person 2's bill is not person 1's (JF4), nor of a period after its day.
     QList<ReportRun>{{[](Tdata &d) { return accountReport(d, "TFormjfkhzb", 0); }, april4}} +
         subjectReports(Subject::Person, 1) + subjectReports(Subject::Person, 2, -1, april4)},
    {"nbys",
     "bh",
     "djbh",
     "YS1",
     "yf",
     {{[](Tdata &d) -> std::unique_ptr<ReportWindow> {
         auto w = std::make_unique<TFormNbyfmx>(d);
         w->cxLookupComboBox1->setEditText(QStringLiteral("苏A3D286"));
         return w;
     }}},
     [](Tdata &d) -> std::unique_ptr<AccountWindow> { return std::make_unique<TFormnbyfgl>(d); }},
};

// A report that sums a spoiled price, with the rows it names.
struct PriceRun {
    ReportRun run;
    QStringList names;
};

// A standing price of the fixture that is spoiled: a labour contract's fee standard, a
// vehicle's own fee, a region's freight rate, with the reports that sum it. A fee statement
// reads the standards of its own team's contract only, and of them the prices it sums.
struct SpoiledPrice {
    const char *table;
    const char *figure;
    QList<PriceRun> reports;
};

const PriceRun loadingFeeStatement{{[](Tdata &d) { return accountReport(d, "TFormNbzxfdzd", 1); }},
                                   {"内部合同NB1的钢管收费标准"}};
const PriceRun repairFeeStatement{{[](Tdata &d) { return accountReport(d, "TFormNbxlfdzd", 2); }},
                                  {"内部合同NB2的钢管收费标准"}};

QList<PriceRun> freightSummary(const char *named)
{
    return {
        {{[](Tdata &d) -> std::unique_ptr<ReportWindow> { return std::make_unique<TFormcph>(d); }},
         {QString::fromUtf8(named)}}};
}

const SpoiledPrice spoiledPrices[] = {
    // A repair team's work is priced by the unit alone.
    {"nblwfybz", "fybz", {loadingFeeStatement}},
    {"nblwfybz", "js_fybz", {loadingFeeStatement, repairFeeStatement}},
    {"yscl", "ylf", freightSummary("车辆苏A3D286的费用")},
    {"yscl", "tcf", freightSummary("车辆苏A3D286的费用")},
    {"yscl", "fwfxj", freightSummary("车辆苏A3D286的费用")},
    {"nbyfbz", "yf", freightSummary("地区江宁的运费标准")},
};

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
        // Standing prices, read as numbers, that a test spoils.
        for (const char *table : {"nblwfybz", "nblwhtzl", "nbyfbz"})
            rado.exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        rado.exec("update yscl set ylf=100,tcf=10,fwfxj='0.1'");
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

    // An amount of a reward, a salary bill or a trip that is not a finite number (typed into the
    // database by hand, as each backend keeps one): every list and summary that sums it shows
    // nothing and names the document; the finder's list names it each time it is read and shows
    // no amount for it, and the voucher picked there names it with its amount box empty.
    void unreadableAmountsAreTold_data()
    {
        QStringList tables;
        for (const SpoiledDocument &d : spoiledDocuments)
            tables << QLatin1String(d.table);
        unreadablefigures::addRows("document", tables);
    }

    void unreadableAmountsAreTold()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, document);
        const SpoiledDocument &s = spoiledDocuments[document];
        ConnectedData &db = company(backend);
        // Another person's salary bill of the period.
        db.rado().exec("insert into jfk(djbh,rs_bh,rq,lx,jh) values('JF4',1,:d,2,60)",
                       {{"d", QDate(2026, 4, 10)}});
        // The finders list only the documents of a maker.
        db.rado().exec("update jfk set kpr='甲'");
        db.rado().exec("delete from nbys");
        db.rado().exec("insert into nbys(rq,djbh,cph,yf,zl,ysmdd) "
                       "values(:d,'YS1','苏A3D286',120,'2.5','江宁')",
                       {{"d", QDate(2026, 4, 3)}});
        const qint64 key =
            db.scalar(QStringLiteral("select %1 from %2 where %3='%4'")
                          .arg(QLatin1String(s.key), QLatin1String(s.table),
                               QLatin1String(s.numberColumn), QLatin1String(s.number)))
                .toLongLong();
        db.rado().exec("delete from nblwhtzl");
        db.rado().exec("insert into nblwhtzl(nbht_bh,nblwhtbh,cbf,ht_lx) values"
                       "(1,'NB1','装卸一队',2),(2,'NB2','修理一队',1)");
        // The loading team's own reward, which its fee statement lists.
        db.rado().exec("insert into fkd(fkdbh,rq,fklx,fk_id,fk_mc,fkje,pzh,kpr) "
                       "values('FK9',:d,3,1,'装卸一队',12,'J-1','甲')",
                       {{"d", QDate(2026, 4, 5)}});
        const QStringList unreadShown = shownByEach(s.unread, *db.data);
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        const bool held =
            unreadablefigures::write(*db.server, k, QLatin1String(s.table), QLatin1String(s.figure),
                                     QStringLiteral("%1=%2").arg(QLatin1String(s.key)).arg(key));
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (!held)
            return;
        const QStringList named{QLatin1String(s.number)};

        checkEachTells(s.reports, *db.data,
                       billfigures::unreadableMessage(named, billfigures::Stops::Count));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shownByEach(s.unread, *db.data), unreadShown);

        const QString shown = billfigures::unreadableMessage(named, billfigures::Stops::Show);
        ShownMessages boxes;
        std::unique_ptr<AccountWindow> voucher = s.voucher(*db.data);
        QStringList toldOnList;
        QString listedAmount = QStringLiteral("not listed");
        voucher->showModal = [&](QDialog &d) {
            auto &finder = static_cast<AccountFinder &>(d);
            // Every operator's, every date: the list reads the document (a trip's first list
            // holds the last year's already).
            if (finder.member().layout != FinderMember::Layout::TextAndDates) {
                finder.rgOperator->button(1)->click();
                finder.rgDate->button(3)->click();
            }
            toldOnList = boxes.texts;
            boxes.texts.clear();
            Query &list = finder.ADO_mx();
            if (list.locate(QLatin1String(finder.member().key), {key}))
                listedAmount = list.fieldByName(QLatin1String(s.figure))->displayText();
            finder.Pick();
            return finder.result();
        };
        voucher->findClick();
        QCOMPARE(toldOnList, QStringList{shown});
        QCOMPARE(listedAmount, QString());
        QCOMPARE(boxes.texts, QStringList{shown});
        QCOMPARE(voucher->frame().documentId(), int(key));
        auto *amount = qobject_cast<QLineEdit *>(voucher->editOf(QLatin1String(s.figure)));
        QVERIFY(amount);
        QCOMPARE(amount->text(), QString());
    }

    // A price that is not a finite number in a labour contract's fee standards, a vehicle's own
    // fees or a region's freight rate: the fee statements and the freight summary that sum it
    // show nothing and name the row.
    void unreadablePricesAreTold_data()
    {
        QStringList cases;
        for (const SpoiledPrice &p : spoiledPrices)
            cases << QStringLiteral("%1.%2").arg(QLatin1String(p.table), QLatin1String(p.figure));
        unreadablefigures::addRows("price", cases);
    }

    void unreadablePricesAreTold()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, price);
        const SpoiledPrice &s = spoiledPrices[price];
        ConnectedData &db = company(backend);
        RemoteConnection &rado = db.rado();
        // Team 1 loads under contract NB1, team 2 repairs under NB2, pipes priced in both.
        rado.exec("insert into nblwhtzl(nbht_bh,nblwhtbh,cbf,ht_lx) values(1,'NB1','装卸一队',2),"
                  "(2,'NB2','修理一队',1)");
        rado.exec("insert into nblwfybz(bh,nbht_bh,cl_bh,clgg_bh,fy_lb,fybz,js_fybz,dw_bh) "
                  "values(1,1,1,0,2,'0.5','0.1',0),(2,2,1,0,2,'3','3',0)");
        rado.exec("insert into nbyfbz(dq_bh,qymc,yf) values(1,'江宁',20)");
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        const bool held = unreadablefigures::write(*db.server, k, QLatin1String(s.table),
                                                   QLatin1String(s.figure), QStringLiteral("1=1"));
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (!held)
            return;
        for (const PriceRun &r : s.reports)
            checkEachTells({r.run}, *db.data,
                           billfigures::unreadableMessage(r.names, billfigures::Stops::Count));
    }
};

QINTRA_TEST(TestAccountReportWindows)
#include "tst_accountreports.moc"
