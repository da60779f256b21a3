#pragma once

#include "billwindow.h"

class FeeBill;

// The window of a bill with fee lines: the frame's window whose grid adds the repair team
// ("修理队") and one column per charge type, titled with its name, and the command
// "自动填写杂费". A kind's window adds its header fields and calls `start()`, as the frame's.
class FeeBillWindow : public BillWindow
{
    Q_OBJECT
public:
    FeeBill &feeBill() { return *m_feeBill; }

    // The frame's parts with `unitTitle` heading the piece unit's column; `settlementQuantity`
    // keeps "结算数量".
    static Parts feeParts(const char *unitTitle, bool settlementQuantity);

    void autoFillClick(); // "自动填写杂费"
    QPushButton *autoFillButton = nullptr;

protected:
    FeeBillWindow(std::unique_ptr<FeeBill> bill, const QString &personCaption, const Parts &parts,
                  QWidget *parent);

    // The repair teams are read again before the loading teams are offered anew.
    void labourContractsChanged() override;

private:
    void showFeeColumns();

    FeeBill *m_feeBill = nullptr;
    int m_firstFeeColumn = 0;
};
