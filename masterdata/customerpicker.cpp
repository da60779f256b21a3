/*
 * Customer picker: one statement with a :khqc LIKE parameter is set once and reopened with a new
 * pattern. It starts with "%" to list every customer; "查找" reopens it with the contains pattern of
 * the edit. takeCurrentRow accepts only rows with a key of at least 1 and answers the key, code
 * and full name.
 */
#include "customerpicker.h"

#include "searchpattern.h"
#include "tdata.h"

#include <QLineEdit>
#include <QPushButton>

TFormKhDialog::TFormKhDialog(Tdata &data, QWidget *parent)
    : PickerDialog(data.RADO(), QStringLiteral("客户"), QStringLiteral("确认"),
                   {{"khdm", "客户编号"},
                    {"khqc", "单位名称"},
                    {"frdb", "法人代表"},
                    {"lxr", "联系人"},
                    {"lxrlxdh", "联系电话"},
                    {"dwdz", "单位地址"}},
                   parent)
{
    btnFind = new QPushButton(QStringLiteral("查找"));
    Edit1 = addSearchRow(QStringLiteral("客户名称"), btnFind);
    connect(btnFind, &QPushButton::clicked, this, &TFormKhDialog::FindClick);

    followRows();
    ADO_kh().setSql(QStringLiteral("select * from khda where khqc like :khqc") +
                    SearchPattern::escapeClause() + QStringLiteral(" order by kh_bh"));
    // "%" matches any name, so the dialog opens with the whole customer file.
    openWith(QStringLiteral("%"));
}

void TFormKhDialog::FindClick()
{
    guarded([this] { openWith(SearchPattern::contains(Edit1->text())); });
}

void TFormKhDialog::openWith(const QString &pattern)
{
    // Closing before the parameter changes lets open run the statement again with the new pattern.
    ADO_kh().close();
    ADO_kh().setParam(QStringLiteral("khqc"), pattern);
    ADO_kh().open();
}

bool TFormKhDialog::takeCurrentRow()
{
    const int key = int(ADO_kh().fieldByName(QStringLiteral("kh_bh"))->asInteger());
    // A key below 1 refuses the row and keeps the previous answer.
    if (key < 1)
        return false;
    KhBh = key;
    Khdm = ADO_kh().fieldByName(QStringLiteral("khdm"))->asString();
    Khqc = ADO_kh().fieldByName(QStringLiteral("khqc"))->asString();
    return true;
}

void TFormKhDialog::clearResult()
{
    KhBh = 0;
    Khdm.clear();
    Khqc.clear();
}
