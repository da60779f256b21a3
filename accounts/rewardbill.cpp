/*
 * A reward or penalty bill on DocumentFrame, read from fkd by dj_bh. A new row gets a drawn "FK"
 * number, today in both dates and the operator as kpr. Changing fklx to a known role reloads the
 * object list from that role's SQL and clears fk_id. A save writes the object's name looked up in
 * that list beside its key, and the printout gets the role's text and the object's name.
 */
#include "rewardbill.h"

#include "accountfields.h"
#include "clock.h"
#include "field.h"
#include "internalaccounts.h"
#include "report.h"
#include "tdata.h"

using namespace accountfields;

namespace
{

DocumentKind rewardKind()
{
    DocumentKind k;
    k.header = QStringLiteral("fkd");
    k.reportHeader = QStringLiteral("内部奖罚管理");
    k.saved = QStringLiteral("保存成功！");
    return k;
}

} // namespace

RewardBill::RewardBill(Tdata &data) : DocumentFrame(data, rewardKind()), m_objects(&data.RADO())
{
    // The one parameter _dj_bh is set by LoadBill before each open.
    m_header.setSql(QStringLiteral("select * from fkd where dj_bh=:_dj_bh"));
    m_header.events().newRecord.add([this](DataSet &h) {
        h.fieldByName(QStringLiteral("fkdbh"))->setString(drawNumber(QStringLiteral("FK")));
        const QDate today = Clock::today();
        h.fieldByName(QStringLiteral("rq"))->setDate(today);
        h.fieldByName(QStringLiteral("fsrq"))->setDate(today);
        h.fieldByName(QStringLiteral("kpr"))->setString(m_data.loginState().CurUserName);
    });
    // The operator's change of role: the object list follows and the object is cleared.
    m_header.events().fieldChanged.add([this](DataSet &h, Field &f) {
        // Ignored while LoadBill reads a bill, so a bill being shown keeps its object; other
        // columns pass through untouched.
        if (m_loading || f.name().compare(QLatin1String("fklx"), Qt::CaseInsensitive) != 0)
            return;
        const int code = int(integerOf(h, "fklx"));
        // A code no role kind knows leaves the list and the object as they are.
        if (!internalaccounts::roleKind(code))
            return;
        showRole(code);
        // The old object's key belongs to another role's list, so it is reset to 0.
        h.fieldByName(QStringLiteral("fk_id"))->setInteger(0);
    });
    // The window starts on a new, empty bill.
    LoadBill(0);
}

void RewardBill::LoadBill(int key)
{
    // m_loading stays set from before the header opens until the role's list is read.
    m_loading = true;
    setDocumentId(key);
    m_header.close();
    m_header.setParam(QStringLiteral("_dj_bh"), key);
    m_header.open();
    // A new bill keeps the list of the last role chosen.
    if (!m_header.isEmpty() && internalaccounts::roleKind(role()))
        showRole(role());
    m_loading = false;
    shown();
}

void RewardBill::showRole(int code)
{
    // m_objectsRole records which role the open list belongs to; objectName compares it with the
    // header's role. roleShown, when set, is told afterwards.
    m_objects.close();
    m_objects.setSql(internalaccounts::roleKind(code)->objectSql);
    m_objects.open();
    m_objectsRole = code;
    if (roleShown)
        roleShown();
}

int RewardBill::role() const
{
    // 0 when there is no row.
    return hasHeaderRow() ? int(integerOf(m_header, "fklx")) : 0;
}

QString RewardBill::roleText() const
{
    const internalaccounts::RoleKind *kind = internalaccounts::roleKind(role());
    return kind ? kind->text : QString();
}

QString RewardBill::objectName() const
{
    // Empty when there is no row, no list, or the list is another role's. For example, a list of
    // role 2 read while fklx now holds 3 gives an empty name.
    if (!hasHeaderRow() || !m_objects.active() || m_objectsRole != role())
        return QString();
    // The object is looked up by bh equal to fk_id, and its mc is returned; no match gives an
    // empty name.
    const QVariant name = m_objects.lookup(QStringLiteral("bh"), {integerOf(m_header, "fk_id")},
                                           QStringLiteral("mc"));
    return name.isNull() ? QString() : name.toString();
}

void RewardBill::writeDocument(int &id)
{
    // The object's name is stored as text (Fk_mc) next to its key, fk_id.
    QVariantMap row{{QStringLiteral("Fk_mc"), objectName()},
                    {QStringLiteral("fkje"), decimalOrNull(m_header, "fkje")},
                    {QStringLiteral("bz"), m_header.fieldByName(QStringLiteral("bz"))->value()}};
    for (const char *c : {"fkdbh", "fkyy", "pzh", "jsr", "kpr"})
        row.insert(QLatin1String(c), textOf(m_header, c));
    for (const char *c : {"rq", "fsrq"})
        row.insert(QLatin1String(c), dateOrNull(m_header, c));
    // A bill without role or object is saved all the same, with 0 for them.
    for (const char *c : {"rs_bh", "fklx", "fk_id"})
        row.insert(QLatin1String(c), integerOf(m_header, c));
    // The key writeRow returns replaces id.
    id = writeRow(m_data.RADO(), QStringLiteral("fkd"), QStringLiteral("dj_bh"), id, row);
}

void RewardBill::deleteDocument(int id)
{
    m_data.RADO().exec(QStringLiteral("delete from fkd where dj_bh=:_dj_bh"),
                       {{QStringLiteral("_dj_bh"), id}});
}

// The flag is not used; both variables are read fresh from the header and the object list.
void RewardBill::documentVariables(bool)
{
    m_data.ACReport().setVariable(QStringLiteral("角色"), roleText());
    m_data.ACReport().setVariable(QStringLiteral("角色对象"), objectName());
}
