#include "loginservice.h"

#include "datamodule.h"
#include "remoteconnection.h"
#include "statementsave.h"

namespace
{

// Where the rehash's failure goes: the log, as the operator is logged in all the same.
class LoggedVoice : public OperatorVoice
{
protected:
    void say(const QString &text, Tone) override
    {
        qWarning("the password's new form is not stored: %s", qPrintable(text));
    }
    bool pose(const QString &, Tone) override { return false; }
};

QString text(const ResultSet &rows, int row, const QString &column)
{
    return rows.value(row, column).toString();
}

} // namespace

LoginService::LoginService(DataModule &data, const LoginSettings &settings,
                           LoginDialogThrottle &throttle)
    : m_data(data), m_settings(settings), m_legacy(settings.passwordKey), m_throttle(throttle)
{
}

QList<LoginOperator> LoginService::operators()
{
    // Only the columns the list shows: a password never leaves the database for a list.
    const ResultSet rows =
        m_data.RADO().query(QStringLiteral("select bh,name from password order by bh"));
    QList<LoginOperator> list;
    for (int i = 0; i < rows.rows.size(); ++i)
        list.append(
            {rows.value(i, QStringLiteral("bh")).toInt(), text(rows, i, QStringLiteral("name"))});
    return list;
}

int LoginService::responseTime()
{
    try {
        return m_data.RADO().ping();
    } catch (const RemoteError &) {
        return -1;
    }
}

QString LoginService::wrongPasswordMessage()
{
    return QStringLiteral("对不起，你输入的密码错误,请重新输入!");
}

bool LoginService::finish(bool success)
{
    if (success)
        m_throttle.succeeded();
    else
        m_throttle.failed();
    return success;
}

// Replacing an old or unset password by its hash is a courtesy of the login: when the save
// fails the operator is logged in all the same, the failure goes to the log, and the old form
// stays until the next login. The hash replaces only the stored text the login verified: an
// administrator who set a new password meanwhile (its commit between this login's read and
// its save) keeps it, and the login goes on with the password it verified, as it would have a
// moment earlier.
void LoginService::storeHash(const StoredPassword &verified, const QString &password)
{
    const QString sql = QStringLiteral("update %1 set pass=:_pass where %2=:_key and pass=:_old")
                            .arg(verified.table, verified.keyColumn);
    const SqlParams params{{QStringLiteral("_pass"), PasswordHash::make(password)},
                           {QStringLiteral("_key"), verified.key},
                           {QStringLiteral("_old"), verified.stored}};
    LoggedVoice log;
    StatementSave(m_data).run(
        QString(),
        [&] {
            if (m_data.RADO().exec(sql, params).rowsAffected == 0)
                qInfo("the password of %s %s was changed since the login read it; its new form "
                      "is kept",
                      qPrintable(verified.table), qPrintable(verified.key.toString()));
        },
        log);
}

LoginService::AdministratorLogin LoginService::checkAdministrator(const QString &password)
{
    // The stored forms are salted, so the row is read and checked here instead of being
    // found by its password in the query.
    const ResultSet rows = m_data.RADO().query(QStringLiteral("select gsbh,pass from gs_tz"));
    for (int i = 0; i < rows.rows.size(); ++i) {
        const QVariant stored = rows.value(i, QStringLiteral("pass"));
        const PasswordMatch match = matchPassword(stored, password, m_legacy);
        if (match == PasswordMatch::No) {
            if (stored.isNull() && password == m_settings.administratorPassword) {
                finish(true);
                return AdministratorLogin::NewPasswordRequired;
            }
            continue;
        }
        if (match == PasswordMatch::YesRehash)
            storeHash({QStringLiteral("gs_tz"), QStringLiteral("gsbh"),
                       rows.value(i, QStringLiteral("gsbh")), stored},
                      password);
        m_data.loginState().setAdministrator();
        finish(true);
        return AdministratorLogin::LoggedIn;
    }
    finish(false);
    return AdministratorLogin::Wrong;
}

bool LoginService::loginOperator(int bh, const QString &password)
{
    LoginState &state = m_data.loginState();
    state.CurUserCkBh = LoginState::AllWarehouses;
    const ResultSet rows = m_data.RADO().query(
        QStringLiteral("select bh,name,pass,ck_bh,rsbh,rsxm from password where bh=:_bh"),
        {{QStringLiteral("_bh"), bh}});
    if (rows.rows.isEmpty())
        return finish(false);
    const PasswordMatch match =
        matchPassword(rows.value(0, QStringLiteral("pass")), password, m_legacy);
    if (match == PasswordMatch::No)
        return finish(false);
    if (match == PasswordMatch::YesRehash)
        storeHash({QStringLiteral("password"), QStringLiteral("bh"), bh,
                   rows.value(0, QStringLiteral("pass"))},
                  password);

    const QVariant ckValue = rows.value(0, QStringLiteral("ck_bh"));
    const int ckBh = ckValue.isNull() ? LoginState::AllWarehouses : ckValue.toInt();
    // "All warehouses" has no name to look up.
    const QString ckName = ckBh == LoginState::AllWarehouses ? QString() : m_data.GetCkName(ckBh);
    state.setOperator(bh, text(rows, 0, QStringLiteral("name")), ckBh, ckName,
                      text(rows, 0, QStringLiteral("rsbh")), text(rows, 0, QStringLiteral("rsxm")));
    return finish(true);
}
