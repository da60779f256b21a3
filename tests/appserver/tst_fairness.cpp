#include "rawclient.h"
#include "testregistry.h"
#include "testserver.h"

#include <QDeadlineTimer>
#include <QTest>
#include <memory>
#include <vector>

namespace
{

const QString Other = QStringLiteral("other");

// The refusal of opening a connection with `options`; empty when it opened.
QString refusalOfOpening(const ConnectionOptions &options)
{
    RemoteConnection c;
    try {
        c.open(options);
    } catch (const RemoteError &e) {
        return e.message();
    }
    return {};
}

} // namespace

// What the server has for everyone (connections, the slots of clients logging in) is
// shared out: no company and no crowd of addresses locks the others out.
class TestFairness : public QObject
{
    Q_OBJECT

private slots:
    // A company holding its whole share of connections leaves the rest to the others.
    void aCompanyKeepsWithinItsShare()
    {
        constexpr int Connections = 8, Share = Connections / 2;
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_connections"), Connections}}));
        server.addCompany(Other);
        std::vector<std::unique_ptr<RemoteConnection>> held;
        for (int i = 0; i < Share; ++i) {
            held.push_back(std::make_unique<RemoteConnection>());
            held.back()->open(server.options(Other));
        }
        const QString refused = refusalOfOpening(server.options(Other));
        QVERIFY2(refused.contains(QStringLiteral("连接数已满")), qPrintable(refused));
        auto mine = server.connect();
        QVERIFY(mine->ping() >= 0);
        for (auto &c : held)
            QVERIFY(c->ping() >= 0);
        // A connection given back is the company's to take again.
        held.pop_back();
        QString again = QStringLiteral("not tried");
        for (QDeadlineTimer deadline(10000); !again.isEmpty() && !deadline.hasExpired();
             QTest::qWait(20))
            again = refusalOfOpening(server.options(Other));
        QVERIFY2(again.isEmpty(), qPrintable(again));
        QVERIFY(server.admin({QStringLiteral("show")})
                    .contains(QStringLiteral("max_connections_per_company = %1").arg(Share)));
    }
};

QINTRA_TEST(TestFairness)
#include "tst_fairness.moc"
