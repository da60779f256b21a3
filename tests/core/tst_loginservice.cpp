/*
 * Runs LoginService against a live test database on every backend the fixture offers. It covers
 * administrator and operator logins, the rehash of legacy stored passwords, a rehash racing a
 * concurrent password change, the operator list and the response probe. Each test opens a
 * ConnectedData and seeds rows through its rado() connection. It then builds a Login that joins a
 * zero-delay throttle to the service. Finally it checks the service's answers, the pass columns of
 * password and gs_tz, and the data module's LoginState. Data slots that need only the backend
 * column reuse addBackendRows.
 */
#include "lockwatch.h"
#include "loginservice.h"
#include "serverfixture.h"
#include "testregistry.h"
#include "textfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

namespace
{

// Inserts an operator row and returns the id the database gave it. pass is a QVariant so a test
// can store a hash, a legacy form or a null. With the defaults, ckBh -1 and empty rsbh and rsxm
// leave the operator without a warehouse or staff fields.
int addOperator(RemoteConnection &c, const QString &name, const QVariant &pass, int ckBh = -1,
                const QString &rsbh = {}, const QString &rsxm = {})
{
    return c
        .exec("insert into password(name,pass,ck_bh,rsbh,rsxm) "
              "values(:name,:pass,:ck,:rsbh,:rsxm)",
              {{"name", name}, {"pass", pass}, {"ck", ckBh}, {"rsbh", rsbh}, {"rsxm", rsxm}})
        .newId.toInt();
}

// A login service as the dialog makes one, without failure delays.
struct Login {
    // Declared before service so it is built first, since members are built in declaration order
    // and the service is given it in the constructor. The service counts failures in it, which the
    // tests read back through failures(). A zero base and cap mean no test ever waits after a
    // failure.
    LoginDialogThrottle throttle{0, 0};
    LoginService service;
    explicit Login(Tdata &data, const LoginSettings &settings = LoginSettings())
        : service(data, settings, throttle)
    {
    }
};

} // namespace

class TestLoginService : public QObject
{
    Q_OBJECT

private slots:
    void administratorFirstPasswordOnlyAsksNewOne_data() { addBackendRows(); }
    void administratorFirstPasswordOnlyAsksNewOne();
    void administratorPasswordIsASetting_data() { addBackendRows(); }
    void administratorPasswordIsASetting();
    void operatorFillsLoginState_data() { addBackendRows(); }
    void operatorFillsLoginState();
    void legacyPasswordIsRehashed_data() { addBackendRows(); }
    void legacyPasswordIsRehashed();
    void rehashKeepsPasswordSetMeanwhile_data();
    void rehashKeepsPasswordSetMeanwhile();
    void operatorListAndResponseTime_data() { addBackendRows(); }
    void operatorListAndResponseTime();
};

void TestLoginService::administratorFirstPasswordOnlyAsksNewOne()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, false);
    Login login(*db.data);
    using Result = LoginService::AdministratorLogin;
    // The company row starts with a null password, so only the default administrator password can
    // open it.
    QVERIFY(db.scalar("select pass from gs_tz").isNull());

    // A wrong password counts as one failure. A right one then resets the count to zero.
    QCOMPARE(login.service.checkAdministrator("wrong"), Result::Wrong);
    QCOMPARE(login.throttle.failures(), 1);
    // The first password proves who is there, but logs nobody in and stores nothing.
    QCOMPARE(login.service.checkAdministrator("wub"), Result::NewPasswordRequired);
    QCOMPARE(login.throttle.failures(), 0);
    QVERIFY(db.scalar("select pass from gs_tz").isNull());
    QCOMPARE(db.data->loginState().CurUserName, QString());

    // Once a hash is stored, the default stops working. Only the stored password logs in, and it
    // fills LoginState with the administrator's fixed entry: id 0 and warehouse -1.
    db.rado().exec("update gs_tz set pass=:p", {{"p", PasswordHash::make("Neu#2012")}});
    QCOMPARE(login.service.checkAdministrator("wub"), Result::Wrong);
    QCOMPARE(login.service.checkAdministrator("Neu#2012"), Result::LoggedIn);
    const LoginState &s = db.data->loginState();
    QCOMPARE(s.CurUserName, QStringLiteral("系统管理员"));
    QCOMPARE(s.CurUserId, 0);
    QCOMPARE(s.CurUserCkBh, -1);
    // Case matters: the stored password with a lower-case first letter is refused.
    QVERIFY(!login.service.loginAdministrator("neu#2012"));
}

