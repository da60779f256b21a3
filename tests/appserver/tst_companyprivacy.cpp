#include "testregistry.h"
#include "testserver.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>
#include <sys/stat.h>

namespace
{

// The permission bits of a file for its group and for everyone else.
int othersMode(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & (S_IRWXG | S_IRWXO));
}

// Who may do what with the company's database, as the database administrator sees it.
QString databaseAcl(const TestServer &server)
{
    const QString name = QStringLiteral("acl-reader");
    QString acl;
    {
        QSqlDatabase admin = server.pgAdminDatabase(name);
        QSqlQuery q(admin);
        if (q.exec(QStringLiteral("select coalesce(datacl::text, '') from pg_database "
                                  "where datname = current_database()")) &&
            q.next())
            acl = q.value(0).toString();
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
    return acl;
}

} // namespace

// A company's data stays its own on the machine and in the database server: other
// local users cannot read its files, and its role cannot open its database to others.
class TestCompanyPrivacy : public QObject
{
    Q_OBJECT

private slots:
    void companyFilesAreTheServersOnly()
    {
        TestServer::Setup setup;
        setup.ownServer = true;
        TestServer server(TestServer::Backend::Sqlite, setup);
        auto c = server.connect();
        c->exec(QStringLiteral("create table t(x integer)"));
        c->exec(QStringLiteral("insert into t values (1)"));
        const QVariantMap answer = c->pluginCall(
            QStringLiteral("Backup"), {{QStringLiteral("Database"), server.connectionName()},
                                       {QStringLiteral("FileName"), QStringLiteral("kept")}});
        const QString database = server.sqlitePath(server.connectionName());
        const QString backup =
            server.transferDir() + u'/' + answer.value(QStringLiteral("FileName")).toString();
        for (const QString &path : {database, database + QStringLiteral("-wal"), backup}) {
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            QCOMPARE(othersMode(path), 0);
        }
    }

    void grantsOnDatabasesAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("grant") << QStringLiteral("grant connect on database %1 to public");
        QTest::newRow("list and comments")
            << QStringLiteral("/* own */ GRANT create, connect, temporary ON -- x\n DATABASE "
                              "\"%1\" TO public");
        QTest::newRow("all privileges")
            << QStringLiteral("grant all privileges on database %1 to public with grant option");
        QTest::newRow("revoke") << QStringLiteral("revoke connect on database %1 from public");
    }
    void grantsOnDatabasesAreRefused()
    {
        QFETCH(QString, sql);
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured");
        TestServer server(TestServer::Backend::Postgres);
        auto c = server.connect();
        const QString database = server.pgDatabase(server.connectionName());
        try {
            c->exec(sql.arg(database));
            QFAIL("the grant went through");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("不允许")), qPrintable(e.message()));
        }
        // Everyone's rights would show as an entry without a role name: "=c/owner".
        const QString acl = databaseAcl(server);
        QVERIFY2(!acl.contains(QStringLiteral("{=")) && !acl.contains(QStringLiteral(",=")),
                 qPrintable(acl));
        // Grants on the company's own tables stay its own business.
        c->exec(QStringLiteral("create table shared_rows(x integer)"));
        c->exec(QStringLiteral("grant select on table shared_rows to public"));
        c->exec(QStringLiteral("drop table shared_rows"));
    }
};

QINTRA_TEST(TestCompanyPrivacy)
#include "tst_companyprivacy.moc"
