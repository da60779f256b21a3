#pragma once

#include "crosstabwindow.h"
#include "tradestatementqueries.h"

#include <QList>
#include <QStringList>

class QLineEdit;
class QToolButton;
class TFormKhDialog;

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
