#include "personpicker.h"

#include "tdata.h"

TFormRsdaList::TFormRsdaList(Tdata &data, QWidget *parent)
    : PickerDialog(
          data.RADO(), QStringLiteral("找人"), QStringLiteral("确认"),
          {{"xm", "姓名"}, {"bm", "部门"}, {"zw", "职务"}, {"yddh", "联系电话"}, {"jg", "籍贯"}},
          parent),
      m_data(data)
{
    // An operator bound to an employee sees that person only; the binding is read at each
    // evaluation, so a list reopened after another login follows the new operator.
    ADOQuery().setFilterHandler([this](DataSet &set) {
        const QString own = m_data.loginState().CurUserRsbh;
        return own.isEmpty() || set.fieldByName(QStringLiteral("rydm"))->asString() == own;
    });
    ADOQuery().setFiltered(true);
    followRows();
    ADOQuery().setSql(
        QStringLiteral("select rs_bh,xm,jg,zw,yddh,bm,rydm from rsda order by rs_bh"));
    ADOQuery().open();
}

bool TFormRsdaList::takeCurrentRow()
{
    const int key = int(ADOQuery().fieldByName(QStringLiteral("rs_bh"))->asInteger());
    if (key < 1)
        return false;
    RsBh = key;
    Xm = ADOQuery().fieldByName(QStringLiteral("xm"))->asString();
    return true;
}

void TFormRsdaList::clearResult()
{
    RsBh = 0;
    Xm.clear();
}