void TestLoginService::administratorPasswordIsASetting()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, false);
    QTemporaryDir folder;
    textfiles::write(QDir(folder.path()).filePath("print.ini"),
                     "[Security]\r\nAdminPassword=Site#2012\r\n");
    // AdminPassword in print.ini replaces the built-in first password. After that the built-in
    // default is refused.
    Login login(*db.data, LoginSettings::read(folder.path()));
    using Result = LoginService::AdministratorLogin;
    QCOMPARE(login.service.checkAdministrator("wub"), Result::Wrong);
    QCOMPARE(login.service.checkAdministrator("Site#2012"), Result::NewPasswordRequired);
}

void TestLoginService::operatorFillsLoginState()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, true);
    const int bound =
        addOperator(db.rado(), "刘芳 ", PasswordHash::make("kc2024"), 2, "RS04535261388", "刘芳");
    const int free = addOperator(db.rado(), "张伟", PasswordHash::make("zw"));
    Login login(*db.data);
    LoginState &s = db.data->loginState();

    // The state is first set to the administrator with a leftover warehouse name. This shows
    // exactly what a failed operator login changes.
    s.setAdministrator();
    s.CurUserCkName = "earlier";
    QVERIFY(!login.service.loginOperator(bound, "kc2025"));
    // A failed attempt changes only the bound warehouse, to "all".
    QCOMPARE(s.CurUserName, QStringLiteral("系统管理员"));
    QCOMPARE(s.CurUserCkBh, -1);
    QCOMPARE(s.CurUserCkName, QStringLiteral("earlier"));

    QVERIFY(login.service.loginOperator(bound, "kc2024"));
    QCOMPARE(s.CurUserName, QStringLiteral("刘芳"));
    QCOMPARE(s.CurUserId, bound);
    QCOMPARE(s.CurUserCkBh, 2);
    // The warehouse name for warehouse 2 comes from the database, not from the operator row.
    QCOMPARE(s.CurUserCkName, QStringLiteral("浦口分仓"));
    QCOMPARE(s.CurUserRsbh, QStringLiteral("RS04535261388"));
    QCOMPARE(s.CurUserRsxm, QStringLiteral("刘芳"));

    // An unbound operator logging in after a bound one clears the warehouse and staff fields
    // instead of keeping the previous values.
    QVERIFY(login.service.loginOperator(free, "zw"));
    QCOMPARE(s.CurUserId, free);
    QCOMPARE(s.CurUserCkBh, -1);
    QCOMPARE(s.CurUserCkName, QString());
    QCOMPARE(s.CurUserRsbh, QString());

    // One operator's password does not open another's account.
    QVERIFY(!login.service.loginOperator(free, "kc2024"));
    // An id with no operator row is refused.
    QVERIFY(!login.service.loginOperator(9999, "zw"));
}

void TestLoginService::legacyPasswordIsRehashed()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, false);
    // The stored forms are written with the default key, the same key the service uses when it is
    // built without settings.
    const LegacyPasswordCipher legacy;
    const int op = addOperator(db.rado(), "王磊", legacy.encipher("abc123"));
    db.rado().exec("update gs_tz set pass=:p", {{"p", legacy.encipher("密码8")}});
    Login login(*db.data);

    // A wrong password must leave the legacy form in place. Only a verified login rewrites it.
    QVERIFY(!login.service.loginOperator(op, "abc12"));
    QCOMPARE(db.scalar("select pass from password where bh=:b", {{"b", op}}).toString(),
             QStringLiteral("OBku+k3O"));
    // The right password rewrites the row as an argon2id hash of the same password, and later
    // logins verify against that hash.
    QVERIFY(login.service.loginOperator(op, "abc123"));
    const QString opHash =
        db.scalar("select pass from password where bh=:b", {{"b", op}}).toString();
    QVERIFY(PasswordHash::verify(opHash, "abc123"));
    QVERIFY(login.service.loginOperator(op, "abc123"));
    // The old stored text, typed as a password, opens nothing.
    QVERIFY(!login.service.loginOperator(op, "OBku+k3O"));

    QVERIFY(!login.service.loginAdministrator("wub")); // a stored password outranks the default
    // The legacy administrator password in gs_tz is rehashed the same way on its first right
    // login.
    QVERIFY(login.service.loginAdministrator("密码8"));
    QVERIFY(PasswordHash::verify(db.scalar("select pass from gs_tz").toString(), "密码8"));
    QVERIFY(login.service.loginAdministrator("密码8"));
}

