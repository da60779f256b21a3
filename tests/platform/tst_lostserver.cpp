#include "operatorerror.h"
#include "query.h"
#include "remoteconnection.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "testserver.h"
#include "transaction.h"

#include <QTest>
#include <QTimer>
#include <functional>

namespace
{

void makeTables(RemoteConnection &c)
{
    c.exec(QStringLiteral("create table ls_head (dj_bh integer primary key, djbh varchar(15))"));
    c.exec(QStringLiteral("create table ls_line (bh integer primary key, dj_bh int, sl int)"));
    for (int head = 1; head <= 3; ++head) {
        c.exec(
            QStringLiteral("insert into ls_head (dj_bh, djbh) values (:h, :n)"),
            {{QStringLiteral("h"), head}, {QStringLiteral("n"), QStringLiteral("FL%1").arg(head)}});
        for (int line = 0; line < head; ++line)
            c.exec(QStringLiteral("insert into ls_line (bh, dj_bh, sl) values (:b, :h, :s)"),
                   {{QStringLiteral("b"), head * 10 + line},
                    {QStringLiteral("h"), head},
                    {QStringLiteral("s"), line + 1}});
    }
}

int lineCount(RemoteConnection &c)
{
    return c.query(QStringLiteral("select count(*) from ls_line")).rows[0][0].toInt();
}

// The message of the RemoteError a step throws; empty when it throws none.
QString refusal(const std::function<void()> &step)
{
    try {
        step();
    } catch (const RemoteError &e) {
        return e.message();
    }
    return {};
}

// How the server goes away between two requests.
enum class Loss { Restart, IdleTimeout };

} // namespace

Q_DECLARE_METATYPE(Loss)

// The client against a server that goes away: restarted, closing an idle session,
// stopped; on every backend of the run.
class TestLostServer : public QObject
{
    Q_OBJECT

private:
    static void addLossRows()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<Loss>("loss");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b);
            QTest::newRow(qPrintable(name + " restart")) << b << Loss::Restart;
            QTest::newRow(qPrintable(name + " idle timeout")) << b << Loss::IdleTimeout;
        }
    }

    static TestServer::Setup setupFor(Loss loss)
    {
        TestServer::Setup setup;
        if (loss == Loss::IdleTimeout) {
            setup.settings.insert(QStringLiteral("idle_timeout_s"), 1);
            setup.settings.insert(QStringLiteral("transaction_idle_timeout_s"), 1);
        }
        return setup;
    }

    static void lose(TestServer &server, Loss loss)
    {
        if (loss == Loss::Restart) {
            server.restart();
            return;
        }
        // The server ends the session by itself, idle or in a transaction left open.
        const auto ended = [&] { return server.log().count(QStringLiteral(" too long")); };
        const qsizetype before = ended();
        QTRY_VERIFY_WITH_TIMEOUT(ended() > before, 30000);
    }

