#include "billfigures.h"
#include "billregistration.h"
#include "billsearchwindow.h"
#include "billwindow.h"
#include "documentopener.h"
#include "fieldvalue.h"
#include "menuwindows.h"
#include "savedbill.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

namespace
{

// The demonstration company, its operator the administrator.
struct DemoCompany : ConnectedData {
    explicit DemoCompany(TestServer::Backend backend) : ConnectedData(backend, true)
    {
        data->loginState().setAdministrator();
    }
};

} // namespace

// A bill whose line figure is not a finite number (typed into the database by hand, as each
// backend keeps one) reaches its window as no figure: the window names the bill when it shows
// it, for every kind of bill the menu opens; an issue or return bill's save waits for the
// operator's figure rather than write none or 0 in its place.
class TestUnreadableBills : public QObject
{
    Q_OBJECT

    ServersByBackend<DemoCompany> companies;

private slots:
    void initTestCase() { registerBillWindows(); }

    // Its line's pieces and, where the bill keeps one, its internal freight.
    void windowNamesTheBill_data()
    {
        QStringList cases;
        for (const BillKind &k : billkinds::all()) {
            cases << QString::fromUtf8(k.caption);
            if (!k.warehouseBill())
                cases << QString::fromUtf8(k.caption) + QStringLiteral(" 内部运费");
        }
        unreadablefigures::addRows("bill", cases);
    }

    void windowNamesTheBill()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, bill);
        // The cases as the data function lists them.
        QList<std::pair<const BillKind *, bool>> cases;
        for (const BillKind &k : billkinds::all()) {
            cases.append({&k, false});
            if (!k.warehouseBill())
                cases.append({&k, true});
        }
        const auto [kindOfBill, transport] = cases.at(bill);
        const BillKind &k = *kindOfBill;
        DemoCompany &db = companies.of(backend);
        savedbill::insertBill(db.rado(), k);
        const auto removed = qScopeGuard([&] { savedbill::deleteBill(db.rado(), k); });
        const unreadablefigures::Kind &figure = unreadablefigures::kinds[kind];
        const QString line =
            k.id == BillKind::StockCount ? QStringLiteral("sy_sl") : QStringLiteral("sl");
        const bool held = unreadablefigures::write(
            *db.server, figure, transport ? QStringLiteral("nbys") : QLatin1String(k.lines),
            transport ? QStringLiteral("yf") : line,
            QStringLiteral("dj_bh=%1").arg(savedbill::Saved));
        QCOMPARE(held, unreadablefigures::held(backend, figure));
        if (!held)
            return;

        std::unique_ptr<QWidget> window = openWindow(QLatin1String(k.windowClass), *db.data);
        auto *shower = dynamic_cast<DocumentShower *>(window.get());
        QVERIFY(shower);
        ShownMessages boxes;
        shower->showDocument(savedbill::Saved);
        const QStringList named{savedbill::number(k)};
        QCOMPARE(boxes.texts,
                 QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Show)});

        // Saved as it stands, an issue or return bill's figure shown empty is refused and stays
        // as it was stored; a figure typed in its place is saved.
        if (k.id != BillKind::Issue && k.id != BillKind::Return)
            return;
        auto *w = dynamic_cast<BillWindow *>(window.get());
        QVERIFY(w);
        if (transport)
            QCOMPARE(w->internalFreightEdit->text(), QString());
        const billfigures::Scope spoiled{
            {transport ? QStringLiteral("nbys") : QLatin1String(k.lines)}, 0, 0, 0};
        boxes.texts.clear();
        w->modifyClick();
        w->saveClick();
        QCOMPARE(boxes.texts,
                 QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Save)});
        QCOMPARE(billfigures::unreadableBills(db.rado(), spoiled), named);

        boxes.texts.clear();
        BillFrame &frame = w->bill();
        if (transport) {
            QTest::keyClicks(w->internalFreightEdit, QStringLiteral("45.5"));
        } else {
            frame.ADO_mx().first();
            frame.ADO_mx().edit();
            frame.ADO_mx().fieldByName(line)->setText(QStringLiteral("7"));
            frame.ADO_mx().post();
        }
        w->saveClick();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
        QVERIFY(!frame.DataChanged());
        QCOMPARE(billfigures::unreadableBills(db.rado(), spoiled), QStringList());
        const ResultSet stored = db.rado().query(
            transport ? QStringLiteral("select yf from nbys where dj_bh=:id and djlx=:lx")
                      : QStringLiteral("select %1 from %2 where dj_bh=:id")
                            .arg(line, QLatin1String(k.lines)),
            {{QStringLiteral("id"), savedbill::Saved},
             {QStringLiteral("lx"), QLatin1String(k.prefix)}});
        QCOMPARE(stored.rows.size(), 1);
        QCOMPARE(fieldvalue::toDecimal(stored.rows[0][0]).normalized().toString(),
                 transport ? QStringLiteral("45.5") : QStringLiteral("7"));
    }

    // 材料单据高级查找 lists the line's pieces empty: the search of the kind names that bill
    // alone among the kind's bills it lists.
    void searchNamesTheBill_data()
    {
        QStringList cases;
        for (const billsearch::Kind &k : billsearch::kinds())
            cases << QString::fromUtf8(k.typeItem);
        unreadablefigures::addRows("bill", cases);
    }

    void searchNamesTheBill()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, bill);
        const billsearch::Kind &searched = billsearch::kinds().at(bill);
        const BillKind &k = billkinds::of(searched.bill);
        DemoCompany &db = companies.of(backend);
        savedbill::insertBill(db.rado(), k);
        const auto removed = qScopeGuard([&] { savedbill::deleteBill(db.rado(), k); });
        const unreadablefigures::Kind &figure = unreadablefigures::kinds[kind];
        const bool held = unreadablefigures::write(
            *db.server, figure, QLatin1String(k.lines), QStringLiteral("sl"),
            QStringLiteral("dj_bh=%1").arg(savedbill::Saved));
        QCOMPARE(held, unreadablefigures::held(backend, figure));
        if (!held)
            return;

        ShownMessages boxes;
        TFormcldjgjcao w(*db.data, nullptr);
        w.ComboDjlx->setCurrentIndex(w.ComboDjlx->findData(searched.lx));
        w.Find();
        QCOMPARE(boxes.texts, QStringList{billfigures::unreadableMessage(
                                  {savedbill::number(k)}, billfigures::Stops::Show)});
        QVERIFY(w.Results.locate("djbh", {savedbill::number(k)}));
        QVERIFY(w.Results.fieldByName("sl")->isNull());
    }
};

QINTRA_TEST(TestUnreadableBills)
#include "tst_unreadablebills.moc"
