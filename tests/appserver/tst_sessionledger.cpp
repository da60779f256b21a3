#include "sessionledger.h"
#include "testregistry.h"

#include <QTest>

namespace
{

bool never()
{
    return false;
}

TransactionFate fateOf(int n)
{
    return n % 2 ? TransactionFate::Committed : TransactionFate::RolledBack;
}

} // namespace

// What the server keeps of the sessions over, for clients that reconnect to ask about
// the one they lost: bounded however many logins came, and each company's apart.
class TestSessionLedger : public QObject
{
    Q_OBJECT

private slots:
    void aCompanysLatestSessionsAreKeptAndTheOldestForgotten()
    {
        SessionLedger ledger;
        const QByteArray other = ledger.enter(QStringLiteral("b"), [] {});
        ledger.left(other, TransactionFate::Committed);
        constexpr int Logins = 3 * int(SessionLedger::KeptPerCompany);
        QList<QByteArray> tokens;
        for (int i = 0; i < Logins; ++i) {
            tokens << ledger.enter(QStringLiteral("a"), [] {});
            ledger.left(tokens.last(), fateOf(i));
        }
        const int oldestKept = Logins - int(SessionLedger::KeptPerCompany);
        QCOMPARE(ledger.settle(QStringLiteral("a"), tokens.last(), 0, never), fateOf(Logins - 1));
        QCOMPARE(ledger.settle(QStringLiteral("a"), tokens[oldestKept], 0, never),
                 fateOf(oldestKept));
        QCOMPARE(ledger.settle(QStringLiteral("a"), tokens[oldestKept - 1], 0, never),
                 TransactionFate::Unknown);
        QCOMPARE(ledger.settle(QStringLiteral("a"), tokens.first(), 0, never),
                 TransactionFate::Unknown);
        // Another company's session is neither pushed out nor told to the first company.
        QCOMPARE(ledger.settle(QStringLiteral("b"), other, 0, never), TransactionFate::Committed);
        QCOMPARE(ledger.settle(QStringLiteral("a"), other, 0, never), TransactionFate::Unknown);
    }

    // A session still running is kept however many others end, and asked to end when its
    // client, reconnected, asks about it.
    void aRunningSessionIsNeverForgotten()
    {
        SessionLedger ledger;
        bool asked = false;
        const QByteArray running = ledger.enter(QStringLiteral("a"), [&asked] { asked = true; });
        for (int i = 0; i < 2 * int(SessionLedger::KeptPerCompany); ++i)
            ledger.left(ledger.enter(QStringLiteral("a"), [] {}), TransactionFate::Committed);
        // Known still, and not over when the wait ends: a session forgotten would be Unknown.
        QCOMPARE(ledger.settle(QStringLiteral("a"), running, 0, never), TransactionFate::Running);
        QVERIFY(asked);
    }
};

QINTRA_TEST(TestSessionLedger)
#include "tst_sessionledger.moc"
