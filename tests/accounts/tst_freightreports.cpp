/*
 * Tests the freight reports: the per-vehicle summary built by freightreports::vehicleSummary and
 * completed by addBalances, and the two windows that list trips (TFormNbyfmx) and summarise
 * vehicles (TFormcph) and print them. Each case first calls fillFleet, which empties the bill,
 * rate and payment tables and then sets up vehicles, a region rate, a contract and a 100 kg
 * specification. addBill then inserts bills with ids 1, 2 and so on. summaryRows turns the result
 * into strings of the form plate|yf|fk|ylf|tcf|fwfxj|hj, rounded to two places. Printouts come
 * from shipped templates and are checked by the text they contain.
 */
#include "clock.h"
#include "field.h"
#include "fieldvalue.h"
#include "freightreports.h"
#include "freightreportwindows.h"
#include "grid.h"
#include "labourfixture.h"
#include "pdftext.h"
#include "printedpdf.h"
#include "report.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The summary's period, all of May 2026, which the list window also defaults to.
const QDate may1(2026, 5, 1), may31(2026, 5, 31);

// A bill of the summary's cases: which table pair, the plate, the date, the header's freight,
// the region (stock bills) and the pieces of its one line (100 kg each).
struct Bill {
    // Kind indexes the tables array in addBill, so the order of the enum must match its rows.
    enum Kind { Issue, Return, Purchase, TransferOut, TransferIn } kind;
    const char *plate;
    QDate date;
    int headerFreight;
    // dq_bh for purchase and transfer bills; issue and return headers ignore it and name contract
    // 1, which belongs to region 1.
    int region;
    // Each piece weighs 100 kg through specification 2, so 30 pieces are 3 t, worth 60 at region
    // 1's rate of 20 per tonne.
    int pieces;
};

void addBill(ConnectedData &db, const Bill &b, int id)
{
    // Header and line table for each Kind; both transfer kinds share dbdzz/dbdmxz and differ only
    // in db_lx.
    static const char *const tables[][2] = {{"fldzz", "fldmxz"},
                                            {"sldzz", "sldmxz"},
                                            {"gmrkd", "gmrkdmxz"},
                                            {"dbdzz", "dbdmxz"},
                                            {"dbdzz", "dbdmxz"}};
    const QString header = QLatin1String(tables[b.kind][0]);
    const QString lines = QLatin1String(tables[b.kind][1]);
    // One parameter set serves every statement below.
    SqlParams p{{"id", id},
                {"rq", b.date},
                {"cph", QString::fromUtf8(b.plate)},
                {"yf", b.headerFreight},
                {"dq", b.region},
                {"sl", b.pieces}};
    switch (b.kind) {
    case Bill::Issue:
    case Bill::Return:
        // Issue and return headers name contract 1 with dj_lx 0; arg substitutes the table name.
        db.rado().exec(QStringLiteral("insert into %1(dj_bh,rq,ht_bh,yf,Cph,dj_lx) "
                                      "values(:id,:rq,1,:yf,:cph,0)")
                           .arg(header),
                       p);
        break;
    case Bill::Purchase:
        db.rado().exec(QStringLiteral("insert into gmrkd(dj_bh,rq,dq_bh,yf,Cph) "
                                      "values(:id,:rq,:dq,:yf,:cph)"),
                       p);
        break;
    case Bill::TransferOut:
    case Bill::TransferIn:
        // db_lx is 1 for out and 2 for in; the case "a transfer once" expects the pair to earn a
        // single 60.
        p.insert("lx", b.kind == Bill::TransferOut ? 1 : 2);
        db.rado().exec(QStringLiteral("insert into dbdzz(dj_bh,rq,db_lx,dq_bh,cph) "
                                      "values(:id,:rq,:lx,:dq,:cph)"),
                       p);
        break;
    }
    // The return's lines are numbered within their bill; the others number themselves.
    db.rado().exec(
        b.kind == Bill::Return
            ? QStringLiteral("insert into sldmxz(dj_bh,bh,clgg_bh,sl) values(:id,0,2,:sl)")
            : QStringLiteral("insert into %1(dj_bh,clgg_bh,sl) values(:id,2,:sl)").arg(lines),
        p);
}

