/*
 * Builds and runs the operators-and-rights window. The constructor lays out two tabs, fills the
 * menu tree and the warehouse and employee lists, then loads the operators. Choosing an operator
 * in ListBox1 runs ShowGrants, which ticks that operator's grants and shows its bindings.
 * SaveRights gathers the ticks, the bindings and the company-wide edit rights into a RightsSave
 * and passes it to OperatorRights. m_ids runs parallel to ListBox1's rows and is how a row maps
 * back to an operator number.
 */
#include "rightswindow.h"

#include "messageboxvoice.h"
#include "messages.h"
#include "operatordialog.h"
#include "popups.h"
#include "tdata.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace
{

// The menu table's x and y of each leaf, stored on the tree item so tickedGrants can read them
// back as a MenuGrant.
constexpr int XRole = Qt::UserRole;
constexpr int YRole = Qt::UserRole + 1;

// A combo box that asks for its list anew each time it drops down.
class RefreshingCombo : public QComboBox
{
public:
    // Optional; when unset, the popup opens with the list as it is.
    std::function<void()> beforePopup;
    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

// Each radio's id is its index in items, so checkedId 0 or 1 names the first or second option, and
// -1 means none is checked.
QButtonGroup *radioGroup(QWidget *owner, QVBoxLayout *into, const QString &caption,
                         const QStringList &items)
{
    auto *box = new QGroupBox(caption);
    auto *layout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(owner);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i));
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    into->addWidget(box);
    return group;
}

QPushButton *clearButton(QComboBox *combo)
{
    auto *button = new QPushButton(QStringLiteral("清空"));
    // Index -1 is how SaveRights recognises no binding: ckBh becomes -1 and rsbh stays unset.
    QObject::connect(button, &QPushButton::clicked, combo, [combo] { combo->setCurrentIndex(-1); });
    return button;
}

} // namespace

TFormGxgl::TFormGxgl(Tdata &data, QWidget *parent) : QWidget(parent), m_data(data), m_rights(data)
{
    setWindowTitle(QStringLiteral("用户权限管理"));
    // The whole menu tree of a tab at a glance on a usual screen.
    resize(760, 680);
    auto *outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget;
    outer->addWidget(PageControl1);

    auto *page1 = new QWidget;
    auto *grid = new QGridLayout(page1);
    ListBox1 = new QListWidget;
    ListBox1->setMaximumWidth(180);
    TreeView1 = new QTreeWidget;
    TreeView1->setHeaderHidden(true);
    grid->addWidget(ListBox1, 0, 0);
    grid->addWidget(TreeView1, 0, 1);
    auto *bindings = new QGridLayout;
    cbWarehouse = new QComboBox;
    auto *employee = new RefreshingCombo;
    // Refills from the server on each drop-down, passing the current code so the selection
    // survives while that employee is still listed.
    employee->beforePopup = [this] { fillEmployees(cbEmployee->currentData().toString()); };
    cbEmployee = employee;
    bindings->addWidget(new QLabel(QStringLiteral("绑定仓库(新)")), 0, 0);
    bindings->addWidget(cbWarehouse, 0, 1);
    bindings->addWidget(clearButton(cbWarehouse), 0, 2);
    bindings->addWidget(new QLabel(QStringLiteral("绑定操作员(新)")), 1, 0);
    bindings->addWidget(cbEmployee, 1, 1);
    bindings->addWidget(clearButton(cbEmployee), 1, 2);
    grid->addLayout(bindings, 1, 0, 1, 2);
    auto *startingHint = new QLabel(RightsAdmin::startingCommandsHint());
    startingHint->setWordWrap(true);
    grid->addWidget(startingHint, 2, 0, 1, 2);
    auto *row = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("添加用户"));
    btnPassword = new QPushButton(QStringLiteral("修改密码"));
    btnDelete = new QPushButton(QStringLiteral("删除用户"));
    // The first of two save buttons; the second is on the data-rights tab. Both are connected to
    // SaveRights and both are switched by setEditable.
    btnSave.append(new QPushButton(QStringLiteral("保存权限")));
    btnClose = new QPushButton(QStringLiteral("关闭"));
    for (QPushButton *b : {btnAdd, btnPassword, btnDelete, btnSave.first(), btnClose})
        row->addWidget(b);
    grid->addLayout(row, 3, 0, 1, 2);
    PageControl1->addTab(page1, QStringLiteral("功能权限"));

    auto *page2 = new QWidget;
    auto *column = new QVBoxLayout(page2);
    RadioGroup1 = radioGroup(this, column, QStringLiteral("单据修改权限"),
                             {QStringLiteral("只有系统管理员可以修改单据"),
                              QStringLiteral("只有系统管理员及单据建立人可以修改单据")});
    RadioGroup2 = radioGroup(this, column, QStringLiteral("合同修改权限"),
                             {QStringLiteral("只有系统管理员可以修改合同"),
                              QStringLiteral("有查看合同的人都可以修改合同")});
    column->addStretch();
    auto *row2 = new QHBoxLayout;
    btnSave.append(new QPushButton(QStringLiteral("保存权限")));
    auto *close2 = new QPushButton(QStringLiteral("关闭"));
    row2->addStretch();
    row2->addWidget(btnSave.last());
    row2->addWidget(close2);
    column->addLayout(row2);
    PageControl1->addTab(page2, QStringLiteral("数据权限"));

    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ShowGrants(); });
    connect(btnAdd, &QPushButton::clicked, this, &TFormGxgl::AddUser);
    connect(btnPassword, &QPushButton::clicked, this, &TFormGxgl::ChangePassword);
    connect(btnDelete, &QPushButton::clicked, this, &TFormGxgl::DeleteUser);
    for (QPushButton *b : btnSave)
        connect(b, &QPushButton::clicked, this, &TFormGxgl::SaveRights);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(close2, &QPushButton::clicked, this, &QWidget::close);

    // The order matters. The tree and both combo lists must be filled before LoadUsers, because it
    // ends in ShowGrants, which ticks tree nodes and looks up bindings with findData.
    BuildMenuTree();
    fillWarehouses();
    fillEmployees();
    LoadUsers();
    const CompanySettings &company = m_data.companySettings();
    // A nonzero setting checks the second option, id 1; SaveRights maps id 1 back to 1 and
    // anything else to 0.
    RadioGroup1->button(company.BillEditRight != 0 ? 1 : 0)->setChecked(true);
    RadioGroup2->button(company.ContractEditRight != 0 ? 1 : 0)->setChecked(true);
}

