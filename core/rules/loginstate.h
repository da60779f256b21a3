#pragma once

#include <QString>

// Who is logged in. The login fills it; almost every window reads it: the name is the
// "开票人" of documents, the id decides the rights (0 = the built-in administrator), the
// warehouse limits the warehouse lists, the employee is the operator's own staff record.
// One instance lives in the data module (Tdata::loginState()).
struct LoginState {
    static constexpr int AdministratorId = 0;
    static constexpr int AllWarehouses = -1;
    static QString administratorName(); // "系统管理员"

    QString CurUserName;
    int CurUserId = 0;
    int CurUserCkBh = 0;   // -1 = every warehouse, else the only one the operator may use
    QString CurUserCkName; // name of that warehouse; empty for -1
    QString CurUserRsbh;   // code (rsda.rydm) of the employee bound to the operator, may be empty
    QString CurUserRsxm;   // name of that employee

    bool isAdministrator() const { return CurUserId == AdministratorId; }
    bool mayUseAllWarehouses() const { return CurUserCkBh == AllWarehouses; }

    // The administrator's successful login. CurUserCkName keeps what it held.
    void setAdministrator();
    // An operator's successful login (a row of `password`); the name is trimmed.
    void setOperator(int id, const QString &name, int ckBh, const QString &ckName,
                     const QString &rsbh, const QString &rsxm);
};
