/*
 * Defines the staff file form: its fields, the rule for a new employee's code, and the record that
 * binds the form to rsda by rs_bh. The record's delete removes an employee only when no reward or
 * salary bill names them, and otherwise gives the inUse() text.
 */
#include "stafffile.h"

#include "catalogueuse.h"
#include "clockcode.h"

namespace StaffFile
{

std::vector<FormField> formFields()
{
    return {
        FormField::text("xm", "姓名", 50),
        FormField::choice("xb", "性别", {QStringLiteral("男"), QStringLiteral("女")}, 1),
        FormField::date("csrq", "生日"),
        FormField::text("jg", "籍贯", 50),
        FormField::text("sfzhm", "身份证", 20),
        FormField::text("bm", "部门", 50),
        FormField::text("zw", "职务", 50),
        FormField::text("byxx", "毕业学校", 100),
        FormField::text("tc", "特长", 100),
        FormField::text("sxzy", "专业", 50),
        FormField::text("xl", "学历", 20),
        FormField::text("yddh", "手机", 30),
        FormField::text("ch", "Email", 50),
        FormField::text("lxdh", "联系电话", 30),
        FormField::text("zz", "住址", 100),
        FormField::text("jtzz", "家庭地址", 100),
        FormField::text("yb", "邮编", 10),
        FormField::memo("bz", "备注"),
    };
}

QString newCode(const QDateTime &now)
{
    return clockCode(QStringLiteral("RS"), 100000, 11, now);
}

// An employee whom rewards or salary bills name stays: a save of such a bill took the row
// first, so the delete waits for it and then finds the bill.
FormRecord record()
{
    // Reads by id_rs_da, writes rsda keyed by rs_bh, keeps the code in rydm from newCode, and sets
    // xb to 1 on a new row.
    FormRecord staff{QStringLiteral("select * from rsda where rs_bh=:id_rs_da"),
                     QStringLiteral("id_rs_da"),
                     QStringLiteral("rsda"),
                     QStringLiteral("rs_bh"),
                     QStringLiteral("rydm"),
                     &newCode,
                     formFields(),
                     {{QStringLiteral("xb"), 1}}};
    // The delete goes through catalogueuse with the staff references, passing xm as the name
    // column.
    staff.removeUnused = [](RemoteConnection &rado, int rsBh) {
        return catalogueuse::removeUnlessNamed(rado, {"rsda", "rs_bh", "xm"},
                                               catalogueuse::staffReferences(), rsBh);
    };
    staff.inUse = inUse();
    return staff;
}

QString inUse()
{
    return QStringLiteral("该职员已经被使用，不能删除！");
}

} // namespace StaffFile
