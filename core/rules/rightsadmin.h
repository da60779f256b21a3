#pragma once

#include "loginpassword.h"
#include "menurights.h"
#include "menutable.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <stdexcept>

class RemoteConnection;

// An operator as the rights window lists it: a row of `password` without its password, which
// never leaves the database for a list or a form.
struct OperatorRecord {
    int bh = 0;
    QString name;
    int ckBh = -1; // bound warehouse; -1 = every warehouse
    QString rsbh;  // bound employee's code (rsda.rydm), empty = none
    QString rsxm;  // that employee's name
};

// An operator's grants read for the rights tree: the rows that name an item of the menu, and
// those that no longer do (the menu changed since they were written). The stale ones are only
// reported; they disappear when that operator's rights are next saved.
struct OperatorGrants {
    QList<MenuGrant> valid;
    QList<MenuGrant> stale;
};

// What "保存权限" writes for one operator, and the company-wide edit rights.
struct RightsSave {
    int companyId = 0;         // gs_tz.gsbh
    int billEditRight = 0;     // djgx
    int contractEditRight = 0; // htgx
    int userNo = 0;            // the operator; 0 or less: none selected, only the edit rights
    QList<MenuGrant> grants;
    int ckBh = -1;
    QString rsbh;
    QString rsxm;
};

// The operators and their rights, without a window: what the rights window and the password
// dialog do to `password`, `user_grant` and `gs_tz`. Every write runs inside the transaction of
// the one save that carries it (the caller's); a failure is thrown as RemoteError.
class RightsAdmin
{
public:
    explicit RightsAdmin(RemoteConnection &connection,
                         const MenuTable &menu = MenuTable::instance());

    QList<OperatorRecord> operators();
    OperatorRecord binding(int bh); // bh 0 when there is no such operator
    OperatorGrants grants(int userNo);

    void save(const RightsSave &save);
    // A new operator, granted the starting commands; answers its id.
    int addOperator(const QString &name, const NewPassword &password);
    // Operator `bh` takes the name and the password again (an earlier try stored it, or the
    // password changes); refused when another administrator deleted the operator.
    void rewriteOperator(int bh, const QString &name, const NewPassword &password);
    // The commands every new operator starts with (the administrator may take them away):
    // "注销" hands the program to the next operator, "修改密码" changes one's own password,
    // "退出系统" closes the program and "使用帮助" opens the guide.
    static QStringList startingCommands();
    static QString startingCommandsHint(); // what the rights window says of them
    void deleteOperator(int bh);

    // The own-password change. `userId` below 1 is the administrator, whose password is
    // gs_tz.pass (`administratorDefault` counts while it holds none). The stored password is
    // proven by any of `proofs`: the old password typed, or a new one an earlier try of the
    // same change may have stored (that try proved the old one). The slow work, the proof and
    // the new hash, is done by proveOwnPassword() before the save; changeOwnPassword(), inside
    // it, writes the new password when the stored one is still the one proven (one stored
    // meanwhile is proven again there). False when none of the proofs is the stored one;
    // nothing is written then. An operator deleted meanwhile throws RemoteError.
    struct OwnPasswordChange {
        int userId;
        QStringList proofs;
        bool proven;           // a proof matched the stored form read before the save
        QVariant provenStored; // that stored form
        NewPassword newPassword;
    };
    OwnPasswordChange proveOwnPassword(int userId, const QStringList &proofs,
                                       const QString &newPassword,
                                       const LegacyPasswordCipher &legacy,
                                       const QString &administratorDefault);
    bool changeOwnPassword(const OwnPasswordChange &change, const LegacyPasswordCipher &legacy,
                           const QString &administratorDefault);

    // The employees (rsda) a binding may name: code and name.
    QList<QPair<QString, QString>> employees();

    // The checks of the password dialog before anything is written: the message to show, or
    // an empty text. The name counts in GBK bytes after trimming; 21 or more are too long.
    static QString checkEntry(const QString &name, const QString &password,
                              const QString &repeated);
    static QString nameTooLongMessage();      // "你输入的用户名超长，请重新输入"
    static QString passwordsDifferMessage();  // "二次密码输入不同，请重新输入"
    static QString wrongOldPasswordMessage(); // "原密码错！"
    // A save of the rights of an operator another administrator deleted meanwhile.
    static QString deletedOperatorMessage();
    // A save binding the operator to a warehouse deleted since the window listed it.
    static QString deletedWarehouseMessage();

private:
    void take(const QString &table, const QString &key, const QVariant &id, const QString &column,
              const QString &deletedText);
    // The operator's row `bh`; an operator deleted meanwhile is told as deleted.
    void takeOperator(int bh);
    // The own password's stored form, null when the column or the row holds none.
    QVariant storedOwnPassword(int userId);
    static bool provenBy(const QVariant &stored, int userId, const QStringList &proofs,
                         const LegacyPasswordCipher &legacy, const QString &administratorDefault);

    RemoteConnection &m_connection;
    const MenuTable &m_menu;
};
