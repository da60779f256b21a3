#pragma once

#include "reportwindow.h"

class QComboBox;

// "业务费结算清单": for one salesperson and a settlement day, every contract they brought in
// with the rent and fees it owes in the day's month, the receipts available then, the part
// that counts as rent and the fee earned on it.
class TFormYwfjsqd : public ReportWindow
{
    Q_OBJECT

public:
    explicit TFormYwfjsqd(Tdata &data, QWidget *parent = nullptr);

    QComboBox *cxLookupComboBox1 = nullptr; // "业务员": picked or typed

protected:
    std::optional<QString> ownCondition() override;
    BoundStatement statement(const Conditions &conditions) const override;
    ResultSet worked(ResultSet contracts, const Conditions &conditions) const override;
    void handResult(Report &report) override;

private:
    // The contracts of the list on show, the printout's second data set.
    mutable ResultSet m_contracts;
};

// "业务费总结算表": one row per salesperson with the fees earned on all their contracts up
// to a settlement day, on the rent incurred and on the rent received, split into the day's
// year and earlier years, less their staff salary, loan and repayment records. The run shows
// its progress, with "取消", and keeps the window disabled meanwhile.
class TFormYwfzjsb : public ReportWindow
{
    Q_OBJECT

public:
    explicit TFormYwfzjsb(Tdata &data, QWidget *parent = nullptr);

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    ResultSet worked(ResultSet salespersons, const Conditions &conditions) const override;
    void handResult(Report &report) override;
    bool waitsWithPopup() const override { return false; }

private:
    QWidget *m_progressOwner; // this window, disabled while the progress popup is up
};
