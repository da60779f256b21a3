/*
 * Reads and writes operators, their menu grants and the company's edit rights through one
 * RemoteConnection, each statement running inside the caller's transaction. Lists and bindings
 * select only the columns in OperatorColumns, so `pass` is never read for them. A save that stands
 * on another row first takes it with take(), so a row deleted meanwhile becomes a RemoteError
 * carrying the window's own message. The own-password change is split in two: proveOwnPassword()
 * reads and matches before the save, and changeOwnPassword() inside the save checks the stored
 * form again before writing the new hash.
 */
#include "rightsadmin.h"

#include "documentheader.h"
#include "gbk.h"
#include "loginpassword.h"
#include "remoteconnection.h"

#include <algorithm>

namespace
{

// The column's text with surrounding whitespace trimmed.
QString text(const ResultSet &rows, int row, const char *column)
{
    return rows.value(row, QLatin1String(column)).toString().trimmed();
}

OperatorRecord recordAt(const ResultSet &rows, int row)
{
    OperatorRecord r;
    r.bh = rows.value(row, QStringLiteral("bh")).toInt();
    r.name = text(rows, row, "name");
    const QVariant ck = rows.value(row, QStringLiteral("ck_bh"));
    // toInt() of a null gives 0, so a null ck_bh is turned into -1 first: an unbound operator
    // means every warehouse, not warehouse 0.
    r.ckBh = ck.isNull() ? -1 : ck.toInt();
    r.rsbh = text(rows, row, "rsbh");
    r.rsxm = text(rows, row, "rsxm");
    return r;
}

// One row per granted menu cell, keyed by its x and y.
void insertGrant(RemoteConnection &connection, int userNo, const MenuGrant &grant)
{
    connection.exec(QStringLiteral("insert into user_grant(user_no,x,y) values(:_user_no,:_x,:_y)"),
                    {{QStringLiteral("_user_no"), userNo},
                     {QStringLiteral("_x"), grant.x},
                     {QStringLiteral("_y"), grant.y}});
}

// The columns a list or a form may see: never `pass`.
const char OperatorColumns[] = "select bh,name,ck_bh,rsbh,rsxm from password";

} // namespace

RightsAdmin::RightsAdmin(RemoteConnection &connection, const MenuTable &menu)
    : m_connection(connection), m_menu(menu)
{
}

QList<OperatorRecord> RightsAdmin::operators()
{
    // In the order the operators were added, so the list keeps its order between showings.
    const ResultSet rows =
        m_connection.query(QString::fromLatin1(OperatorColumns) + QStringLiteral(" order by bh"));
    QList<OperatorRecord> list;
    for (int i = 0; i < rows.rows.size(); ++i)
        list.append(recordAt(rows, i));
    return list;
}

OperatorRecord RightsAdmin::binding(int bh)
{
    const ResultSet rows = m_connection.query(
        QString::fromLatin1(OperatorColumns) + QStringLiteral(" where bh = :bh"), {{"bh", bh}});
    // No row gives a default record, whose bh 0 tells the caller the operator is gone.
    return rows.rows.isEmpty() ? OperatorRecord{} : recordAt(rows, 0);
}

OperatorGrants RightsAdmin::grants(int userNo)
{
    const ResultSet rows = m_connection.query(
        QStringLiteral("select x,y from user_grant where user_no=:_user_no order by x,y"),
        {{QStringLiteral("_user_no"), userNo}});
    OperatorGrants result;
    for (int i = 0; i < rows.rows.size(); ++i) {
        const MenuGrant g{rows.value(i, QStringLiteral("x")).toInt(),
                          rows.value(i, QStringLiteral("y")).toInt()};
        // A negative index means the cell names no menu item. Such grants are only reported, and
        // save() removes them, since it rewrites all of an operator's grants.
        if (m_menu.indexAt(g.x, g.y) >= 0)
            result.valid.append(g);
        else
            result.stale.append(g);
    }
    return result;
}

QString RightsAdmin::deletedOperatorMessage()
{
    return QStringLiteral("对不起，这个操作员已经被删除，不能保存！");
}

QString RightsAdmin::deletedWarehouseMessage()
{
    return QStringLiteral("对不起，你选择的仓库已经被删除，不能保存！");
}

// A row the save stands on, taken as a document's header is (documentheader::take); one
// deleted meanwhile fails the save with `deletedText`, told under the window's failure.
void RightsAdmin::take(const QString &table, const QString &key, const QVariant &id,
                       const QString &column, const QString &deletedText)
{
    // A false answer means the row is gone; throwing makes the caller roll back the whole save.
    if (!documentheader::takeIfStored(m_connection, table, key, id, column))
        throw RemoteError(deletedText);
}

