#include "arrearssummary.h"
#include "billfigures.h"
#include "clock.h"
#include "decimaltext.h"
#include "grid.h"
#include "htzfjs.h"
#include "latefeewalk.h"
#include "leasecost.h"
#include "leasecostwindow.h"
#include "memtable.h"
#include "popups.h"
#include "printedpdf.h"
#include "rentcompany.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace
{

const QDate costSettlement(2024, 6, 15);

// "Z-1" bills every three months, due on the 10th, without late fee or raise: 10 tubes of
// factor 2 and 3 props (priced under no contract) out on 15 January with freight 30, 4 tubes
// back on 10 March, 8 couplers out on 3 June with freight 12 and unloading 6. Rent paid 300
// on 20 April and 100 on 5 June, a rent discount of 20, a deposit of 500. "Z-2" is a
// sublease: 5 tubes received, 2 returned to the supplier. "Z-3'" has one tube out; "Z-0"
// bills every 0 months.
struct LeaseCostServer : ConnectedData {
    RentCompany company{rado()};
    int z1 = 0, tube = 0;
    QStringList numbers;

    explicit LeaseCostServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        const int customer = company.customer(QStringLiteral("滨江建设"));
        tube = company.material(QStringLiteral("钢管"));
        const int coupler = company.material(QStringLiteral("扣件"));
        const int prop = company.material(QStringLiteral("顶托"));
        const int tube6 = company.specification(tube, QStringLiteral("6米"), Decimal(2));
        const int right = company.specification(coupler, QStringLiteral("直角"), Decimal(1));
        const int prop1 = company.specification(prop, QStringLiteral("可调"), Decimal(1));

        z1 = contract(customer, "Z-1", false, 3);
        company.price(z1, tube, Decimal(1));
        company.price(z1, coupler, dec("0.5"));
        rado().exec("update htkzb set lxdh='10000101099' where ht_bh=:h", {{"h", z1}});
        company.bill(StatementBill::Issue, z1, QDate(2024, 1, 15),
                     {{tube6, Decimal(10), {}}, {prop1, Decimal(3), {}}}, {Decimal(30), {}, {}});
        company.bill(StatementBill::Return, z1, QDate(2024, 3, 10), {{tube6, Decimal(4), {}}});
        company.bill(StatementBill::Issue, z1, QDate(2024, 6, 3), {{right, Decimal(8), {}}},
                     {Decimal(12), {}, Decimal(6)});
        receipt(z1, QDate(2024, 4, 20), 1, 1, "300");
        receipt(z1, QDate(2024, 6, 5), 1, 1, "100");
        receipt(z1, QDate(2024, 5, 1), 6, 1, "20");
        receipt(z1, QDate(2024, 2, 1), 2, 1, "500");

        const int z2 = contract(customer, "Z-2", true, 1);
        company.price(z2, tube, dec("0.8"));
        company.bill(StatementBill::SubleaseIn, z2, QDate(2024, 2, 1), {{tube6, Decimal(5), {}}});
        company.bill(StatementBill::SubleaseReturn, z2, QDate(2024, 3, 1),
                     {{tube6, Decimal(2), {}}});

        const int z3 = contract(customer, "Z-3'", false, 1);
        company.price(z3, tube, Decimal(1));
        company.bill(StatementBill::Issue, z3, QDate(2024, 5, 1), {{tube6, Decimal(1), {}}});

        const int z0 = contract(customer, "Z-0", false, 0);
        company.price(z0, tube, Decimal(1));
        company.bill(StatementBill::Issue, z0, QDate(2024, 5, 1), {{tube6, Decimal(1), {}}});
        numbers = QStringList{"Z-2", "Z-3'", "Z-0", "Z-1"};
    }

    int contract(int customer, const char *number, bool sublease, int cycle)
    {
        const int ht = company.contract(customer, QString::fromUtf8(number), sublease, 0);
        rado().exec("update htzl set czsj=:s,jssj=:e,znjbfb=0 where ht_bh=:h",
                    {{"s", QDate(2024, 1, 1)}, {"e", QDate(2024, 12, 31)}, {"h", ht}});
        rado().exec("update htkzb set jszq=:c,znjqsrq=10,tzzf=0 where ht_bh=:h",
                    {{"c", cycle}, {"h", ht}});
        return ht;
    }

    void receipt(int ht, QDate day, int kind, int direction, const char *amount)
    {
        rado().exec(
            "insert into jf(ht_bh,jfrq,fy_lx,szfs,sffs,fy) values(:h,:d,:k,:s,1,:f)",
            {{"h", ht}, {"d", day}, {"k", kind}, {"s", direction}, {"f", QLatin1String(amount)}});
    }

    std::optional<leasecost::Row> row(const QString &number, QString *refusal = nullptr)
    {
        const auto found = arrearstable::contracts(rado(), {number});
        if (found.isEmpty())
            return std::nullopt;
        THtzfjs ledger(rado(), 0);
        const auto row = leasecost::row(
            ledger, found.first(), costSettlement,
            arrearssummary::storedReceipts(rado(), found.first().ht_bh, costSettlement), refusal);
        if (!row)
            return std::nullopt;
        QList<leasecost::Row> rows{*row};
        leasecost::addMaterials(rado(), rows, costSettlement);
        return rows.first();
    }
};