void TestLoginService::rehashKeepsPasswordSetMeanwhile_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<bool>("administrator");
    // Each backend runs twice, once for an operator's row and once for the administrator's row in
    // gs_tz.
    for (TestServer::Backend backend : TestServer::backends())
        for (const bool administrator : {false, true})
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)),
                          administrator ? "administrator" : "operator")
                << backend << administrator;
}

// A login finds the operator's (or the administrator's) password in the old form and verifies
// it, while an administrator sets a new one: the new password's commit comes between the
// login's read and its rehash (a third connection holds the row with the new password until
// the rehash waits for it). The new password stays, the old one no longer opens, and the login
// that verified the old one a moment before goes on.
void TestLoginService::rehashKeepsPasswordSetMeanwhile()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(bool, administrator);
    ConnectedData db(backend, false);
    const LegacyPasswordCipher legacy;
    const int op = addOperator(db.rado(), "王磊", legacy.encipher("old#1"));
    // The row of the password: the company's, or the operator's.
    const QString row = administrator ? QStringLiteral("gs_tz") : QStringLiteral("password");
    // The administrator's password is read and written with no where clause and no key parameter.
    // The operator's row is picked by its id.
    const QString where = administrator ? QString() : QStringLiteral(" where bh=:b");
    const SqlParams key = administrator ? SqlParams{} : SqlParams{{"b", op}};
    const auto stored = [&] {
        return db.scalar(QStringLiteral("select pass from ") + row + where, key).toString();
    };
    if (administrator)
        db.rado().exec("update gs_tz set pass=:p", {{"p", legacy.encipher("old#1")}});

    // The watch is created before the setter takes its lock. Its waiting(1) is read while the row
    // is still held, so it reports the rehash blocked on that row.
    const LockWatch watch(*db.server);
    const auto setter = db.server->connect();
    // The setter opens a transaction and updates the row without committing. It therefore holds
    // the row while the login runs.
    setter->begin();
    SqlParams set = key;
    set.insert("p", PasswordHash::make("new#2"));
    setter->exec(QStringLiteral("update ") + row + QStringLiteral(" set pass=:p") + where, set);
    bool loggedIn = false;
    // The login runs on its own thread with its own Tdata and connection. Its rehash is then a
    // separate session that can block on the setter's row while this thread goes on to commit.
    std::thread login([&] {
        Tdata data;
        data.RADO().open(db.server->options());
        Login l(data);
        loggedIn = administrator ? l.service.loginAdministrator("old#1")
                                 : l.service.loginOperator(op, "old#1");
    });
    // The commit must come after waiting(). Committing first would let the rehash run without
    // contention, and the race would not be tested. join() makes loggedIn safe to read afterwards.
    const bool rehashWaits = watch.waiting(1);
    setter->commit();
    login.join();
    QVERIFY(rehashWaits);
    QVERIFY(loggedIn);
    // The stored hash must be the setter's new password, not the rehash of the old one. The
    // message prints the stored text if it is not.
    QVERIFY2(PasswordHash::verify(stored(), "new#2"), qPrintable(stored()));
    // A fresh Login on the main connection checks the outcome after the race.
    Login again(*db.data);
    QCOMPARE(administrator ? again.service.loginAdministrator("old#1")
                           : again.service.loginOperator(op, "old#1"),
             false);
    QVERIFY(administrator ? again.service.loginAdministrator("new#2")
                          : again.service.loginOperator(op, "new#2"));
}

void TestLoginService::operatorListAndResponseTime()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, false);
    const int a = addOperator(db.rado(), "甲", PasswordHash::make("1"));
    // The second operator is stored with a null password.
    const int b = addOperator(db.rado(), "乙", QVariant());
    Login login(*db.data);
    // Both operators are listed in the order the test inserted them, each with its id and name.
    const QList<LoginOperator> ops = login.service.operators();
    QCOMPARE(ops.size(), 2);
    QCOMPARE(ops.at(0).bh, a);
    QCOMPARE(ops.at(0).name, QStringLiteral("甲"));
    QCOMPARE(ops.at(1).bh, b);
    // An operator without any stored password cannot log in.
    QVERIFY(!login.service.loginOperator(b, ""));
    QVERIFY(!login.service.loginOperator(b, "wub"));

    // While the server answers, the response time is non-negative. Once the server is stopped it
    // is -1.
    QVERIFY(login.service.responseTime() >= 0);
    db.server->stop();
    QCOMPARE(login.service.responseTime(), -1);
}

QINTRA_TEST(TestLoginService)
#include "tst_loginservice.moc"