void RightsAdmin::takeOperator(int bh)
{
    take(QStringLiteral("password"), QStringLiteral("bh"), bh, QStringLiteral("name"),
         deletedOperatorMessage());
}

void RightsAdmin::save(const RightsSave &s)
{
    // The edit rights are written on every save, even when no operator is selected.
    m_connection.exec(QStringLiteral("update gs_tz set djgx=:djgx,htgx=:htgx where gsbh=:_gsbh"),
                      {{QStringLiteral("djgx"), s.billEditRight},
                       {QStringLiteral("htgx"), s.contractEditRight},
                       {QStringLiteral("_gsbh"), s.companyId}});
    if (s.userNo > 0) {
        const SqlParams user{{QStringLiteral("_user_no"), s.userNo}};
        // The operator's row before the grants: an operator deleted meanwhile gets none.
        takeOperator(s.userNo);
        // The bound warehouse's row too: a warehouse deleted meanwhile binds nobody.
        if (s.ckBh != -1)
            take(QStringLiteral("ck"), QStringLiteral("ck_bh"), s.ckBh, QStringLiteral("ckmc"),
                 deletedWarehouseMessage());
        // Deleting before inserting replaces the whole grant set, so unchecked and stale grants
        // vanish with it.
        m_connection.exec(QStringLiteral("delete from user_grant where user_no=:_user_no"), user);
        for (const MenuGrant &g : s.grants)
            insertGrant(m_connection, s.userNo, g);
        // A ckBh of -1 is stored as it is, binding the operator to every warehouse.
        m_connection.exec(QStringLiteral("update password set ck_bh = :ck_bh where bh =:bh"),
                          {{QStringLiteral("ck_bh"), s.ckBh}, {QStringLiteral("bh"), s.userNo}});
        m_connection.exec(
            QStringLiteral("update password set rsbh = :rsbh ,rsxm=:rsxm where bh =:bh"),
            {{QStringLiteral("rsbh"), s.rsbh},
             {QStringLiteral("rsxm"), s.rsxm},
             {QStringLiteral("bh"), s.userNo}});
    }
}

int RightsAdmin::addOperator(const QString &name, const NewPassword &password)
{
    const ExecResult r = m_connection.exec(
        QStringLiteral("insert into password(name,pass) values(:_name,:_pass)"),
        {{QStringLiteral("_name"), name}, {QStringLiteral("_pass"), password.stored()}});
    // The id the insert reports becomes the new operator's bh and the owner of the starting
    // grants.
    const int bh = r.newId.toInt();
    for (const QString &id : startingCommands()) {
        const MenuEntry *command = m_menu.find(id);
        // Each starting command's menu cell is granted, so a new operator can log out, change the
        // password, exit and open the help.
        insertGrant(m_connection, bh, {command->x, command->y});
    }
    return bh;
}

void RightsAdmin::rewriteOperator(int bh, const QString &name, const NewPassword &password)
{
    // No row changed means no operator has this bh any more, so the save is refused as a deleted
    // operator.
    if (m_connection
            .exec(QStringLiteral("update password set name=:_name,pass=:_pass where bh=:_bh"),
                  {{QStringLiteral("_name"), name},
                   {QStringLiteral("_pass"), password.stored()},
                   {QStringLiteral("_bh"), bh}})
            .rowsAffected == 0)
        throw RemoteError(deletedOperatorMessage());
}

QStringList RightsAdmin::startingCommands()
{
    return {QStringLiteral("logout"), QStringLiteral("changePassword"), QStringLiteral("exit"),
            QStringLiteral("help")};
}

QString RightsAdmin::startingCommandsHint()
{
    return QStringLiteral("新添加的用户自带“注销”、“修改密码”、“退出系统”和“使用帮助”四项权限："
                          "换人登录、修改自己的密码、退出程序和查看使用帮助都要用到。"
                          "不需要时去掉勾选，再按“保存权限”。");
}

void RightsAdmin::deleteOperator(int bh)
{
    // The company row first, as a save of the rights takes it: a save and the delete follow
    // each other, so no grant outlives its operator.
    m_connection.exec(QStringLiteral("update gs_tz set gsbh=gsbh"));
    const SqlParams user{{QStringLiteral("_user_no"), bh}};
    // The grants go before the password row, so inside the transaction no grant ever names a
    // missing operator.
    m_connection.exec(QStringLiteral("delete from user_grant where user_no=:_user_no"), user);
    m_connection.exec(QStringLiteral("delete from password where bh=:_user_no"), user);
}

