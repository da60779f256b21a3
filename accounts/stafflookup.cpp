/*
 * Labels the staff list's code, name, department and post, and lists them in the box, shown and
 * searched by the name (index 1).
 */
#include "stafflookup.h"

#include "field.h"
#include "lookupcombo.h"
#include "query.h"

void showStaffColumns(TQLDBLookupComboBox &box, Query &staff)
{
    const char *const labels[][2] = {
        {"rydm", "编号"}, {"xm", "姓名"}, {"bm", "部门"}, {"zw", "职务"}};
    for (const auto &[field, label] : labels)
        staff.fieldByName(QLatin1String(field))->setDisplayLabel(QString::fromUtf8(label));
    box.SetListField(QStringLiteral("rydm;xm;bm;zw"));
    box.SetListFieldIndex(1);
}
