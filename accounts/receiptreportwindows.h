#pragma once

#include "reportwindow.h"

class QComboBox;
class Tmain;

// "客户收、付款清单": one contract's receipts and payments in a period; a double click opens the
// voucher of the row, owned by this window when it makes it.
class TFormKhsfkqd : public ReportWindow
{
    Q_OBJECT
public:
    TFormKhsfkqd(Tdata &data, Tmain *main, QWidget *parent = nullptr);

    // The double click: the voucher of the current row, after the right to the voucher window.
    void OpenVoucher();
    // The footers as the grid shows them: the count under 缴费日期 and the total under 金额.
    QStringList FooterTexts() const;

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;

private:
    Tmain *m_main;
};

// "收、付款汇总表": per contract the signed sums of each fee group in a period, of one payment
// method and one direction where chosen.
class TFormKHsfkhzb : public ReportWindow
{
    Q_OBJECT
public:
    explicit TFormKHsfkhzb(Tdata &data, QWidget *parent = nullptr);

    QComboBox *MethodBox = nullptr;    // "缴费方式"
    QComboBox *DirectionBox = nullptr; // "收支类型"

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
    void resultShown() override;

private:
    QList<int> m_methodKeys; // beside the method box's entries after "全部"
    QString m_shownMethod;
};
