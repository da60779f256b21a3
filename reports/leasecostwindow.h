#pragma once

#include "crosstabwindow.h"

#include <QStringList>

class QDateEdit;
class QLineEdit;
class QToolButton;

// "租赁费用统计表": for the picked contracts, one row each on the settlement day with the
// quantities out and the prices by material name, the month's charges, the receipts and
// what is still receivable with late fees.
class TFormZlfytjb : public CrossTabWindow
{
    Q_OBJECT

public:
    TFormZlfytjb(Tdata &data, QStringList &selectedContracts, QWidget *parent = nullptr);

    // "指定合同": the multi-contract picker; the edit shows the first number picked.
    void ChooseContracts();

    QLineEdit *cxButtonEdit1 = nullptr; // "指定合同"
    QToolButton *btnContracts = nullptr;
    QDateEdit *cxDateEdit1 = nullptr; // "结算日期"

protected:
    ReportConditions conditions() const override;
    bool refused(const ReportConditions &conditions) override;
    bool build(CrossTab &table, const ReportConditions &conditions) override;
    void handReport(Report &report, const ReportConditions &shown) override;

private:
    QStringList &m_selected; // the main window's picked contracts, shared by every picker
};
