#pragma once

#include "finalsettlement.h"
#include "query.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class TFormF_print;
class TQLDBGrid;
class Tdata;

// "结清合同管理": the final-settled contracts, the reprint of a stored statement, the print of
// the list, the cancel of a settlement and the delete of a settled contract.
class TFormkhmx : public QWidget
{
    Q_OBJECT

public:
    explicit TFormkhmx(Tdata &data, QWidget *parent = nullptr);

    QLineEdit *EditHtbh = nullptr; // "合同编号"
    QLineEdit *EditKhmc = nullptr; // "客户名称"
    QPushButton *btnFind = nullptr, *btnCancel = nullptr, *btnPrintStatement = nullptr,
                *btnPrintList = nullptr, *btnDelete = nullptr, *btnClose = nullptr;
    TQLDBGrid *Grid = nullptr;
    Query &qryhtjsqd1() { return m_list; }

    void FindClick();           // "查找"
    void CancelClick();         // "取消总结算"
    void PrintStatementClick(); // "打印结帐单"
    void PrintListClick();      // "打印清单"
    void DeleteClick();         // "删除合同"
    // The prints handed to a grid printer; false when there is nothing to print.
    bool PrepareStatementPrint(TFormF_print &printer);
    bool PrepareListPrint(TFormF_print &printer);

private:
    int currentContract() const;
    void openList(const QString &htbh, const QString &khmc);
    // Cancels or deletes the contract of the current row, while it is settled as listed; the
    // list is read again once it is done.
    using Change = bool (finalsettlement::SettledChanges::*)(int, const QDate &, OperatorVoice &);
    void change(Change change);

    Tdata &m_data;
    Query m_list;
    Query m_lines; // qry1: the stored statement of the reprint
    finalsettlement::SettledChanges m_changes;
};
