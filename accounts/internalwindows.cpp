#include "internalwindows.h"

#include "fieldlinks.h"
#include "internalaccounts.h"
#include "tdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{

// The names and keys of a list's rows, as the entries of a choice box.
std::pair<QStringList, QList<int>> entriesOf(Query &list, const char *key, const char *name)
{
    std::pair<QStringList, QList<int>> out;
    for (int i = 0; i < list.recordCount(); ++i) {
        DataSet::RecordScope scope(list, i);
        out.first << list.fieldByName(QLatin1String(name))->asString().trimmed();
        out.second << int(list.fieldByName(QLatin1String(key))->asInteger());
    }
    return out;
}

struct FieldRow {
    QWidget *caption;
    QWidget *editor;
};

// Caption and editor pairs down the field grid.
void addFields(QGridLayout *grid, const QList<FieldRow> &fields)
{
    int row = 0;
    for (const FieldRow &f : fields) {
        grid->addWidget(f.caption, row, 0);
        grid->addWidget(f.editor, row, 1);
        ++row;
    }
    grid->setRowStretch(row, 1);
}

} // namespace

TFormNbygjfgl::TFormNbygjfgl(Tdata &data, QWidget *parent)
    : AccountWindow(std::make_unique<RewardBill>(data), QStringLiteral("单据编号"), parent)
{
    QStringList roles;
    QList<int> codes;
    for (const internalaccounts::RoleKind &k : internalaccounts::roleKinds()) {
        roles << k.text;
        codes << k.code;
    }
    RoleBox = links().choice(QStringLiteral("fklx"), roles, codes);
    RoleBox->setToolTip(QStringLiteral("需要先选择正确的角色"));
    ObjectLabel = caption(QStringLiteral("角色对象"));
    ObjectBox = links().choice(QStringLiteral("fk_id"), {}, {});
    ObjectBox->setMaxVisibleItems(15);
    addFields(fieldGrid(),
              {{caption(QStringLiteral("奖罚日期")), links().date(QStringLiteral("rq"))},
               {caption(QStringLiteral("凭证号")), links().text(QStringLiteral("pzh"))},
               {caption(QStringLiteral("奖罚原因")), links().text(QStringLiteral("fkyy"))},
               {caption(QStringLiteral("经手人")), links().text(QStringLiteral("jsr"))},
               {caption(QStringLiteral("奖罚金额")), links().text(QStringLiteral("fkje"))},
               {caption(QStringLiteral("备注")), links().text(QStringLiteral("bz"))},
               {caption(QStringLiteral("角色")), RoleBox},
               {ObjectLabel, ObjectBox}});
    addNotes({QStringLiteral("提示"), QStringLiteral("奖罚金额大于0时"),
              QStringLiteral("，为奖；小于0为"), QStringLiteral("罚")});
    bill().roleShown = [this] { showObjects(); };
    resize(640, 420);
    start();
}

void TFormNbygjfgl::showObjects()
{
    const internalaccounts::RoleKind *kind = internalaccounts::roleKind(bill().role());
    if (kind)
        ObjectLabel->setText(kind->label);
    const auto [names, keys] = entriesOf(bill().objects(), "bh", "mc");
    links().setChoices(ObjectBox, names, keys);
}

TFormNbjfkgl::TFormNbjfkgl(Tdata &data, QWidget *parent)
    : AccountWindow(std::make_unique<SalaryBill>(data), QStringLiteral("单据编号"), parent)
{
    const auto [names, keys] = entriesOf(bill().staff(), "rs_bh", "xm");
    PersonBox = links().choice(QStringLiteral("rs_bh"), names, keys);
    KindBox = links().choice(QStringLiteral("lx"), internalaccounts::salaryKinds(), {1, 2, 3});
    addFields(fieldGrid(),
              {{caption(QStringLiteral("姓名")), PersonBox},
               {caption(QStringLiteral("日期")), links().date(QStringLiteral("rq"))},
               {caption(QStringLiteral("类型")), KindBox},
               {caption(QStringLiteral("经手人")), links().text(QStringLiteral("jsr"))},
               {caption(QStringLiteral("金额")), links().text(QStringLiteral("jh"))},
               {caption(QStringLiteral("凭证号")), links().text(QStringLiteral("pzh"))},
               {caption(QStringLiteral("备注")), links().text(QStringLiteral("bz"))}});
    resize(640, 400);
    start();
}