private slots:
    void nextRequestConnectsAgain_data() { addLossRows(); }
    void nextRequestConnectsAgain()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Loss, loss);
        TestServer server(backend, setupFor(loss));
        auto c = server.connect();
        makeTables(*c);
        lose(server, loss);
        // A statement as much as a query: nothing of it reached the old session.
        c->exec(QStringLiteral("insert into ls_line (bh, dj_bh, sl) values (99, 1, 9)"));
        QCOMPARE(lineCount(*c), 7);
        lose(server, loss);
        QCOMPARE(lineCount(*c), 7);
        QVERIFY(c->isOpen());
    }

    void transactionCutOffSavesNothing_data() { addLossRows(); }
    void transactionCutOffSavesNothing()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Loss, loss);
        TestServer server(backend, setupFor(loss));
        auto c = server.connect();
        makeTables(*c);
        const QString insert =
            QStringLiteral("insert into ls_line (bh, dj_bh, sl) values (:b, 1, 1)");
        QString message;
        {
            Transaction save(*c);
            c->exec(insert, {{QStringLiteral("b"), 100}});
            lose(server, loss);
            message = refusal([&] { c->exec(insert, {{QStringLiteral("b"), 101}}); });
            QVERIFY2(message.contains(QStringLiteral("没有保存")), qPrintable(message));
            // Nothing more of the transaction runs, on any connection.
            QCOMPARE(refusal([&] { c->exec(insert, {{QStringLiteral("b"), 102}}); }), message);
            QCOMPARE(refusal([&] { save.commit(); }), message);
        }
        QVERIFY(!c->inTransaction());
        QCOMPARE(lineCount(*c), 6);
    }

    // The session ended while the transaction stood silent, before anything of it failed: its
    // rollback finds the server gone, counts it done all the same, and the next request runs
    // on a new session instead of being told of the lost transaction for ever.
    void rollbackOfAnEndedSessionLetsTheNextRequestRun_data() { addLossRows(); }
    void rollbackOfAnEndedSessionLetsTheNextRequestRun()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Loss, loss);
        TestServer server(backend, setupFor(loss));
        auto c = server.connect();
        makeTables(*c);
        {
            Transaction save(*c);
            c->exec(QStringLiteral("insert into ls_line (bh, dj_bh, sl) values (100, 1, 1)"));
            lose(server, loss);
        }
        QVERIFY(!c->inTransaction());
        QCOMPARE(lineCount(*c), 6);
        Transaction again(*c);
        c->exec(QStringLiteral("insert into ls_line (bh, dj_bh, sl) values (101, 1, 1)"));
        again.commit();
        QCOMPARE(lineCount(*c), 7);
    }

    void operatorNeverReadsEnglish_data() { addBackendRows(); }
    void operatorNeverReadsEnglish()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        makeTables(*c);
        const QString duplicate = refusal(
            [&] { c->exec(QStringLiteral("insert into ls_head (dj_bh, djbh) values (1, 'x')")); });
        QVERIFY2(duplicate.contains(QStringLiteral("重复")), qPrintable(duplicate));
        server.stop();
        const QString gone = refusal([&] { lineCount(*c); });
        QVERIFY2(isChineseText(gone) && !gone.contains(QStringLiteral("refused")),
                 qPrintable(gone));
        server.restart();
        QCOMPARE(lineCount(*c), 6);
    }

    // The detail of a master that moves while the server is gone stays closed rather
    // than show another record's lines; the program goes on and says why.
    void masterScrollWithoutServer_data() { addBackendRows(); }
    void masterScrollWithoutServer()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        makeTables(*c);
        Query head(c.get()), lines(c.get());
        head.setSql(QStringLiteral("select dj_bh, djbh from ls_head order by dj_bh"));
        lines.setSql(QStringLiteral("select bh, sl from ls_line where dj_bh = :dj_bh"));
        lines.setMasterSource(&head);
        head.open();
        lines.open();
        QCOMPARE(lines.recordCount(), 1);

        ShownMessages shown;
        server.stop();
        head.next();
        QCOMPARE(head.fieldByName(QStringLiteral("dj_bh"))->asInteger(), 2);
        QVERIFY(!lines.active());
        QTRY_COMPARE(shown.texts.size(), 1);
        QVERIFY2(isChineseText(shown.texts[0]), qPrintable(shown.texts[0]));

        server.restart();
        head.next();
        QVERIFY(lines.active());
        QCOMPARE(lines.recordCount(), 3);
        QCOMPARE(shown.texts.size(), 1);
    }

    void errorUnderAnEventIsShown()
    {
        ShownMessages shown;
        QTimer::singleShot(0, [] { throw RemoteError(QStringLiteral("没有连接应用服务器")); });
        QTimer::singleShot(0, [] { throw std::runtime_error("bad things"); });
        QTRY_COMPARE(shown.texts.size(), 2);
        QCOMPARE(shown.texts[0], QStringLiteral("没有连接应用服务器"));
        QVERIFY2(isChineseText(shown.texts[1]) && !shown.texts[1].contains(u"bad"),
                 qPrintable(shown.texts[1]));
    }
};

QINTRA_TEST(TestLostServer)
#include "tst_lostserver.moc"
