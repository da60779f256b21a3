/*
 * A picker dialog over the yscl table that lists owner, plate and tonnage, ordered by owner and
 * then plate. The plate and owner edits narrow the list through two LIKE parameters, rerun by the
 * find button or by Enter in either edit. Accepting a row copies its plate into Cph.
 */
#include "vehiclepicker.h"

#include "searchpattern.h"
#include "tdata.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormYscl_list::TFormYscl_list(Tdata &data, QWidget *parent)
    : PickerDialog(
          data.RADO(), QStringLiteral("内部运输车辆"), QStringLiteral("确定"),
          {{"cz", "车主"}, {"cph", "车牌号"}, GridColumn{"cdw", "车吨位"}.holding(Figure::Weight)},
          parent)
{
    auto *row = new QGridLayout;
    EditCph = new QLineEdit;
    EditCz = new QLineEdit;
    btnFind = new QPushButton(QStringLiteral("查找"));
    // Not auto-default, so Enter in an edit searches only through returnPressed and does not also
    // click this button as the dialog's default.
    btnFind->setAutoDefault(false);
    row->addWidget(new QLabel(QStringLiteral("车牌号")), 0, 0);
    row->addWidget(EditCph, 0, 1);
    row->addWidget(new QLabel(QStringLiteral("车主")), 0, 2);
    row->addWidget(EditCz, 0, 3);
    row->addWidget(btnFind, 0, 4);
    row->addWidget(new QLabel(QStringLiteral("查找时，可以输入条件后直接回车！支持模糊匹配查找！")),
                   1, 0, 1, 5);
    searchArea()->addLayout(row);
    connect(btnFind, &QPushButton::clicked, this, &TFormYscl_list::FindClick);
    for (QLineEdit *edit : {EditCph, EditCz})
        connect(edit, &QLineEdit::returnPressed, this, &TFormYscl_list::FindClick);

    followRows();
    // Each LIKE gets the escape clause that SearchPattern's patterns are written for.
    const QString escape = SearchPattern::escapeClause();
    qry1().setSql(QStringLiteral("select cph,cz,cdw from yscl where cph like :_cph") + escape +
                  QStringLiteral(" and cz like :_cz") + escape +
                  QStringLiteral(" order by cz,cph"));
    // A bare % matches any text, so the dialog opens listing every vehicle whose plate and owner
    // are not null.
    openWith(QStringLiteral("%"), QStringLiteral("%"));
}

void TFormYscl_list::FindClick()
{
    guarded([this] {
        openWith(SearchPattern::contains(EditCph->text().trimmed()),
                 SearchPattern::contains(EditCz->text().trimmed()));
    });
}

void TFormYscl_list::openWith(const QString &cphPattern, const QString &czPattern)
{
    // Closed first so that open runs again with the new parameter values.
    qry1().close();
    qry1().setParam(QStringLiteral("_cph"), cphPattern);
    qry1().setParam(QStringLiteral("_cz"), czPattern);
    qry1().open();
}

bool TFormYscl_list::takeCurrentRow()
{
    const QString plate = qry1().fieldByName(QStringLiteral("cph"))->asString();
    // A row without a plate gives no answer, and the picker takes nothing.
    if (plate.isEmpty())
        return false;
    Cph = plate;
    return true;
}

void TFormYscl_list::clearResult()
{
    Cph.clear();
}
