/*
 * Tests login defences. An AddressLoginThrottle runs on a fake clock through table-driven
 * scenarios, and live TestServer instances check exact secret matching, refusal of forged or
 * replayed proofs, growing delays after failed logins, and that guesses at one connection name
 * don't delay another. Each throttle row is a list of Steps applied in order, and each step first
 * sets `now`, the value the throttle's clock lambda returns. Each server test starts its own
 * TestServer, some with delay settings, and times refusals with QElapsedTimer.
 */
#include "loginthrottle.h"
#include "rawclient.h"
#include "testregistry.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

namespace
{

// One step of a throttle scenario, at a time on the fake clock.
struct Step {
    // The fake clock's value in milliseconds, set before the step's action runs.
    qint64 at;
    enum { Reserve, Fail, Succeed } action;
    const char *address;
    qint64 expected; // Reserve: the wait (-1: refused unchecked); Fail: the answer's delay
};

} // namespace

// Lets QTest::addColumn and QFETCH carry a QList<Step> through the data rows.
Q_DECLARE_METATYPE(QList<Step>)

// Only the company's secret opens a connection, and guessing it is slow.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void theThrottleSpacesOutFailures_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        const char *a = "10.0.0.1";
        const char *b = "10.0.0.2";
        QTest::newRow("first try waits for nothing") << QList<Step>{{0, Step::Reserve, a, 0}};
        // The rows follow from the settings {100, 1000, 60000}: each failure doubles the delay
        // from 100 to 200, 400 and 800, and from then on it is capped at 1000.
        QTest::newRow("failures double the delay up to the ceiling") << QList<Step>{
            {0, Step::Fail, a, 100},      {0, Step::Reserve, a, 100}, {100, Step::Fail, a, 200},
            {100, Step::Reserve, a, 200}, {300, Step::Fail, a, 400},  {300, Step::Fail, a, 800},
            {300, Step::Fail, a, 1000},   {300, Step::Fail, a, 1000}};
        // Turns queue behind one another: after one failure at 0 they fall at 100, 200 and 300, so
        // a try at 50 gets the turn at 400 and waits 350.
        QTest::newRow("parallel tries queue behind each other")
            << QList<Step>{{0, Step::Fail, a, 100},
                           {0, Step::Reserve, a, 100},
                           {0, Step::Reserve, a, 200},
                           {0, Step::Reserve, a, 300},
                           {50, Step::Reserve, a, 350}};
        // Three failures leave a 400 delay and turns at 400 and 800; the next turn, at 1200, would
        // wait past the 1000 ceiling, so it is refused.
        QTest::newRow("a full queue is refused unchecked") << QList<Step>{
            {0, Step::Fail, a, 100},    {0, Step::Fail, a, 200},    {0, Step::Fail, a, 400},
            {0, Step::Reserve, a, 400}, {0, Step::Reserve, a, 800}, {0, Step::Reserve, a, -1}};
        QTest::newRow("addresses are counted apart") << QList<Step>{
            {0, Step::Fail, a, 100}, {0, Step::Reserve, b, 0}, {0, Step::Reserve, a, 100}};
        QTest::newRow("a success clears the address") << QList<Step>{{0, Step::Fail, a, 100},
                                                                     {0, Step::Fail, a, 200},
                                                                     {200, Step::Succeed, a, 0},
                                                                     {200, Step::Reserve, a, 0},
                                                                     {200, Step::Fail, a, 100}};
        // 60001 is just past the 60000 quiet spell, so the count starts over and the next failure
        // is again delayed only 100.
        QTest::newRow("failures are forgotten after a quiet spell")
            << QList<Step>{{0, Step::Fail, a, 100},
                           {0, Step::Fail, a, 200},
                           {60001, Step::Reserve, a, 0},
                           {60001, Step::Fail, a, 100}};
        // The first two addresses share the groups 2001:db8:0:0 and count as one. The third has 1
        // in its fourth group, so it is counted apart and waits for nothing.
        QTest::newRow("an IPv6 network counts as one address")
            << QList<Step>{{0, Step::Fail, "2001:db8::1", 100},
                           {0, Step::Reserve, "2001:db8::ffff:2", 100},
                           {0, Step::Reserve, "2001:db8:0:1::1", 0}};
    }
    void theThrottleSpacesOutFailures()
    {
        QFETCH(QList<Step>, steps);
        qint64 now = 0;
        // The lambda captures `now` by reference, so setting `now` in the loop moves the
        // throttle's clock.
        AddressLoginThrottle throttle({100, 1000, 60000}, [&now] { return now; });
        for (int i = 0; i < steps.size(); ++i) {
            const Step &s = steps[i];
            now = s.at;
            const QString address = QLatin1String(s.address);
            switch (s.action) {
            case Step::Reserve: {
                const AddressLoginThrottle::Turn turn = throttle.reserve(address);
                // A negative `expected` means refused, so admission must match expected >= 0, and
                // the wait is compared only when admitted.
                QCOMPARE(turn.admitted, s.expected >= 0);
                if (turn.admitted)
                    QVERIFY2(
                        turn.waitMs == s.expected,
                        qPrintable(QStringLiteral("step %1 waits %2").arg(i).arg(turn.waitMs)));
                break;
            }
            case Step::Fail:
                // recordFailure answers with the delay given to that failure, which is checked
                // against the doubling in each row.
                QVERIFY2(throttle.recordFailure(address) == s.expected,
                         qPrintable(QStringLiteral("step %1").arg(i)));
                break;
            case Step::Succeed:
                throttle.recordSuccess(address);
                break;
            }
        }
    }

    void onlyTheRightSecretOpensAConnection_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("accepted");
        // The wrong secrets differ only by case, a trailing blank, or one character too few or too
        // many, so only an exact match on the whole string may pass.
        QTest::newRow("right") << "test-secret" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("other case") << "TEST-SECRET" << false;
        QTest::newRow("trailing blank") << "test-secret " << false;
        QTest::newRow("prefix") << "test-secre" << false;
        QTest::newRow("longer") << "test-secretx" << false;
    }
    void onlyTheRightSecretOpensAConnection()
    {
        QFETCH(QString, secret);
        QFETCH(bool, accepted);
        TestServer server;
        ConnectionOptions o = server.options();
        o.secret = secret;
        RemoteConnection c;
        try {
            c.open(o);
            QVERIFY2(accepted, "a wrong secret was accepted");
            QVERIFY(c.ping() >= 0);
        } catch (const RemoteError &e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            // The refusal message is compared exactly, so any change to its wording breaks every
            // wrong-secret row.
            QCOMPARE(e.message(), QStringLiteral("连接名或连接密码不正确"));
        }
    }

    void forgedAndReplayedProofsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("proof"); // empty: replay the proof of another login
        QTest::newRow("replayed") << QByteArray();
        QTest::newRow("zeros") << QByteArray(32, 0);
        QTest::newRow("too short") << QByteArray(31, 'p');
        QTest::newRow("too long") << QByteArray(33, 'p');
        QTest::newRow("one byte") << QByteArray(1, 'p');
    }
    void forgedAndReplayedProofsAreRefused()
    {
        QFETCH(QByteArray, proof);
        TestServer server;
        // The empty row logs in honestly and keeps its proof; sending that proof after a fresh
        // hello checks that a proof made for another login's challenge is refused.
        if (proof.isEmpty()) {
            RawClient honest(server.port());
            QVERIFY(honest.logIn(server.connectionName(), server.secret()));
            proof = honest.lastProof();
        }
        RawClient forger(server.port());
        QVERIFY(forger.hello(server.connectionName()));
        QCborMap body;
        body.insert(QStringLiteral("proof"), proof);
        const std::optional<QCborMap> answer = forger.request(QStringLiteral("login"), body);
        QVERIFY(answer);
        QCOMPARE(answer->value(QStringLiteral("ok")).toBool(), false);
        QVERIFY(!answer->contains(QStringLiteral("sig")));
        // After the refusal, the server must also close the connection.
        QVERIFY(forger.waitUntilClosed());
    }

    void failedLoginsAreSlowedDown()
    {
        constexpr qint64 Base = 200;
        // With base 200 and ceiling 800, consecutive failures must take at least 200, 400, 800 and
        // then 800.
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("failed_login_delay_ms"), Base},
                                        {QStringLiteral("failed_login_max_delay_ms"), 4 * Base}}));
        ConnectionOptions wrong = server.options();
        wrong.secret = QStringLiteral("guess");
        // Milliseconds until the refusal; -1, below every bound, when let in.
        auto failedTry = [&]() -> qint64 {
            QElapsedTimer t;
            t.start();
            RemoteConnection c;
            try {
                c.open(wrong);
            } catch (const RemoteError &) {
                return t.elapsed();
            }
            // -1 is below every bound, so a wrong secret being let in fails the check.
            return -1;
        };
        // One after the other: each refusal comes later than the one before.
        for (qint64 least : {Base, 2 * Base, 4 * Base, 4 * Base})
            QVERIFY(failedTry() >= least);

        // In parallel: the proofs are checked one after the other all the same,
        // and one that would wait past the ceiling is refused unchecked.
        QElapsedTimer t;
        t.start();
        QList<QThread *> threads;
        QAtomicInt refused;
        // The count now sits at the ceiling. Because the proofs are checked one after the other,
        // two tries wait 800 each (at least 1600 in all), the third would wait past the ceiling,
        // and all three are refused.
        for (int i = 0; i < 3; ++i) {
            threads << QThread::create([&] {
                RemoteConnection c;
                try {
                    c.open(wrong);
                } catch (const RemoteError &) {
                    refused.ref();
                }
            });
            threads.last()->start();
        }
        for (QThread *thread : threads) {
            // The bounded wait makes a hung login fail the test rather than block it.
            QVERIFY(thread->wait(60000));
            delete thread;
        }
        QCOMPARE(refused.loadRelaxed(), 3);
        QVERIFY(t.elapsed() >= 2 * 4 * Base);

        // The right secret still gets in and clears the count.
        QVERIFY(server.connect()->ping() >= 0);
        // The successful login cleared the count, so the next failure is back at the base delay.
        QVERIFY(failedTry() >= Base);
    }

    // Guesses at one connection name do not hold up the logins of another from
    // the same address, as an office's clients share theirs.
    void guessesAtOneNameDoNotHoldUpAnother()
    {
        // A 60-second delay keeps the guess waiting for its refusal throughout the test.
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("failed_login_delay_ms"), 60000},
                                        {QStringLiteral("failed_login_max_delay_ms"), 60000}}));
        ConnectionOptions guess = server.options();
        guess.connectionName = QStringLiteral("nosuch");
        std::unique_ptr<QThread> guessing(QThread::create([guess] {
            RemoteConnection c;
            try {
                c.open(guess);
            } catch (const RemoteError &) {
            }
        }));
        guessing->start();
        // Once "refused login" appears in the log, the guess is waiting out its delay.
        QTRY_VERIFY_WITH_TIMEOUT(server.log().contains(QStringLiteral("refused login")), 60000);
        // The right login is in while the guess still waits for its refusal.
        auto right = server.connect();
        QVERIFY(right->ping() >= 0);
        // The guess is still unfinished, so the right login was not queued behind it.
        QVERIFY(!guessing->isFinished());
        // Stopping the server ends the guess's wait, so its thread can finish within 30 seconds.
        server.stop();
        QVERIFY(guessing->wait(30000));
    }
};

QINTRA_TEST(TestLogin)
#include "tst_login.moc"
