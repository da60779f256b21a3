#pragma once

#include "operatorrights.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class Tdata;

// The operators and rights window: the operator list, the check-box tree of the main menu
// (made from the menu table, so the tree and the menu cannot disagree), the bound warehouse
// and employee, and the company-wide edit rights. The rules live in RightsAdmin.
class TFormGxgl : public QWidget
{
    Q_OBJECT
public:
    explicit TFormGxgl(Tdata &data, QWidget *parent = nullptr);

    static QString saveFailedMessage(); // the head of the message of a failed save
    static QString staleGrantsMessage(int count);

    // The ids of the operators in the order of the list.
    const QList<int> &operatorIds() const { return m_ids; }
    int selectedOperator() const; // 0 when the list is empty

    void LoadUsers(int select = 0); // selects `select` when listed, else the first
    void BuildMenuTree();
    void ShowGrants();
    // The ticked second-level nodes, in tree order.
    QList<MenuGrant> tickedGrants() const;
    void setTicked(int x, int y, bool ticked);
    bool isTicked(int x, int y) const;
    // "保存权限": answers whether the save was committed.
    bool SaveRights();
    void AddUser();
    void ChangePassword();
    void DeleteUser();

    QTabWidget *PageControl1 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QComboBox *cbWarehouse = nullptr;    // "绑定仓库(新)"
    QComboBox *cbEmployee = nullptr;     // "绑定操作员(新)"
    QButtonGroup *RadioGroup1 = nullptr; // "单据修改权限"
    QButtonGroup *RadioGroup2 = nullptr; // "合同修改权限"
    QPushButton *btnAdd = nullptr;
    QPushButton *btnPassword = nullptr;
    QPushButton *btnDelete = nullptr;
    QList<QPushButton *> btnSave; // one on each tab
    QPushButton *btnClose = nullptr;

private:
    QTreeWidgetItem *node(int x, int y) const;
    void fillWarehouses();
    void fillEmployees(const QString &keep = QString());
    void showBinding(const OperatorRecord &record);
    void setEditable(bool editable);

    Tdata &m_data;
    OperatorRights m_rights;
    QList<int> m_ids;
};
