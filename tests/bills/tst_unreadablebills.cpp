#include "billfigures.h"
#include "billregistration.h"
#include "documentopener.h"
#include "menuwindows.h"
#include "savedbill.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "unreadablefigures.h"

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
// it, for every kind of bill the menu opens.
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
        QCOMPARE(boxes.texts, QStringList{billfigures::unreadableMessage(
                                  {savedbill::number(k)}, billfigures::Stops::Show)});
    }
};

QINTRA_TEST(TestUnreadableBills)
#include "tst_unreadablebills.moc"
