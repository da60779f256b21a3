/*
 * Tests the person, vehicle, bill and warehouse-bill picker dialogs on each test server backend,
 * over one shared fixture of staff, vehicles, a customer with one contract, a warehouse and dated
 * bills. Each backend's company comes from m_companies through company(), which adds the fixture,
 * and the clock is fixed at 2024-05-15 10:30 for the whole case so the "today", "month", "year"
 * and "all" choices pick stable rows. Bill pickers get their list, number and advanced SQL from
 * textsFor before they open, and are then driven by clicks and typed text. column() reads one
 * result column, sorted, for comparison. Several rows put % and _ in the data or the typed text,
 * and expect them to match only themselves.
 */
#include "billpicker.h"
#include "clock.h"
#include "companies.h"
#include "personpicker.h"
#include "searchpattern.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "vehiclepicker.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// The fixture's dates are set around this moment: FL001, SL001 and DB001 fall on this day, FL002
// in the same month, DB002 later in the month, and FL003, SL002 and DB003 outside it.
const QDateTime fixedNow(QDate(2024, 5, 15), QTime(10, 30));

// Staff, vehicles, one contract and bills of two kinds: issue bills (fldzz) and return bills
// (sldzz), by two makers on several dates.
void addFixture(ConnectedData &db)
{
    // company() calls this for every test row, so an rsda that already holds staff means the
    // fixture is in and nothing is added twice.
    if (db.scalar(QStringLiteral("select count(*) from rsda")).toInt() > 0)
        return;
    RemoteConnection &c = db.rado();
    // 李_四 holds an underscore so that a maker or name pattern must match it literally.
    for (const auto &[code, name] :
         QList<std::pair<QString, QString>>{{QStringLiteral("RS001"), QStringLiteral("张三")},
                                            {QStringLiteral("RS002"), QStringLiteral("李_四")},
                                            {QStringLiteral("RS003"), QStringLiteral("王五")}})
        c.exec(QStringLiteral("insert into rsda(rydm,xm,xb) values(:d,:x,1)"),
               {{"d", code}, {"x", name}});
    // The plate 苏A-1%345 and the owner 钱_多 carry the LIKE wildcards; with them taken as wildcards,
    // "1%3" would also match 苏A-12345.
    for (const auto &[owner, plate] :
         QList<std::pair<QString, QString>>{{QStringLiteral("赵永军"), QStringLiteral("苏A-12345")},
                                            {QStringLiteral("钱_多"), QStringLiteral("苏A-1%345")},
                                            {QStringLiteral("孙立"), QStringLiteral("皖B-88888")}})
        c.exec(QStringLiteral("insert into yscl(cz,cph,cdw) values(:z,:p,10)"),
               {{"z", owner}, {"p", plate}});
    // The new customer's id becomes the contract's khdabh, which the bill queries join on
    // (h.khdabh=k.kh_bh).
    const int kh = c.exec(QStringLiteral("insert into khda(khdm,khqc,lxr) values('KH1',:q,:l)"),
                          {{"q", QStringLiteral("青禾建工集团")}, {"l", QStringLiteral("陈志刚")}})
                       .newId.toInt();
    const int ht =
        c.exec(QStringLiteral("insert into htkzb(htbh,khdabh,gcmc,lxr,zjs) values(:h,:k,:g,:l,0)"),
               {{"h", QStringLiteral("HT001")},
                {"k", kh},
                {"g", QStringLiteral("人才公寓")},
                {"l", QStringLiteral("陈志刚")}})
            .newId.toInt();
    // Issue and return bills by two makers; 张三 has one issue bill on the fixed day and one in the
    // previous year, so "own" and "all", "month" and "all dates" give different lists.
    const QList<std::tuple<const char *, const char *, QDate, QString>> bills{
        {"fldzz", "FL001", QDate(2024, 5, 15), QStringLiteral("张三")},
        {"fldzz", "FL002", QDate(2024, 5, 2), QStringLiteral("李_四")},
        {"fldzz", "FL003", QDate(2023, 12, 30), QStringLiteral("张三")},
        {"sldzz", "SL001", QDate(2024, 5, 15), QStringLiteral("张三")},
        {"sldzz", "SL002", QDate(2024, 1, 10), QStringLiteral("李_四")},
    };
    const int ck = c.exec(QStringLiteral("insert into ck(ckbh,ckmc) values('CK1',:m)"),
                          {{"m", QStringLiteral("一号仓库")}})
                       .newId.toInt();
    // DB002 is dated five days after the fixed day, so a list that ends today leaves it out.
    for (const auto &[number, date] :
         QList<std::pair<QString, QDate>>{{QStringLiteral("DB001"), QDate(2024, 5, 15)},
                                          {QStringLiteral("DB002"), QDate(2024, 5, 20)},
                                          {QStringLiteral("DB003"), QDate(2023, 1, 1)}})
        c.exec(QStringLiteral("insert into dbdzz(dbdbh,rq,db_lx,ck_bh,kpr) values(:n,:r,1,:c,:k)"),
               {{"n", number}, {"r", date}, {"c", ck}, {"k", QStringLiteral("张三")}});
    for (const auto &[table, number, date, maker] : bills) {
        // Issue bills keep their number in fldzbh, return bills in sldbh; each bill points at the
        // single contract.
        const QString numberColumn =
            QLatin1String(table) == QLatin1String("fldzz") ? "fldzbh" : "sldbh";
        c.exec(QStringLiteral("insert into %1(%2,rq,kpr,ht_bh,ck_bh) values(:n,:r,:k,:h,1)")
                   .arg(QLatin1String(table), numberColumn),
               {{"n", QString::fromLatin1(number)}, {"r", date}, {"k", maker}, {"h", ht}});
    }
}

