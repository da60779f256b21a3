#pragma once

#include "crosstabwindow.h"

#include <QList>
#include <QStringList>

class QLineEdit;
class QToolButton;
class RemoteConnection;
class TFormKhDialog;

// The statements of material bought from, or sold to, one customer: either its bills outside
// any contract (a customer picked alone) or those of one contract, per date, one column per
// material name. Two windows of one design, one row of tradeStatements() each.
struct TradeStatement {
    const char *windowClass; // as the menu table names it
    const char *caption;
    const char *headerTable;
    const char *lineTable;
    const char *emptyMessage;
    bool printsProject; // "gcmc" names the contract's project; else it stays empty
};

const QList<TradeStatement> &tradeStatements();

namespace tradestatements
{

// The customer the statement is about; key 0 for none.
struct Customer {
    int khBh = 0;
    QString khdm;
    QString khqc;
};

// The customer of contract `htBh`.
Customer customerOf(RemoteConnection &rado, int htBh);

// Reads the statement of the bills of customer `khBh` under contract `htBh` (0: outside any
// contract) over `start`..`end` into `table`: columns by position, one per material name and
// unit, in name order, their trimmed names in `materialNames`. False when there is no bill.
bool build(RemoteConnection &rado, const TradeStatement &statement, int htBh, int khBh, QDate start,
           QDate end, CrossTab &table, QStringList &materialNames);

} // namespace tradestatements

class TradeStatementWindow : public CrossTabWindow
{
    Q_OBJECT

public:
    TradeStatementWindow(Tdata &data, const TradeStatement &statement, QWidget *parent = nullptr);

    QLineEdit *CustomerEdit = nullptr; // "客户编号": the customer's code
    QToolButton *CustomerButton = nullptr;

    const tradestatements::Customer &customer() const { return m_customer; }
    // The customer picker: a customer on its answer, none otherwise; the contract is cleared
    // either way.
    void ChooseCustomer();
    // Only the material names of the columns, in column order.
    const QStringList &MaterialNames() const { return m_materialNames; }

protected:
    bool refused(const ReportConditions &conditions) override;
    bool build(CrossTab &table, const ReportConditions &conditions) override;
    void addVariables(TFormF_print &printer, const ReportConditions &shown) const override;

private:
    void contractChanged();
    void showCustomer();

    const TradeStatement &m_statement;
    tradestatements::Customer m_customer;
    tradestatements::Customer m_shownCustomer; // of the rows shown
    QStringList m_materialNames;
    TFormKhDialog *m_customerPicker = nullptr;
    bool m_clearingContract = false;
};