// The fleet and the rates of the summary's cases: vehicle A (苏A3D286) with a road fee of 5,
// a parking fee of 3 and a rate of 0.1; vehicle B with nothing but a penalty; region 1 pays 20
// per tonne; a contract of region 1; a specification of 100 kg a piece.
void fillFleet(ConnectedData &db)
{
    RemoteConnection &r = db.rado();
    // Empties every table the summary reads, so a company reused across test rows starts with no
    // bills, rates or payments.
    for (const char *table : {"fldzz", "fldmxz", "sldzz", "sldmxz", "gmrkd", "gmrkdmxz", "dbdzz",
                              "dbdmxz", "fkd", "nbyfbz", "htkzb", "nbys"})
        r.exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    // Specification 2 and vehicle 2 are deleted before they are inserted, so repeated calls never
    // duplicate them.
    r.exec("delete from clbz where clgg_bh=2");
    r.exec("delete from yscl where cl_bh=2");
    r.exec("insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) values(2,1,'吨件','1','100')");
    // Vehicle 1 is taken to exist already as vehicle A; only its fees and rate are set here.
    r.exec("update yscl set ylf=5,tcf=3,fwfxj=0.1 where cl_bh=1");
    r.exec("insert into yscl(cl_bh,cz,cph,ylf,tcf,fwfxj) values(2,'钱进','苏B7777',4,2,0.1)");
    r.exec("insert into nbyfbz(dq_bh,qymc,yf) values(1,'城东',20)");
    r.exec("insert into htkzb(ht_bh,htbh,khdabh,dq_bh,zjs,is_delete) values(1,'HT-1',1,1,0,0)");
    // A payment of -30, kind 2, for vehicle 2; that vehicle carries no bills, so balancePerVehicle
    // expects it not to be listed.
    r.exec("insert into fkd(fkdbh,rq,fklx,fk_id,fkje) values('FK1','2026-05-10',2,2,-30)");
}

QStringList summaryRows(ConnectedData &db, const QDate &start, const QDate &end)
{
    // vehicleSummary returns SQL with bound parameters; addBalances then fills the derived columns
    // of the fetched rows before they are formatted.
    const BoundStatement s = freightreports::vehicleSummary(start, end);
    ResultSet rows = db.rado().query(s.sql, s.params);
    freightreports::addBalances(rows);
    QStringList out;
    for (int i = 0; i < rows.rows.size(); ++i) {
        QStringList cells;
        for (const char *c : {"cph", "yf", "fk", "ylf", "tcf", "fwfxj", "hj"})
            cells << fieldvalue::toDecimal(rows.value(i, QLatin1String(c))).rounded(2).toString();
        // The loop converted the plate as a decimal, so it is overwritten with its text.
        cells[0] = fieldvalue::toText(rows.value(i, QStringLiteral("cph")));
        out << cells.join(u'|');
    }
    return out;
}

// The shipped template `number` (of QINTRA_REPORT_DIR) printed with what the window handed
// over, read back.
QString printed(Tdata &data, int number)
{
    QString error;
    const QString text = printedPdfText(data.ACReport(), number, &error);
    // Returns the error in place of the text, so a failed print shows up in the failed comparison.
    return error.isEmpty() ? text : error;
}

} // namespace

// Lets QTest carry a list of bills as a data column.
Q_DECLARE_METATYPE(QList<Bill>)

// What a vehicle earns in a period from the bills it carried: the larger of the header's
// freight and the region's rate by weight, each bill on its own.
class TestVehicleSummary : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