// The picker answers "选中" with `numbers` chosen.
void pick(TFormZlfytjb &w, QStringList &selected, const QStringList &numbers)
{
    ModalRun::setRunner([&](QDialog &) {
        selected = numbers;
        return 6;
    });
    w.ChooseContracts();
    ModalRun::setRunner({});
}

QStringList column(MemTable &rows, const char *field)
{
    QStringList out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope row(rows, i);
        out << rows.fieldByName(QString::fromUtf8(field))->asString();
    }
    return out;
}

QStringList captions(const TQLDBGrid &grid)
{
    QStringList out;
    for (const TQLBand &b : grid.Bands())
        out << b.caption + u':' + QString::number(b.columnCount);
    return out;
}

} // namespace

// "租赁费用统计表": a contract's row from its monthly fee ledger and the late-fee walk, the
// quantities and prices by name, and the window over the picked contracts.
class TestLeaseCost : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 7, 1), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    // Without late fee or raise, what is receivable before the receipts is the ledger's
    // month totals from the first bill through the costSettlement month; rent and discounts
    // count in the receipts, deposits not, and only June's rent in the month's.
    void owedIsTheLedgersMonths_data() { addBackendRows(); }
    void owedIsTheLedgersMonths()
    {
        QFETCH(TestServer::Backend, backend);
        LeaseCostServer db(backend);
        const auto row = db.row(QStringLiteral("Z-1"));
        QVERIFY(row);
        THtzfjs ledger(db.rado(), 0);
        QVERIFY(ledger.LoadContract(db.z1));
        ledger.SetDetailOptions(true, false);
        ledger.SetStartFromFirstBill(true);
        ledger.SetPeriod(Clock::today(), costSettlement);
        ledger.Calculate();
        Decimal months;
        for (int m = 1; m <= 6; ++m)
            months += ledger.GetMonthTotal(2024, m).toDecimal();
        QVERIFY(months > Decimal());
        QCOMPARE(row->yszf - row->sslj, months);
        QCOMPARE(row->sslj, dec("-420"));
        QCOMPARE(row->byss, dec("-100"));
        QCOMPARE(row->yf, dec("12"));
        QCOMPARE(row->zxf, dec("6"));
        QCOMPARE(row->byhj, row->yf + row->zxf + row->cf + row->byzf);
        QCOMPARE(row->dwmc, QStringLiteral("滨江建设"));
        QCOMPARE(row->zlqx, QStringLiteral("2024-01-01 - 2024-12-31"));
        QCOMPARE(row->lxdh, QStringLiteral("10000101099"));
    }

    // A suspension credit of 50 in June lowers the month's rent and what is receivable by 50.
    void suspendedMonth_data() { addBackendRows(); }
    void suspendedMonth()
    {
        QFETCH(TestServer::Backend, backend);
        LeaseCostServer db(backend);
        const auto before = db.row(QStringLiteral("Z-1"));
        db.company.suspension(db.z1, QDate(2024, 6, 10), db.tube, dec("-50"));
        const auto after = db.row(QStringLiteral("Z-1"));
        QVERIFY(before && after);
        QVERIFY(before->byzf > Decimal());
        QCOMPARE(after->byzf, before->byzf - dec("50"));
        QCOMPARE(after->yszf, before->yszf - dec("50"));
    }

    // Quantities out at the costSettlement day in costSettlement units, every bill kind, a sublease
    // negative; prices of the contract's own rows only.
    void quantitiesAndPrices_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QStringList>("prices");
        QTest::newRow("lease-out") << "Z-1" << QStringList{"扣件=8", "钢管=12", "顶托=3"}
                                   << QStringList{"扣件=0.5", "钢管=1"};
        QTest::newRow("sublease") << "Z-2" << QStringList{"钢管=-6"} << QStringList{"钢管=0.8"};
        QTest::newRow("number with a quote")
            << "Z-3'" << QStringList{"钢管=2"} << QStringList{"钢管=1"};
    }
    void quantitiesAndPrices()
    {
        QFETCH(QString, number);
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, prices);
        for (TestServer::Backend backend : TestServer::backends()) {
            LeaseCostServer db(backend);
            const auto row = db.row(number);
            QVERIFY(row);
            const auto texts = [](const QHash<QString, Decimal> &cells) {
                QStringList out;
                for (auto it = cells.cbegin(); it != cells.cend(); ++it)
                    out << it.key() + u'=' + it.value().normalized().toString();
                out.sort();
                return out;
            };
            quantities.sort();
            prices.sort();
            QCOMPARE(texts(row->quantities), quantities);
            QCOMPARE(texts(row->prices), prices);
        }
    }

    void cycleOfNoMonths()
    {
        LeaseCostServer db(TestServer::Backend::Sqlite);
        QString refusal;
        QVERIFY(!db.row(QStringLiteral("Z-0"), &refusal));
        QCOMPARE(refusal, latefeewalk::cycleRefusal(QStringLiteral("Z-0")));
    }

    // The edit shows the first number picked; the run lists every picked contract in number
    // order, the one whose cycle never advances told and left out; the bands hold the priced
    // names and the one on rent beyond them.
    void window_data() { addBackendRows(); }
    void window()
    {
        QFETCH(TestServer::Backend, backend);
        LeaseCostServer db(backend);
        QStringList selected;
        TFormZlfytjb w(*db.data, selected);
        QCOMPARE(captions(*w.Grid1DB),
                 (QStringList{"合同资料:4", "数量:2", "租金:2", "本月租费:5", "费用:3"}));
        w.Run(); // nothing picked: nothing done
        QCOMPARE(w.MemData().recordCount(), 0);
        pick(w, selected, db.numbers);
        QCOMPARE(w.cxButtonEdit1->text(), QStringLiteral("Z-2"));
        w.cxDateEdit1->setDate(costSettlement);
        {
            ShownMessages told;
            w.Run();
            QCOMPARE(told.texts, QStringList{latefeewalk::cycleRefusal(QStringLiteral("Z-0"))});
        }
        QCOMPARE(column(w.MemData(), "htbh"), (QStringList{"Z-1", "Z-2", "Z-3'"}));
        QCOMPARE(captions(*w.Grid1DB),
                 (QStringList{"合同资料:4", "数量:3", "租金:3", "本月租费:5", "费用:3"}));
        QCOMPARE(column(w.MemData(), "s顶托"), (QStringList{"3", "", ""}));
        QCOMPARE(column(w.MemData(), "b顶托"), (QStringList{"", "", ""}));
        QCOMPARE(column(w.MemData(), "s钢管"), (QStringList{"12", "-6", "2"}));
        const auto footer = [&](const char *field) {
            const TQLDBGridColumns &columns = w.Grid1DB->Columns();
            for (int i = 0; i < columns.Count(); ++i)
                if (columns[i]->FieldName() == QString::fromUtf8(field))
                    return w.Grid1DB->GetFooterText(0, columns[i]);
            return QStringLiteral("?");
        };
        QCOMPARE(footer("yf"), QStringLiteral("12.00"));
        QCOMPARE(footer("sslj"), QStringLiteral("-420.00"));
        // The month's total is summed like its four parts and foots with them.
        Decimal parts;
        for (const char *part : {"yf", "zxf", "cf", "byzf"})
            parts += Decimal::parse(footer(part)).value_or(Decimal());
        QCOMPARE(footer("byhj"), parts.withScale(2).toString());
        QCOMPARE(footer("s钢管"), QString());
        QVERIFY(w.isEnabled());

        // Another window's picker emptied the list: the run does nothing.
        selected.clear();
        w.Run();
        QCOMPARE(w.MemData().recordCount(), 3);
    }

    // An issue line's pieces or a receipt's amount that is not a number (typed into the
    // database by hand, as each backend keeps one): the run names the bill or the receipt and
    // shows no row, where the quantities or the arrears would have counted it as 0.
    void unreadableFigureStopsTheRun_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("row");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toLatin1();
            QTest::addRow("%s issue line", name.constData())
                << b << QStringLiteral("fldmxz") << QStringLiteral("sl")
                << QStringLiteral("dj_bh=(select min(dj_bh) from fldzz)");
            QTest::addRow("%s receipt", name.constData())
                << b << QStringLiteral("jf") << QStringLiteral("fy")
                << QStringLiteral("jf_bh=(select min(jf_bh) from jf)");
        }
    }

    void unreadableFigureStopsTheRun()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, table);
        QFETCH(QString, figure);
        QFETCH(QString, row);
        LeaseCostServer db(backend);
        QVERIFY(unreadablefigures::write(*db.server, unreadablefigures::firstHeld(backend), table,
                                         figure, row));
        const QStringList named = billfigures::unreadableBills(
            db.rado(), {billfigures::rentTables(billfigures::ledgerReads(true)), 0, 0});
        QCOMPARE(named.size(), 1);
        QStringList selected;
        TFormZlfytjb w(*db.data, selected);
        pick(w, selected, db.numbers);
        w.cxDateEdit1->setDate(costSettlement);
        ShownMessages told;
        w.Run();
        QCOMPARE(told.texts,
                 QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Count)});
        QCOMPARE(w.MemData().recordCount(), 0);
    }

    // Template 888880101 printed to PDF with what the window hands over.
    void printout()
    {
        LeaseCostServer db(TestServer::Backend::Sqlite);
        QTemporaryDir noTemplates;
        db.data->setReportDir(noTemplates.path() + u'/');
        ShownReports previews; // stands in for the preview of the shipped layout
        ShownMessages missing; // the missing template is told, and answered here
        QStringList selected;
        TFormZlfytjb w(*db.data, selected);
        w.Print(); // nothing run yet: nothing handed over
        QVERIFY(missing.texts.isEmpty());
        pick(w, selected, {"Z-1", "Z-2"});
        w.cxDateEdit1->setDate(costSettlement);
        w.Run();
        w.Print();
        QString error;
        const QString text = printedPdfText(db.data->ACReport(), 888880101, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(text.contains(QStringLiteral("结算日期：2024-06-15")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("滨江建设")));
        QVERIFY(text.contains(QStringLiteral("Z-2")));
        QVERIFY(text.contains(QStringLiteral("-420.00")));
    }

    void screenshot()
    {
        const ScreenshotFolder screenshots;
        LeaseCostServer db(TestServer::Backend::Sqlite);
        QStringList selected;
        TFormZlfytjb w(*db.data, selected);
        w.resize(1400, 420);
        w.show();
        pick(w, selected, {"Z-1", "Z-2", "Z-3'"});
        w.cxDateEdit1->setDate(costSettlement);
        w.Run();
        QTest::qWait(100);
        QVERIFY(w.grab().save(screenshots.path() + "/leasecost.png"));
    }
};

QINTRA_TEST(TestLeaseCost)
#include "tst_leasecost.moc"
