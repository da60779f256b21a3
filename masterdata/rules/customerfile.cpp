/*
 * Describes the customer record `khda` to the generic form machinery: its fields, the statement
 * and key it is read by, how a new code is made, and the guarded deletion. `record` wires
 * `removeUnused` in as the form's delete, building a `CustomerFile` on the connection the delete
 * runs on. The credit-level choices are built from a fixed list of ten numerals.
 */
#include "customerfile.h"

#include "clockcode.h"
#include "documentheader.h"
#include "documentsave.h"
#include "remoteconnection.h"

#include <QStringList>

namespace
{

// `n` must be from 1 to 10; `creditLevels` only calls it so.
QString numeralLevel(int n)
{
    static const QStringList numerals{
        QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
        QStringLiteral("九"), QStringLiteral("十")};
    return QStringLiteral("信用") + numerals.at(n - 1) + QStringLiteral("级");
}

// Ten choices, level one first.
QStringList creditLevels()
{
    QStringList levels;
    for (int n = 1; n <= 10; ++n)
        levels << numeralLevel(n);
    return levels;
}

} // namespace

// The choice lists are given as literal texts. `xydj` takes its list from `creditLevels`.
std::vector<FormField> CustomerFile::formFields()
{
    return {
        FormField::text("khqc", "客户全称(必填)", 100),
        FormField::text("khjc", "客户简称", 50),
        FormField::choice("khlx", "单位类型",
                          {QStringLiteral("施工企业"), QStringLiteral("造价咨询"),
                           QStringLiteral("监理单位"), QStringLiteral("勘察设计"),
                           QStringLiteral("其它"), QStringLiteral("租赁公司"),
                           QStringLiteral("材料供应"), QStringLiteral("装潢公司")},
                          0),
        FormField::textChoice("dwxz", "单位性质",
                              {QStringLiteral("私人企业"), QStringLiteral("集体企业"),
                               QStringLiteral("国有企业"), QStringLiteral("外商独资"),
                               QStringLiteral("外商合资"), QStringLiteral("其它")},
                              20),
        FormField::choice("xydj", "信用等级", creditLevels(), 1),
        FormField::text("frdb", "法人代表", 30),
        FormField::text("dwcz", "单位传真", 30),
        FormField::text("dwdh1", "单位电话1", 30),
        FormField::text("dwdh2", "单位电话2", 30),
        FormField::text("dwdz", "单位地址", 150),
        FormField::text("yb", "邮编", 10),
        FormField::text("zzzs", "资质证书", 50),
        FormField::text("khyh", "开户银行", 100),
        FormField::text("zh", "帐号", 50),
        FormField::choice("dj", "施工等级",
                          {QStringLiteral("不分等级"), QStringLiteral("一级"),
                           QStringLiteral("二级"), QStringLiteral("三级"), QStringLiteral("四级")},
                          0),
        FormField::text("lxr", "联系人", 30),
        FormField::text("lxrzw", "联系人职务", 30),
        FormField::text("lxrsj", "联系手机", 30),
        FormField::text("email", "电子邮件", 50),
        FormField::text("lxrlxdh", "联系电话", 30),
        FormField::memo("jyfw", "经营范围", 255),
    };
}

QString CustomerFile::newCode(const QDateTime &now)
{
    // The code comes from the shared clock code with prefix "KH", scale 1000000 and width 10.
    return clockCode(QStringLiteral("KH"), 1000000, 10, now);
}

FormRecord CustomerFile::record()
{
    // The record reads one customer by `_kh_bh`, keys the table on `kh_bh` and fills `khdm` from
    // `newCode`.
    FormRecord customer{QStringLiteral("select * from khda where kh_bh=:_kh_bh"),
                        QStringLiteral("_kh_bh"),
                        QStringLiteral("khda"),
                        QStringLiteral("kh_bh"),
                        QStringLiteral("khdm"),
                        &CustomerFile::newCode,
                        formFields()};
    // A customer without a full name is refused with this message.
    customer.requiredColumn = QStringLiteral("khqc");
    customer.requiredMessage = QStringLiteral("没有保存：客户全称不能为空，请先填写客户全称！");
    // Each delete builds a `CustomerFile` on the connection it is given, so the statements run in
    // that delete's transaction.
    customer.removeUnused = [](RemoteConnection &rado, int khBh) {
        return CustomerFile(rado).removeUnused(khBh);
    };
    // Shown when `removeUnused` answers false.
    customer.inUse = QStringLiteral("该客户存在合同，不能删除！");
    return customer;
}

// The customer's row is taken before its contracts are counted: a contract being saved with it
// took the row first, so the count waits for that save and then sees its contract; one saved
// after waits for the delete and finds the customer gone.
bool CustomerFile::removeUnused(int khBh)
{
    documentheader::takeIfStored(m_rado, QStringLiteral("khda"), QStringLiteral("kh_bh"), khBh,
                                 QStringLiteral("khdm"));
    // Both parameters carry the same id. Deleted and settled contracts are not filtered out, so
    // they also block the delete.
    const ResultSet r = m_rado.query(
        QStringLiteral(
            "select count(*) as ys from htkzb where (khdabh=:_kh_bh) or (db_bh=:_db_bh) "),
        {{QStringLiteral("_kh_bh"), khBh}, {QStringLiteral("_db_bh"), khBh}});
    if (r.value(0, QStringLiteral("ys")).toInt() > 0)
        return false;
    // The key row is forgotten only after the customer row is deleted; an in-use customer keeps
    // both.
    m_rado.exec(QStringLiteral("delete from khda where kh_bh=:_kh_da"),
                {{QStringLiteral("_kh_da"), khBh}});
    DocumentSave::forget(m_rado, QStringLiteral("khda"), khBh);
    return true;
}
