/*
 * Lays out two AccountWindow forms. The reward and penalty bill has an object box that follows the
 * chosen role, and the salary bill has a person box over the staff list. Both build their editors
 * through links() or lookupBox(), fill the field grid with addFields(), and call start() last. On
 * the reward bill, the bill reports a role change through roleShown; showObjects() then renames
 * the object caption and switches the columns the object box lists.
 */
#include "internalwindows.h"

#include "fieldlinks.h"
#include "internalaccounts.h"
#include "lookupcombo.h"
#include "stafflookup.h"
#include "tdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{

// A lookup box that writes the key of the row chosen from `list` into `field` of the
// document's row, showing the row's name.
TQLDBLookupComboBox *lookupBox(AccountFrame &frame, const char *field, Query &list, const char *key,
                               const char *listFields, int shown)
{
    auto *box = new TQLDBLookupComboBox;
    // The box's data source is the document's header row. The list source and key field decide
    // which row's key is written to `field`, and `shown` indexes the semicolon-separated list
    // fields to pick the one displayed.
    box->SetDataSource(&frame.header());
    box->SetDataField(QLatin1String(field));
    box->SetListSource(&list);
    box->SetKeyField(QLatin1String(key));
    box->SetListField(QLatin1String(listFields));
    box->SetListFieldIndex(shown);
    box->SetSearchType(stAuto);
    box->SetVisibleButtons({});
    return box;
}

// One caption and editor pair, placed in columns 0 and 1 of a grid row.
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
    // The row after the last pair stretches, keeping the pairs packed at the top of the grid.
    grid->setRowStretch(row, 1);
}

} // namespace

TFormNbygjfgl::TFormNbygjfgl(Tdata &data, QWidget *parent)
    : AccountWindow(std::make_unique<RewardBill>(data), QStringLiteral("单据编号"), parent)
{
    // roles and codes are filled in the same order, so the i-th caption stores the i-th code in
    // fklx.
    QStringList roles;
    QList<int> codes;
    for (const internalaccounts::RoleKind &k : internalaccounts::roleKinds()) {
        roles << k.text;
        codes << k.code;
    }
    RoleBox = links().choice(QStringLiteral("fklx"), roles, codes);
    RoleBox->setToolTip(QStringLiteral("需要先选择正确的角色"));
    ObjectLabel = caption(QStringLiteral("角色对象"));
    // Index 1 of "bh;mc" shows the name, while the key bh is what gets stored in fk_id.
    ObjectBox = lookupBox(bill(), "fk_id", bill().objects(), "bh", "bh;mc", 1);
    ObjectBox->SetDropDownRows(15);
    // Every role's list has the key and the name; its own columns come after it opened.
    m_listReset = bill().objects().events().beforeOpen.add(
        [this](DataSet &) { ObjectBox->SetListField(QStringLiteral("bh;mc")); });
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
    // This is set only after both boxes exist, so showObjects() can use ObjectLabel and ObjectBox
    // whenever the bill reports a role.
    bill().roleShown = [this] { showObjects(); };
    resize(640, 420);
    start();
}

// The boxes go before the lists they show.
TFormNbygjfgl::~TFormNbygjfgl()
{
    // The handler captures this, so it is removed before the window goes; otherwise a later
    // opening of the list would call into a destroyed window.
    bill().objects().events().beforeOpen.remove(m_listReset);
    delete ObjectBox;
}

void TFormNbygjfgl::showObjects()
{
    // An unknown role code gives no kind, and the label and the listed columns then stay as they
    // were.
    const internalaccounts::RoleKind *kind = internalaccounts::roleKind(bill().role());
    if (!kind)
        return;
    ObjectLabel->setText(kind->label);
    // The role's columns are joined with ';', the same separator used in "bh;mc".
    ObjectBox->SetListField(kind->columns.join(u';'));
}

TFormNbjfkgl::TFormNbjfkgl(Tdata &data, QWidget *parent)
    : AccountWindow(std::make_unique<SalaryBill>(data), QStringLiteral("单据编号"), parent)
{
    // The box stores rs_bh and shows xm, the only list field, which is why the index is 0.
    PersonBox = lookupBox(bill(), "rs_bh", bill().staff(), "rs_bh", "xm", 0);
    showStaffColumns(*PersonBox, bill().staff());
    PersonBox->SetDropDownWidth(350);
    // The salary kind texts map, in order, to codes 1, 2 and 3 stored in lx.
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

TFormNbjfkgl::~TFormNbjfkgl()
{
    // PersonBox is deleted explicitly here, as ObjectBox is in the reward window.
    delete PersonBox;
}
