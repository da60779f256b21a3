#include "rawclient.h"
#include "sqlitebackend.h"
#include "testregistry.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace
{

// The warnings written while it lives: what the program's log receives.
class WarningsKept
{
public:
    WarningsKept()
    {
        kept().clear();
        m_previous = qInstallMessageHandler(keep);
    }
    ~WarningsKept() { qInstallMessageHandler(m_previous); }
    WarningsKept(const WarningsKept &) = delete;
    WarningsKept &operator=(const WarningsKept &) = delete;
    QString text() const { return kept().join(u'\n'); }

private:
    static QStringList &kept()
    {
        static QStringList lines;
        return lines;
    }
    static void keep(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            kept() << message;
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// A statement the database refuses is told to the operator in the system's words on both
// backends, never in the database's English; the database's own text goes to the log.
class TestDatabaseTexts : public QObject
{
    Q_OBJECT

private slots:
    void refusalsAreToldInChinese_data() { addBackendRows(); }
    void refusalsAreToldInChinese()
    {
        QFETCH(TestServer::Backend, backend);
        struct Case {
            const char *name;
            QStringList statements; // the last one is refused
            const char *logged;     // in the database's text, on both backends
        };
        const Case cases[] = {
            {"a key taken twice",
             {QStringLiteral("create table kept (k integer primary key)"),
              QStringLiteral("insert into kept (k) values (1)"),
              QStringLiteral("insert into kept (k) values (1)")},
             "kept"},
            {"a required value left out",
             {QStringLiteral("insert into nbys (djbh, yf, cph) values ('X1', 0, 'A1')")},
             "rq"},
            {"a misspelt statement", {QStringLiteral("selec 1")}, "selec"},
            {"a table that is not there",
             {QStringLiteral("select * from no_such_table")},
             "no_such_table"},
            {"a column that is not there",
             {QStringLiteral("select no_such_column from jf")},
             "no_such_column"},
            {"a number beyond its column, computed",
             {QStringLiteral("update gs_tz set clyf = 1e18")},
             "overflow"},
        };
        TestServer server(backend);
        auto c = server.connect();
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QStringList wrong; // every case that went otherwise, to see them all at once
        for (const Case &k : cases) {
            const WarningsKept log;
            QString told;
            try {
                for (const QString &sql : k.statements)
                    c->exec(sql);
            } catch (const RemoteError &e) {
                told = e.message();
            }
            if (!isChineseText(told) || told.contains(latin) ||
                !log.text().contains(QLatin1String(k.logged)))
                wrong << QStringLiteral("%1: told \"%2\", logged \"%3\"")
                             .arg(QLatin1String(k.name), told, log.text());
        }
        for (const QString &line : std::as_const(wrong))
            qWarning("%s", qPrintable(line));
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 of %2 cases went otherwise")
                                                 .arg(wrong.size())
                                                 .arg(std::size(cases))));
    }

    // The server itself answers in the system's words, with the database's own text as the
    // detail: a client reads the message as it comes, and a refusal that ends a transaction
    // adds its rollback to a Chinese message, never to the database's English.
    void theServerAnswersInChineseWithTheDatabaseTextAsDetail_data() { addBackendRows(); }
    void theServerAnswersInChineseWithTheDatabaseTextAsDetail()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        RawClient client(server.port());
        QVERIFY(client.logIn(server.connectionName(), server.secret()));
        const auto exec = [&](const QString &sql) {
            return client.request(QStringLiteral("exec"), statementBody(sql));
        };
        QVERIFY(exec(QStringLiteral("create table kept (k integer primary key)"))
                    ->value(QStringLiteral("ok"))
                    .toBool());
        QVERIFY(exec(QStringLiteral("insert into kept (k) values (1)"))
                    ->value(QStringLiteral("ok"))
                    .toBool());
        const std::optional<QCborMap> answer =
            exec(QStringLiteral("insert into kept (k) values (1)"));
        QVERIFY(answer);
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        const QString error = answer->value(QStringLiteral("error")).toString();
        QVERIFY2(isChineseText(error) && !error.contains(latin), qPrintable(error));
        const QString detail = answer->value(QStringLiteral("detail")).toString();
        QVERIFY2(detail.contains(QLatin1String("kept"), Qt::CaseInsensitive) ||
                     detail.contains(QLatin1String("unique"), Qt::CaseInsensitive),
                 qPrintable(detail));
    }

    // A company file the server cannot open is told without the library's words or the
    // file's place on the server, both of which the detail keeps for the log.
    void anUnopenableFileIsToldInChinese_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("no database") << QStringLiteral("text");
    }
    void anUnopenableFileIsToldInChinese()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("company.db"));
        if (what == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("company.db")));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("no database here\n").repeated(200));
        }
        try {
            sqlite3_close(openSqliteFile(path, 100));
            QFAIL("opened");
        } catch (const RemoteError &e) {
            const QString lead = QStringLiteral("无法打开数据库company.db：");
            QVERIFY2(e.message().startsWith(lead) &&
                         !e.message()
                              .sliced(lead.size())
                              .contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                     qPrintable(e.message()));
            QVERIFY2(e.detail().startsWith(path + u':'), qPrintable(e.detail()));
        }
    }
};

QINTRA_TEST(TestDatabaseTexts)
#include "tst_databasetexts.moc"
