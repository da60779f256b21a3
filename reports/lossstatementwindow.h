#pragma once

#include "crosstabwindow.h"
#include "lossstatement.h"

// "材料丢损对帐单": the loss statement of a lease-out contract (lossstatement.h) in a
// cross-tab.
class TFormCltsdzd : public CrossTabWindow
{
    Q_OBJECT

public:
    explicit TFormCltsdzd(Tdata &data, QWidget *parent = nullptr);

protected:
    bool build(CrossTab &table, const ReportConditions &conditions) override;

private:
    lossstatement::Layout m_layout;
};
