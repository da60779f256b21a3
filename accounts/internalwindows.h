#pragma once

#include "accountwindow.h"
#include "rewardbill.h"
#include "salarybill.h"

class QComboBox;
class QLabel;
class TQLDBLookupComboBox;

// "内部奖罚管理": one reward or penalty at a time; the object box lists the role's objects.
class TFormNbygjfgl : public AccountWindow
{
    Q_OBJECT
public:
    explicit TFormNbygjfgl(Tdata &data, QWidget *parent = nullptr);
    ~TFormNbygjfgl() override;

    RewardBill &bill() { return static_cast<RewardBill &>(frame()); }
    void LoadBill(int key) { bill().LoadBill(key); }

    QComboBox *RoleBox = nullptr;             // "角色"
    QLabel *ObjectLabel = nullptr;            // "姓名", "车牌号"... as the role names it
    TQLDBLookupComboBox *ObjectBox = nullptr; // "角色对象", over the role's objects

private:
    void showObjects();

    int m_listReset = 0; // of the object list's opening
};

// "内部借、发款管理": one salary payment, loan or repayment at a time.
class TFormNbjfkgl : public AccountWindow
{
    Q_OBJECT
public:
    explicit TFormNbjfkgl(Tdata &data, QWidget *parent = nullptr);
    ~TFormNbjfkgl() override;

    SalaryBill &bill() { return static_cast<SalaryBill &>(frame()); }
    void LoadBill(int key) { bill().LoadBill(key); }

    TQLDBLookupComboBox *PersonBox = nullptr; // "姓名", over the staff
    QComboBox *KindBox = nullptr;             // "类型"
};
