/*
 * Fills the shared login state after a successful login: the administrator gets the fixed id and
 * name, every warehouse and no employee, while an operator gets the values read from its row.
 */
#include "loginstate.h"

QString LoginState::administratorName()
{
    return QStringLiteral("系统管理员");
}

void LoginState::setAdministrator()
{
    CurUserName = administratorName();
    CurUserId = AdministratorId;
    CurUserCkBh = AllWarehouses;
    CurUserRsbh.clear();
    CurUserRsxm.clear();
}

void LoginState::setOperator(int id, const QString &name, int ckBh, const QString &ckName,
                             const QString &rsbh, const QString &rsxm)
{
    CurUserName = name.trimmed();
    CurUserId = id;
    CurUserCkBh = ckBh;
    CurUserCkName = ckName;
    CurUserRsbh = rsbh;
    CurUserRsxm = rsxm;
}
