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

    void windowNamesTheBill_data()
    {
        QStringList kinds;
        for (const BillKind &k : billkinds::all())
            kinds << QString::fromUtf8(k.caption);
        unreadablefigures::addRows("bill", kinds);
    }

    void windowNamesTheBill()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, bill);
        const BillKind &k = billkinds::all().at(bill);
        DemoCompany &db = companies.of(backend);
        savedbill::insertBill(db.rado(), k);
        const auto removed = qScopeGuard([&] { savedbill::deleteBill(db.rado(), k); });
        const unreadablefigures::Kind &figure = unreadablefigures::kinds[kind];
        const bool held = unreadablefigures::write(
            *db.server, figure, QLatin1String(k.lines),
            k.id == BillKind::StockCount ? QStringLiteral("sy_sl") : QStringLiteral("sl"),
            QStringLiteral("dj_bh=%1").arg(savedbill::Saved));
        QCOMPARE(held, unreadablefigures::held(backend, figure));
        if (!held)
            return;

        std::unique_ptr<QWidget> window = openWindow(QLatin1String(k.windowClass), *db.data);
        auto *shower = dynamic_cast<DocumentShower *>(window.get());
        QVERIFY(shower);
        ShownMessages boxes;
        shower->showDocument(savedbill::Saved);
        const QString number = QStringLiteral("%1000009901").arg(QLatin1String(k.prefix));
        QCOMPARE(boxes.texts,
                 QStringList{billfigures::unreadableMessage({number}, billfigures::Stops::Show)});
    }
};

QINTRA_TEST(TestUnreadableBills)
#include "tst_unreadablebills.moc"