QString TFormGxgl::saveFailedMessage()
{
    return OperatorRights::saveFailedMessage();
}

QString TFormGxgl::staleGrantsMessage(int count)
{
    return QStringLiteral("该用户有%1项权限对应的菜单项已不存在，这些权限不再生效，但没有被删除。"
                          "请核对该用户的权限，勾选所需的菜单项后点击“保存权限”，"
                          "保存后这些失效的权限即被清除。")
        .arg(count);
}

int TFormGxgl::selectedOperator() const
{
    const int row = ListBox1->currentRow();
    // No current row (-1), or a row past the end of m_ids, gives 0, which the callers treat as no
    // operator.
    return row >= 0 && row < m_ids.size() ? m_ids.at(row) : 0;
}

void TFormGxgl::LoadUsers(int select)
{
    QList<OperatorRecord> list;
    try {
        list = m_rights.admin().operators();
    } catch (const RemoteError &e) {
        Messages::error(this, e.message());
    }
    // Without the blocker, clear and setCurrentRow would fire currentRowChanged and run ShowGrants
    // more than once; it is called once at the end instead.
    const QSignalBlocker blocker(ListBox1);
    ListBox1->clear();
    m_ids.clear();
    // For operators 3, 7 and 9 with select 7, selectRow becomes 1. For select 0 nothing matches
    // and the first row stays chosen.
    int selectRow = list.isEmpty() ? -1 : 0;
    for (const OperatorRecord &r : list) {
        if (r.bh == select)
            selectRow = int(m_ids.size());
        ListBox1->addItem(r.name);
        m_ids.append(r.bh);
    }
    ListBox1->setCurrentRow(selectRow);
    ShowGrants();
}

