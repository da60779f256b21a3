#pragma once

#include "reportwindow.h"

// "材料丢损汇总表": what a contract's loss lines of a period come to, per charge category,
// material name, charge type and the contract's own price, with the subtotal at four
// decimals. A lease-out contract counts its storage and return bills' lines; a sublease its
// sublease-in lines less its sublease-return lines. A line the contract has no price for is
// not counted.
namespace losssummary
{

BoundStatement statement(int htBh, bool sublease, QDate start, QDate end);

} // namespace losssummary

class TFormCltshzb1 : public ReportWindow
{
    Q_OBJECT

public:
    explicit TFormCltshzb1(Tdata &data, QWidget *parent = nullptr);

    // The subtotals' sum as the footer shows it.
    QString FooterText() const;

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
};