QVariant RightsAdmin::storedOwnPassword(int userId)
{
    // A userId below 1 reads the administrator's password from gs_tz, using its first row. No row
    // gives a null QVariant.
    const ResultSet rows =
        userId < 1
            ? m_connection.query(QStringLiteral("select gsbh,pass from gs_tz"))
            : m_connection.query(QStringLiteral("select bh,pass from password where bh=:_bh"),
                                 {{QStringLiteral("_bh"), userId}});
    return rows.rows.isEmpty() ? QVariant() : rows.value(0, QStringLiteral("pass"));
}

bool RightsAdmin::provenBy(const QVariant &stored, int userId, const QStringList &proofs,
                           const LegacyPasswordCipher &legacy, const QString &administratorDefault)
{
    return std::any_of(proofs.cbegin(), proofs.cend(), [&](const QString &proof) {
        // The administrator default counts only for the administrator (userId below 1). Any answer
        // other than No proves the password.
        return matchPassword(stored, proof, legacy, userId < 1 ? &administratorDefault : nullptr) !=
               PasswordMatch::No;
    });
}

RightsAdmin::OwnPasswordChange RightsAdmin::proveOwnPassword(int userId, const QStringList &proofs,
                                                             const QString &newPassword,
                                                             const LegacyPasswordCipher &legacy,
                                                             const QString &administratorDefault)
{
    // Read before the save's transaction, so the slow matching and hashing stay outside it. The
    // stored form is carried along so the save can tell whether it changed.
    const QVariant stored = storedOwnPassword(userId);
    return {userId, proofs, provenBy(stored, userId, proofs, legacy, administratorDefault), stored,
            NewPassword(newPassword)};
}

bool RightsAdmin::changeOwnPassword(const OwnPasswordChange &change,
                                    const LegacyPasswordCipher &legacy,
                                    const QString &administratorDefault)
{
    // The operator's row first, as a save of the rights takes it: an operator deleted meanwhile
    // is told as deleted, not as a wrong password.
    if (change.userId >= 1)
        takeOperator(change.userId);
    const QVariant stored = storedOwnPassword(change.userId);
    // Matching is skipped when the stored form is still the one proven. Otherwise every proof is
    // matched again. Example: a first try stores P1 and its answer is lost. The retry carries
    // proofs {old, P1}, and P1 matches the stored form.
    if (!(change.proven && stored == change.provenStored) &&
        !provenBy(stored, change.userId, change.proofs, legacy, administratorDefault))
        return false;
    // The hash was made by NewPassword before the save, so the transaction only writes it.
    const QString &hash = change.newPassword.stored();
    // The administrator's update has no where clause, so it sets pass in every gs_tz row.
    if (change.userId < 1)
        m_connection.exec(QStringLiteral("update gs_tz set pass=:_pass"),
                          {{QStringLiteral("_pass"), hash}});
    else
        m_connection.exec(
            QStringLiteral("update password set pass=:_pass where bh=:_bh"),
            {{QStringLiteral("_pass"), hash}, {QStringLiteral("_bh"), change.userId}});
    return true;
}

QList<QPair<QString, QString>> RightsAdmin::employees()
{
    const ResultSet rows =
        m_connection.query(QStringLiteral("select rydm,xm from rsda order by rs_bh"));
    QList<QPair<QString, QString>> list;
    // Pairs of code and name, in rs_bh order, each trimmed.
    for (int i = 0; i < rows.rows.size(); ++i)
        list.append({text(rows, i, "rydm"), text(rows, i, "xm")});
    return list;
}

QString RightsAdmin::nameTooLongMessage()
{
    return QStringLiteral("你输入的用户名超长，请重新输入");
}

QString RightsAdmin::passwordsDifferMessage()
{
    return QStringLiteral("二次密码输入不同，请重新输入");
}

QString RightsAdmin::wrongOldPasswordMessage()
{
    return QStringLiteral("原密码错！");
}

QString RightsAdmin::checkEntry(const QString &name, const QString &password,
                                const QString &repeated)
{
    // Chinese characters take two GBK bytes and ASCII one. Ten Chinese characters (20 bytes) pass;
    // eleven (22 bytes) or 21 letters are refused.
    if (gbk::encode(name.trimmed()).size() >= 21)
        return nameTooLongMessage();
    if (password != repeated)
        return passwordsDifferMessage();
    return QString();
}