private slots:
    void freightPerBill_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QList<Bill>>("bills");
        QTest::addColumn<QString>("freight"); // of vehicle A; empty: not listed
        const char *a = "苏A3D286";
        const QDate d(2026, 5, 12);
        struct Case {
            const char *name;
            QList<Bill> bills;
            const char *freight;
        };
        // Rate 3 t × 20 = 60 beats header 50; header 80 beats 60; a tie gives 60; issue 60 plus
        // return 1.5 t × 20 = 30 gives 90; 300 t without a region earns 0; the two transfer halves
        // give one 60; of four dates only May 1 and May 31 count, 2 × 60; an unknown plate is not
        // listed; a lowercase plate with a trailing space still matches vehicle A.
        const QList<Case> cases{
            {"the rate wins", {{Bill::Issue, a, d, 50, 0, 30}}, "60.00"},
            {"the header wins", {{Bill::Issue, a, d, 80, 0, 30}}, "80.00"},
            {"a tie", {{Bill::Issue, a, d, 60, 0, 30}}, "60.00"},
            {"bills add up",
             {{Bill::Issue, a, d, 50, 0, 30}, {Bill::Return, a, d, 0, 0, 15}},
             "90.00"},
            {"a purchase without region", {{Bill::Purchase, a, d, 0, 0, 3000}}, "0.00"},
            {"a purchase of the region", {{Bill::Purchase, a, d, 0, 1, 30}}, "60.00"},
            {"a transfer once",
             {{Bill::TransferOut, a, d, 0, 1, 30}, {Bill::TransferIn, a, d, 0, 1, 30}},
             "60.00"},
            {"the period's days",
             {{Bill::Issue, a, may31, 0, 0, 30},
              {Bill::Issue, a, may1, 0, 0, 30},
              {Bill::Issue, a, QDate(2026, 6, 1), 0, 0, 30},
              {Bill::Issue, a, QDate(2026, 4, 30), 0, 0, 30}},
             "120.00"},
            {"a plate not in the fleet", {{Bill::Issue, "苏X0000", d, 50, 0, 30}}, ""},
            {"the plate as the database compares it",
             {{Bill::Issue, "苏a3d286 ", d, 50, 0, 30}},
             "60.00"},
        };
        for (TestServer::Backend b : TestServer::backends())
            for (const Case &c : cases)
                newBackendRow(b, QString::fromUtf8(c.name))
                    << c.bills << QString::fromUtf8(c.freight);
    }
    void freightPerBill()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QList<Bill>, bills);
        QFETCH(QString, freight);
        ConnectedData &db = m_companies.of(backend);
        fillFleet(db);
        for (int i = 0; i < bills.size(); ++i)
            addBill(db, bills.at(i), i + 1);
        QStringList freights;
        for (const QString &row : summaryRows(db, may1, may31))
            freights << row.section(u'|', 0, 1);
        QCOMPARE(freights, freight.isEmpty() ? QStringList() : QStringList{"苏A3D286|" + freight});
    }

    // 60 of freight and a reward of 10 at a rate of 0.1, less fees of 5 and 3; rewards of other
    // roles and other periods do not count, and a vehicle with only a penalty is not listed.
    void balancePerVehicle_data() { addBackendRows(); }
    void balancePerVehicle()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        fillFleet(db);
        addBill(db, {Bill::Issue, "苏A3D286", QDate(2026, 5, 12), 50, 0, 30}, 1);
        // FK2 on the period's last day is vehicle 1's reward; FK3 is kind 1 and FK4 falls on June
        // 1, so neither counts.
        db.rado().exec("insert into fkd(fkdbh,rq,fklx,fk_id,fkje) values"
                       "('FK2','2026-05-31',2,1,10),('FK3','2026-05-10',1,1,500),"
                       "('FK4','2026-06-01',2,1,100)");
        // Traced: freight 60, reward 10, fees 5 and 3, rate 0.1 × (60 + 10) = 7, balance 60 + 10 −
        // 5 − 3 − 7 = 55.
        QCOMPARE(summaryRows(db, may1, may31),
                 QStringList{"苏A3D286|60.00|10.00|5.00|3.00|7.00|55.00"});
    }
};

// The two windows as an operator runs and prints them.
class TestFreightWindows : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

    ConnectedData &company(TestServer::Backend backend)
    {
        ConnectedData &db = m_companies.of(backend);
        fillFleet(db);
        // Three hand-entered trips: vehicle A on May 31 and on June 1 (outside May), and vehicle B
        // on May 2.
        db.rado().exec("insert into nbys(rq,djbh,zl,yf,ysmdd,cph) values"
                       "('2026-05-31','JF-A1',3,60,'江北工地','苏A3D286'),"
                       "('2026-05-02','JF-B1',2,40,'城南仓库','苏B7777'),"
                       "('2026-06-01','JF-A2',1,99,'城东','苏A3D286')");
        db.data->reports().setCompanyVariables(QStringLiteral("印证周转材料租赁站"), QString(),
                                               QString(), QStringLiteral("核对员"));
        return db;
    }

