#include "accountfinder.h"

#include "field.h"

#include <QLineEdit>

AccountFinder::AccountFinder(Tdata &data, const FinderMember &member, QWidget *parent)
    : BillPickerBase(data, member.columns, true, parent), m_member(member)
{
    setWindowTitle(QString::fromUtf8(member.caption));
    // "全部" reaches back to the first documents any company keeps.
    setAllStart(QDate(1985, 1, 1));
    setKeyField(QLatin1String(member.key));
    ListSql = member.list;
    NumberSql = member.number;
    AdvancedSql = member.advanced;
    const QString numberCaption = QString::fromUtf8(member.numberCaption);
    if (member.layout == FinderMember::Layout::Pages)
        layOutPages(numberCaption);
    else
        layOutGroupsOnTop(numberCaption);
    if (!member.numberOnEnter)
        disconnect(EditNumber, &QLineEdit::returnPressed, this, &BillPickerBase::NumberFindClick);
}

bool AccountFinder::takeCurrentRow()
{
    if (!BillPickerBase::takeCurrentRow())
        return false;
    m_result.clear();
    for (const QString &field : m_member.resultFields)
        m_result.insert(field, ADO_mx().fieldByName(field)->value());
    return true;
}

void AccountFinder::clearResult()
{
    BillPickerBase::clearResult();
    m_result.clear();
}