void TFormGxgl::BuildMenuTree()
{
    const MenuTable &menu = MenuTable::instance();
    TreeView1->clear();
    // One root carries the program title. Top menus are its children and menu entries are their
    // leaves, two levels deep, which node and tickedGrants rely on.
    auto *root = new QTreeWidgetItem(TreeView1, {Messages::programTitle()});
    for (int top : menu.topMenus()) {
        const MenuEntry &m = menu.entry(top);
        auto *item = new QTreeWidgetItem(root, {m.caption});
        // Auto-tristate lets Qt derive a top menu's state from its leaves; only the leaves carry x
        // and y.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        item->setCheckState(0, Qt::Unchecked);
        for (int child : m.children) {
            const MenuEntry &e = menu.entry(child);
            auto *leaf = new QTreeWidgetItem(item, {e.caption});
            leaf->setFlags(leaf->flags() | Qt::ItemIsUserCheckable);
            leaf->setCheckState(0, Qt::Unchecked);
            leaf->setData(0, XRole, e.x);
            leaf->setData(0, YRole, e.y);
        }
    }
    TreeView1->expandAll();
}

QTreeWidgetItem *TFormGxgl::node(int x, int y) const
{
    QTreeWidgetItem *root = TreeView1->topLevelItem(0);
    // Finds a leaf by position: the x-th top menu, then its y-th child. Out-of-range coordinates
    // give nullptr, so setTicked ignores them and isTicked answers false.
    if (!root || x < 0 || x >= root->childCount())
        return nullptr;
    QTreeWidgetItem *menu = root->child(x);
    return y >= 0 && y < menu->childCount() ? menu->child(y) : nullptr;
}

void TFormGxgl::setTicked(int x, int y, bool ticked)
{
    if (QTreeWidgetItem *item = node(x, y))
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

bool TFormGxgl::isTicked(int x, int y) const
{
    const QTreeWidgetItem *item = node(x, y);
    // A partially checked item never counts.
    return item && item->checkState(0) == Qt::Checked;
}

QList<MenuGrant> TFormGxgl::tickedGrants() const
{
    QList<MenuGrant> list;
    QTreeWidgetItem *root = TreeView1->topLevelItem(0);
    for (int x = 0; root && x < root->childCount(); ++x) {
        for (int y = 0; y < root->child(x)->childCount(); ++y) {
            const QTreeWidgetItem *item = root->child(x)->child(y);
            if (item->checkState(0) == Qt::Checked)
                list.append({item->data(0, XRole).toInt(), item->data(0, YRole).toInt()});
        }
    }
    return list;
}

// A grant the menu no longer has is told, never acted on: the operator's stale rows go at the
// next save of that operator, and nobody else's grants are touched. A failure to read leaves
// the operator's rights unsaveable until they could be shown, so a save can never write an
// empty tree over grants it did not see.
void TFormGxgl::ShowGrants()
{
    QTreeWidgetItem *root = TreeView1->topLevelItem(0);
    // Every leaf is unticked first, so the previous operator's grants do not stay visible.
    for (int x = 0; root && x < root->childCount(); ++x)
        for (int y = 0; y < root->child(x)->childCount(); ++y)
            root->child(x)->child(y)->setCheckState(0, Qt::Unchecked);
    const int user = selectedOperator();
    // Re-enabled for each operator, so a read failure for one operator does not lock saving for
    // the next.
    setEditable(true);
    if (user == 0) {
        // With no operator, the bindings are reset from an empty record.
        showBinding({});
        return;
    }
    try {
        const OperatorGrants grants = m_rights.admin().grants(user);
        for (const MenuGrant &g : grants.valid)
            setTicked(g.x, g.y, true);
        showBinding(m_rights.admin().binding(user));
        if (!grants.stale.isEmpty())
            Messages::warning(this, staleGrantsMessage(int(grants.stale.size())));
    } catch (const RemoteError &e) {
        setEditable(false);
        Messages::error(this, e.message());
    }
}

void TFormGxgl::setEditable(bool editable)
{
    for (QPushButton *b : btnSave)
        b->setEnabled(editable);
}

void TFormGxgl::fillWarehouses()
{
    cbWarehouse->clear();
    try {
        Query &list = m_data.ADO_CK();
        // The warehouse query belongs to Tdata. It is opened only when not yet active, then walked
        // from its first row.
        if (!list.active())
            list.open();
        for (list.first(); !list.eof(); list.next())
            cbWarehouse->addItem(list.fieldByName(QStringLiteral("ckmc"))->value().toString(),
                                 list.fieldByName(QStringLiteral("ck_bh"))->value().toInt());
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromStdString(e.what()));
    }
    // No warehouse is preselected; showBinding chooses one for each operator.
    cbWarehouse->setCurrentIndex(-1);
}