private slots:
    // With today fixed at May 20, the list window is expected to default its end to May 31.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(9, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    void tripListByPattern_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("trips");
        for (TestServer::Backend b : TestServer::backends()) {
            // Against company(): vehicle A has one May trip; % matches both May trips; 苏A matches
            // nothing; a blank plate or a start after the end is refused with a message and leaves
            // the query inactive, recorded as -1.
            newBackendRow(b, "one plate") << "苏A3D286" << may1 << "" << 1;
            newBackendRow(b, "every vehicle") << "%" << may1 << "" << 2;
            newBackendRow(b, "a part matches nothing") << "苏A" << may1 << "" << 0;
            newBackendRow(b, "no plate") << " " << may1 << "对不起，你没有输入车牌号！" << -1;
            newBackendRow(b, "start after end")
                << "%" << QDate(2026, 6, 2) << "对不起，你输入开始时间大于结束时间，请重新输入！"
                << -1;
        }
    }
    void tripListByPattern()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, plate);
        QFETCH(QDate, start);
        QFETCH(QString, said);
        QFETCH(int, trips);
        ConnectedData &db = company(backend);
        ShownMessages boxes;
        TFormNbyfmx w(*db.data);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(w.EndBox->date(), may31);
        w.cxLookupComboBox1->setEditText(plate);
        w.StartBox->setDate(start);
        w.Run();
        QCOMPARE(boxes.texts, said.isEmpty() ? QStringList() : QStringList{said});
        QCOMPARE(w.ListQuery().active() ? w.ListQuery().recordCount() : -1, trips);
    }

    // 5011 names the plate and the period of the run; 5015 the period of the figures shown,
    // whatever the boxes say by the time it prints.
    void printouts_data() { addBackendRows(); }
    void printouts()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        addBill(db, {Bill::Issue, "苏A3D286", QDate(2026, 5, 12), 50, 0, 30}, 1);
        ShownMessages boxes;
        QTemporaryDir noTemplates;
        // Points the report directory at an empty folder, so no template file is found there.
        db.data->setReportDir(noTemplates.path() + u'/');
        ShownReports previews; // stands in for the preview of the shipped layout

        TFormNbyfmx list(*db.data);
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        list.cxLookupComboBox1->setEditText(QStringLiteral("苏A3D286"));
        list.Run();
        // The freight cells show their amounts, the footer its total with its label.
        QVERIFY(list.ListQuery().recordCount() > 0);
        for (int i = 0; i < list.ListQuery().recordCount(); ++i) {
            DataSet::RecordScope row(list.ListQuery(), i);
            const QString cell = list.ListQuery().fieldByName(QStringLiteral("yf"))->displayText();
            // Each freight cell must parse as a number once its group separators are removed.
            QVERIFY2(Decimal::parse(QString(cell).remove(u',')), qPrintable(cell));
        }
        QVERIFY(list.QLDBGrid1->GetFooterText(0, list.QLDBGrid1->Columns()[3])
                    .startsWith(QStringLiteral("合计：")));
        // The plate box becomes % before printing, yet 5011 must still name vehicle A's plate and
        // the May period of the run.
        list.cxLookupComboBox1->setEditText(QStringLiteral("%"));
        list.Print();
        verifyContains(printed(*db.data, 5011),
                       {"印证周转材料租赁站内部运费清单", "车牌号：苏A3D286",
                        "2026-05-01 至 2026-05-31", "JF-A1", "江北工地", "合计：1笔", "60.00"});

        TFormcph summary(*db.data);
        summary.setAttribute(Qt::WA_DeleteOnClose, false);
        // Run uses the default May period; moving the start to January afterwards must not change
        // the printed period.
        summary.Run();
        summary.StartBox->setDate(QDate(2026, 1, 1));
        summary.Print();
        // From the one issue bill: freight 60, fees 5 and 3, rate 0.1 × 60 = 6, balance 60 − 5 − 3
        // − 6 = 46.
        verifyContains(printed(*db.data, 5015),
                       {"印证周转材料租赁站内部运费汇总表", "2026-05-01 至 2026-05-31", "赵春林",
                        "苏A3D286", "60.00", "5.00", "3.00", "6.00", "46.00"});
    }
};

// Registers both classes with the test runner; the moc include supplies their Q_OBJECT code.
QINTRA_TEST(TestVehicleSummary)
QINTRA_TEST(TestFreightWindows)
#include "tst_freightreports.moc"
