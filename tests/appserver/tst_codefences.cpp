#include "testregistry.h"
#include "testserver.h"

#include <QTest>

// What a company's SQL may call on SQLite: nothing that hands out the library's
// pointers or takes code in, whatever the library was built with. The server
// refuses each call and goes on for everyone.
class TestCodeFences : public QObject
{
    Q_OBJECT

private slots:
    void pointersAndCodeAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("tokenizer's address") << QStringLiteral("select fts3_tokenizer('simple')");
        QTest::newRow("tokenizer at an address")
            << QStringLiteral("select fts3_tokenizer('p', X'4141414141414141')");
        QTest::newRow("full-text interface") << QStringLiteral("select fts5(null)");
        QTest::newRow("extension") << QStringLiteral("select load_extension('/tmp/none.so')");
        QTest::newRow("extension's entry")
            << QStringLiteral("select load_extension('/tmp/none.so', 'sqlite3_none_init')");
    }
    void pointersAndCodeAreRefused()
    {
        QFETCH(QString, sql);
        TestServer server(TestServer::Backend::Sqlite);
        auto c = server.connect();
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->query(sql));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->exec(sql));
        QVERIFY(server.isRunning());
        QCOMPARE(c->query(QStringLiteral("select 1 + 1")).rows.value(0).value(0).toInt(), 2);
    }

    // The address a tokenizer was to be registered at is never used: a table that
    // names it is refused, as is a view that calls the function, and the server lives.
    void noTokenizerCanBeRegistered()
    {
        TestServer server(TestServer::Backend::Sqlite);
        auto c = server.connect();
        QVERIFY_THROWS_EXCEPTION(
            RemoteError,
            c->query(QStringLiteral("select fts3_tokenizer('p', X'4141414141414141')")));
        QVERIFY_THROWS_EXCEPTION(
            RemoteError,
            c->exec(QStringLiteral("create virtual table ft using fts3(x, tokenize=p)")));
        QVERIFY_THROWS_EXCEPTION(RemoteError,
                                 c->exec(QStringLiteral("insert into ft (x) values ('a b c')")));
        c->exec(QStringLiteral("create view v as select fts3_tokenizer('simple') as t"));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->query(QStringLiteral("select t from v")));
        QVERIFY(server.isRunning());
        auto other = server.connect();
        QCOMPARE(other->query(QStringLiteral("select 1 + 1")).rows.value(0).value(0).toInt(), 2);
    }
};

QINTRA_TEST(TestCodeFences)
#include "tst_codefences.moc"