void TFormGxgl::fillEmployees(const QString &keep)
{
    // Blocks the combo's signals during the clear and refill.
    const QSignalBlocker blocker(cbEmployee);
    cbEmployee->clear();
    try {
        for (const auto &[code, name] : m_rights.admin().employees())
            cbEmployee->addItem(name, code);
    } catch (const RemoteError &e) {
        Messages::error(this, e.message());
    }
    // An empty keep, or a code no longer listed, leaves nothing selected.
    cbEmployee->setCurrentIndex(keep.isEmpty() ? -1 : cbEmployee->findData(keep));
}

void TFormGxgl::showBinding(const OperatorRecord &record)
{
    // A ckBh of -1 means no warehouse is bound. A warehouse missing from the list also gives -1
    // through findData.
    cbWarehouse->setCurrentIndex(record.ckBh == -1 ? -1 : cbWarehouse->findData(record.ckBh));
    int employee = record.rsbh.isEmpty() ? -1 : cbEmployee->findData(record.rsbh);
    if (employee < 0 && !record.rsbh.isEmpty()) {
        // An employee no longer in the staff list stays bound until the binding is changed.
        cbEmployee->addItem(record.rsxm, record.rsbh);
        employee = cbEmployee->count() - 1;
    }
    cbEmployee->setCurrentIndex(employee);
}

bool TFormGxgl::SaveRights()
{
    RightsSave save;
    // checkedId returns -1 when neither option is checked, and that saves as 0.
    save.billEditRight = RadioGroup1->checkedId() == 1 ? 1 : 0;
    save.contractEditRight = RadioGroup2->checkedId() == 1 ? 1 : 0;
    save.userNo = selectedOperator();
    save.grants = tickedGrants();
    // Stores -1 when no warehouse is chosen, mirroring showBinding.
    save.ckBh = cbWarehouse->currentIndex() >= 0 ? cbWarehouse->currentData().toInt() : -1;
    // With no employee chosen, rsbh and rsxm keep the values RightsSave starts with.
    if (cbEmployee->currentIndex() >= 0) {
        save.rsbh = cbEmployee->currentData().toString();
        save.rsxm = cbEmployee->currentText();
    }
    MessageBoxVoice voice(this);
    // Returns the result of OperatorRights::save, which the caller reads as whether the save was
    // committed.
    return m_rights.save(save, voice);
}

void TFormGxgl::AddUser()
{
    // A new operator: Edit1 is enabled, and LoadUser(0) loads no existing record.
    TFormAppend_user dialog(m_data, TFormAppend_user::Mode::Administration, LoginSettings(), this);
    dialog.setWindowTitle(QStringLiteral("添加用户"));
    dialog.Edit1->setEnabled(true);
    dialog.LoadUser(0);
    const bool added = ModalRun::exec(dialog) == QDialog::Accepted;
    // After a successful add the new operator is selected; otherwise the previous selection is
    // restored by id.
    LoadUsers(added ? dialog.userId() : selectedOperator());
}

void TFormGxgl::ChangePassword()
{
    const int user = selectedOperator();
    if (user == 0)
        return;
    TFormAppend_user dialog(m_data, TFormAppend_user::Mode::Administration, LoginSettings(), this);
    dialog.setWindowTitle(QStringLiteral("修改密码"));
    // Edit1 is disabled here, unlike in AddUser, while the selected operator's record is loaded.
    dialog.Edit1->setEnabled(false);
    dialog.LoadUser(user);
    ModalRun::exec(dialog);
}

void TFormGxgl::DeleteUser()
{
    const int user = selectedOperator();
    if (user == 0)
        return;
    MessageBoxVoice voice(this);
    // The list reloads only when the removal succeeded, and it then selects the first operator.
    if (m_rights.removeOperator(user, voice))
        LoadUsers();
}