// The texts a bill window hands the picker for its kind.
struct BillTexts {
    // The three SQL texts a bill picker runs: its grouped list, its quick locate by number, and
    // its advanced search.
    QString list, number, advanced;
};
// Builds all three on one select joining bill, contract and customer.
// SearchPattern::escapeClause() follows every like, so the typed text is matched with % and _
// taken as written. The list filters on the maker and a date range, ordered by date; the number
// search filters on the bill number only; the advanced search adds a date range and four patterns
// on contract number, project, customer and contact. The named parameters stay placeholders for
// the picker.
BillTexts textsFor(const QString &table)
{
    const QString numberColumn = table == QLatin1String("fldzz") ? "fldzbh" : "sldbh";
    const QString like = SearchPattern::escapeClause();
    const QString select =
        QStringLiteral("select b.%1 as djbh,b.rq,b.kpr,h.htbh,k.khqc as khmc,h.gcmc,b.dj_bh "
                       "from %2 b,htkzb h,khda k where b.ht_bh=h.ht_bh and h.khdabh=k.kh_bh ")
            .arg(numberColumn, table);
    return {select + QStringLiteral("and b.kpr like :kpr") + like +
                QStringLiteral(" and b.rq>=:ks and b.rq<=:js order by b.rq"),
            select + QStringLiteral("and b.%1 like :bh").arg(numberColumn) + like,
            select + QStringLiteral("and b.rq>=:kssj and b.rq<=:jssj and h.htbh like :_htbh") +
                like + QStringLiteral(" and h.gcmc like :_gcmc") + like +
                QStringLiteral(" and k.khqc like :_khqc") + like +
                QStringLiteral(" and h.lxr like :_lxr") + like};
}

// Collects one field over every row, sorted so the comparison does not depend on the query's
// order; an inactive query gives an empty list. The walk moves the query's current record.
QStringList column(Query &query, const QString &name)
{
    QStringList values;
    if (!query.active())
        return values;
    for (query.first(); !query.eof(); query.next())
        values << query.fieldByName(name)->asString();
    values.sort();
    return values;
}

// Logs in as operator 7 named maker, since the "own" choice lists the bills whose kpr is this
// name, then hands the picker the table's texts before OpenList.
std::unique_ptr<TFormSelectDjbh> billPicker(ConnectedData &db, const QString &table,
                                            const QString &maker)
{
    db.data->loginState().setOperator(7, maker, -1, QString(), QString(), QString());
    auto picker = std::make_unique<TFormSelectDjbh>(*db.data);
    const BillTexts texts = textsFor(table);
    picker->ListSql = texts.list;
    picker->NumberSql = texts.number;
    picker->AdvancedSql = texts.advanced;
    picker->OpenList();
    return picker;
}

} // namespace

// Holds one company per backend across the whole case, so every row of a backend works on the same
// fixture.
class TestPickers : public QObject
{
    Q_OBJECT
    Companies m_companies;

