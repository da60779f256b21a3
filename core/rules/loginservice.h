#pragma once

#include "loginpassword.h"

#include <QList>
#include <QString>
#include <QVariant>

class DataModule;

// An entry of the login dialog's operator list: a row of `password`.
struct LoginOperator {
    int bh = 0;
    QString name;
};

// The checks of the login dialog, without the dialog: the operator list, the server's
// response time, and the password check that fills the login state. A password found in the
// older stored form, or still unset, is replaced by its Argon2id hash on the spot.
class LoginService
{
public:
    LoginService(DataModule &data, const LoginSettings &settings, LoginDialogThrottle &throttle);

    // The operators of `password`, in the order the server returns them.
    QList<LoginOperator> operators();
    // The round trip to the application server in milliseconds; -1 when it fails.
    int responseTime();

    enum class AdministratorLogin { Wrong, LoggedIn, NewPasswordRequired };
    // The administrator's login. Success fills the login state. The first password of a new
    // company (a setting) opens nothing by itself: it only lets the administrator set a real
    // one, after which the login with that one fills the state.
    AdministratorLogin checkAdministrator(const QString &password);
    bool loginAdministrator(const QString &password)
    {
        return checkAdministrator(password) == AdministratorLogin::LoggedIn;
    }
    // An operator's login. The bound warehouse is cleared to "all" before the check, so a
    // failed login leaves no warehouse of the last operator; success fills the whole login state.
    // Server failures are thrown.
    bool loginOperator(int bh, const QString &password);

    static QString wrongPasswordMessage(); // "对不起，你输入的密码错误,请重新输入!"

    LoginDialogThrottle &throttle() { return m_throttle; }
    DataModule &data() { return m_data; }
    const LoginSettings &settings() const { return m_settings; }

private:
    // A stored password as the login read and verified it: the row it lies in and its text.
    struct StoredPassword {
        QString table;
        QString keyColumn;
        QVariant key;
        QVariant stored;
    };

    bool finish(bool success);
    void storeHash(const StoredPassword &verified, const QString &password);

    DataModule &m_data;
    LoginSettings m_settings;
    LegacyPasswordCipher m_legacy;
    LoginDialogThrottle &m_throttle;
};