    ConnectedData &company(TestServer::Backend backend)
    {
        ConnectedData &db = m_companies.of(backend);
        addFixture(db);
        return db;
    }

private slots:
    // Fixed for the whole case, not per test, as every date choice is read against it.
    void initTestCase() { Clock::setFixed(fixedNow); }
    void cleanupTestCase()
    {
        Clock::setFixed({});
        m_companies.clear();
    }

    // An operator bound to an employee sees that person only.
    void personList_data()
    {
        // An unbound operator sees all three staff, one bound to RS002 sees only 李_四, and one
        // bound to a code with no employee sees nobody.
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("boundCode");
        QTest::addColumn<QStringList>("names");
        for (TestServer::Backend b : TestServer::backends()) {
            newBackendRow(b, QStringLiteral("unbound"))
                << QString() << QStringList{"张三", "李_四", "王五"};
            newBackendRow(b, QStringLiteral("bound")) << "RS002" << QStringList{"李_四"};
            newBackendRow(b, QStringLiteral("bound to a deleted employee"))
                << "RS999" << QStringList{};
        }
    }
    void personList()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, boundCode);
        QFETCH(QStringList, names);
        ConnectedData &db = company(backend);
        db.data->loginState().setOperator(3, QStringLiteral("操作员"), -1, QString(), boundCode,
                                          QString());
        TFormRsdaList picker(*db.data);
        QStringList expected = names;
        expected.sort();
        QCOMPARE(column(picker.ADOQuery(), QStringLiteral("xm")), expected);
        // With no rows the OK button is disabled, so its click does nothing and the result stays 0
        // rather than NotPicked.
        QCOMPARE(picker.okButton()->isEnabled(), !names.isEmpty());
        picker.okButton()->click();
        if (names.isEmpty()) {
            QCOMPARE(picker.result(), 0);
            return;
        }
        // A pick fills Xm from the current row and RsBh with that person's rs_bh; a later cancel
        // clears both.
        QCOMPARE(picker.result(), PickerDialog::Picked);
        QCOMPARE(picker.Xm, picker.ADOQuery().fieldByName("xm")->asString());
        QCOMPARE(picker.RsBh,
                 db.scalar("select rs_bh from rsda where xm=:x", {{"x", picker.Xm}}).toInt());
        picker.cancelButton()->click();
        QCOMPARE(picker.result(), PickerDialog::NotPicked);
        QCOMPARE(picker.RsBh, 0);
        QVERIFY(picker.Xm.isEmpty());
    }

    void vehicleSearch_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QStringList>("plates");
        for (TestServer::Backend b : TestServer::backends()) {
            // The blank plate is trimmed to nothing and lists every vehicle; " 苏A " is trimmed
            // before matching; the last two rows show that plate and owner filters combine, as 88
            // and 赵 belong to different vehicles.
            newBackendRow(b, QStringLiteral("all"))
                << "  " << QString() << QStringList{"苏A-12345", "苏A-1%345", "皖B-88888"};
            newBackendRow(b, QStringLiteral("plate trimmed"))
                << " 苏A " << QString() << QStringList{"苏A-12345", "苏A-1%345"};
            newBackendRow(b, QStringLiteral("percent"))
                << "1%3" << QString() << QStringList{"苏A-1%345"};
            newBackendRow(b, QStringLiteral("underscore owner"))
                << QString() << "钱_" << QStringList{"苏A-1%345"};
            newBackendRow(b, QStringLiteral("both")) << "88"
                                                     << "孙" << QStringList{"皖B-88888"};
            newBackendRow(b, QStringLiteral("none")) << "88"
                                                     << "赵" << QStringList{};
        }
    }
    void vehicleSearch()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, plate);
        QFETCH(QString, owner);
        QFETCH(QStringList, plates);
        ConnectedData &db = company(backend);
        TFormYscl_list picker(*db.data);
        picker.EditCph->setText(plate);
        picker.EditCz->setText(owner);
        // Return in the owner box runs the search with both boxes.
        QTest::keyClick(picker.EditCz, Qt::Key_Return);
        QStringList expected = plates;
        expected.sort();
        QCOMPARE(column(picker.qry1(), QStringLiteral("cph")), expected);
        QCOMPARE(picker.okButton()->isEnabled(), !plates.isEmpty());
        // Unlike the person picker, Pick on an empty list still ends with NotPicked and an empty
        // Cph.
        picker.Pick();
        QCOMPARE(picker.result(),
                 plates.isEmpty() ? PickerDialog::NotPicked : PickerDialog::Picked);
        QCOMPARE(picker.Cph,
                 plates.isEmpty() ? QString() : picker.qry1().fieldByName("cph")->asString());
        picker.cancelButton()->click();
        QCOMPARE(picker.result(), PickerDialog::NotPicked);
        QVERIFY(picker.Cph.isEmpty());
    }

    // The list of one kind of bill, by the operator and date choices of the two groups.
    void billList_data()
    {
        // operatorItem 0 lists the login's own bills and 1 everyone's; dateItem 0 to 3 runs from
        // today through month and year to all dates. On 2024-05-15 the year equals the month for
        // issue bills, as FL003 is dated 2023-12-30.
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<int>("operatorItem");
        QTest::addColumn<int>("dateItem");
        QTest::addColumn<QStringList>("numbers");
        const QString me = QStringLiteral("张三");
        for (TestServer::Backend b : TestServer::backends()) {
            newBackendRow(b, "issue, own, today")
                << "fldzz" << me << 0 << 0 << QStringList{"FL001"};
            newBackendRow(b, "issue, all, month")
                << "fldzz" << me << 1 << 1 << QStringList{"FL001", "FL002"};
            newBackendRow(b, "issue, all, year")
                << "fldzz" << me << 1 << 2 << QStringList{"FL001", "FL002"};
            newBackendRow(b, "issue, all, all")
                << "fldzz" << me << 1 << 3 << QStringList{"FL001", "FL002", "FL003"};
            newBackendRow(b, "issue, own, all")
                << "fldzz" << me << 0 << 3 << QStringList{"FL001", "FL003"};
            newBackendRow(b, "issue, maker with underscore")
                << "fldzz" << QStringLiteral("李_四") << 0 << 3 << QStringList{"FL002"};
            newBackendRow(b, "return, all, all")
                << "sldzz" << me << 1 << 3 << QStringList{"SL001", "SL002"};
            newBackendRow(b, "return, own, year")
                << "sldzz" << me << 0 << 2 << QStringList{"SL001"};
        }
    }
    void billList()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, table);
        QFETCH(QString, maker);
        QFETCH(int, operatorItem);
        QFETCH(int, dateItem);
        QFETCH(QStringList, numbers);
        ConnectedData &db = company(backend);
        auto picker = billPicker(db, table, maker);
        QCOMPARE(picker->mode(), BillPickerBase::Mode::List);
        // The date choice is clicked before the operator choice; each click reruns the list.
        picker->rgDate->button(dateItem)->click();
        picker->rgOperator->button(operatorItem)->click();
        QCOMPARE(column(picker->ADO_mx(), QStringLiteral("djbh")), numbers);
    }

    // The quick locate and the advanced search find by what was typed, whatever the groups
    // hold; a later click on a group returns to the list.
    void billSearch_data()
    {
        // The number search finds FL002 although the groups start on own bills of today, which
        // leave it out; "%" finds nothing, as no number holds a percent sign. An empty number
        // keeps the list as it was, FL001. " 建工 " is trimmed and matches the customer 青禾建工集团,
        // while "_" matches no name.
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("numbers");
        for (TestServer::Backend b : TestServer::backends()) {
            newBackendRow(b, "number") << "number"
                                       << "002" << QStringList{"FL002"};
            newBackendRow(b, "number, percent") << "number"
                                                << "%" << QStringList{};
            newBackendRow(b, "number, empty keeps the list") << "number"
                                                             << "" << QStringList{"FL001"};
            newBackendRow(b, "customer") << "customer"
                                         << " 建工 " << QStringList{"FL001", "FL002", "FL003"};
            newBackendRow(b, "customer, underscore") << "customer"
                                                     << "_" << QStringList{};
            newBackendRow(b, "all texts empty") << "customer"
                                                << "" << QStringList{"FL001", "FL002", "FL003"};
        }
    }
    void billSearch()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QStringList, numbers);
        ConnectedData &db = company(backend);
        auto picker = billPicker(db, QStringLiteral("fldzz"), QStringLiteral("张三"));
        if (how == QLatin1String("number")) {
            picker->EditNumber->setText(typed);
            QTest::keyClick(picker->EditNumber, Qt::Key_Return);
        } else {
            picker->EditKhqc->setText(typed);
            picker->btnAdvancedFind->click();
        }
        QCOMPARE(column(picker->ADO_mx(), QStringLiteral("djbh")), numbers);
        // Any click on a group leaves search mode; the list then shows own bills of all dates,
        // FL001 and FL003.
        picker->rgDate->button(3)->click();
        QCOMPARE(picker->mode(), BillPickerBase::Mode::List);
        QCOMPARE(column(picker->ADO_mx(), QStringLiteral("djbh")), (QStringList{"FL001", "FL003"}));
    }

    // The warehouse bill picker: "全部" lists the bills up to today, not those dated later.
    void warehouseBillList_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("dateItem");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("numbers");
        for (TestServer::Backend b : TestServer::backends()) {
            // "all ends today" expects DB001 and DB003 but not DB002, dated after the fixed day;
            // the number "00" finds all three whatever the date choice.
            newBackendRow(b, "today") << 0 << QString() << QStringList{"DB001"};
            newBackendRow(b, "month") << 1 << QString() << QStringList{"DB001", "DB002"};
            newBackendRow(b, "all ends today") << 3 << QString() << QStringList{"DB001", "DB003"};
            newBackendRow(b, "number") << 0 << "00" << QStringList{"DB001", "DB002", "DB003"};
        }
    }
    void warehouseBillList()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, dateItem);
        QFETCH(QString, number);
        QFETCH(QStringList, numbers);
        ConnectedData &db = company(backend);
        db.data->loginState().setOperator(7, QStringLiteral("张三"), -1, QString(), QString(),
                                          QString());
        TFormSelect_Ck_DJ picker(*db.data);
        const QString select =
            QStringLiteral("select d.dbdbh as djbh,d.rq,d.kpr,c.ckmc,d.fhr as jsr,d.bz,d.dj_bh "
                           "from dbdzz d,ck c where d.ck_bh=c.ck_bh ");
        // The warehouse picker's texts are built here; its list has no order, which column() does
        // not need.
        picker.ListSql = select + QStringLiteral("and d.kpr like :kpr") +
                         SearchPattern::escapeClause() +
                         QStringLiteral(" and d.rq>=:ks and d.rq<=:js");
        picker.NumberSql =
            select + QStringLiteral("and d.dbdbh like :bh") + SearchPattern::escapeClause();
        picker.OpenList();
        picker.rgDate->button(dateItem)->click();
        if (!number.isEmpty()) {
            picker.EditNumber->setText(number);
            picker.btnNumberFind->click();
        }
        QCOMPARE(column(picker.ADO_mx(), QStringLiteral("djbh")), numbers);
    }

    void billAdvancedDateOrder_data() { addBackendRows(); }
    void billAdvancedDateOrder()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        auto picker = billPicker(db, QStringLiteral("fldzz"), QStringLiteral("张三"));
        ShownMessages shown;
        // A start after the end is refused with an error box; the picker stays in list mode and
        // keeps its opening list of own bills of today, FL001.
        picker->DateStart->setDate(QDate(2024, 5, 2));
        picker->DateEnd->setDate(QDate(2024, 5, 1));
        picker->btnAdvancedFind->click();
        QCOMPARE(shown.texts,
                 QStringList{QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！")});
        QCOMPARE(shown.shown.first().icon, Messages::Icon::Error);
        QCOMPARE(picker->mode(), BillPickerBase::Mode::List);
        QCOMPARE(column(picker->ADO_mx(), QStringLiteral("djbh")), QStringList{"FL001"});
    }

    void billPick_data() { addBackendRows(); }
    void billPick()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        auto picker = billPicker(db, QStringLiteral("sldzz"), QStringLiteral("张三"));
        // All operators and all dates are chosen so SL002, made by 李_四, is in the list to be
        // located.
        picker->rgOperator->button(1)->click();
        picker->rgDate->button(3)->click();
        const int sl002 =
            db.scalar(QStringLiteral("select dj_bh from sldzz where sldbh='SL002'")).toInt();
        picker->LocateBill(sl002);
        picker->okButton()->click();
        QCOMPARE(picker->result(), PickerDialog::Picked);
        QCOMPARE(picker->SelectedDjBh, sl002);
        // Cancelling after a pick resets SelectedDjBh to 0.
        picker->cancelButton()->click();
        QCOMPARE(picker->result(), PickerDialog::NotPicked);
        QCOMPARE(picker->SelectedDjBh, 0);
    }
};

QINTRA_TEST(TestPickers)
#include "tst_pickers.moc"
