#pragma once

#include "assetledgerqueries.h"
#include "crosstabwindow.h"

#include <QList>

class QCheckBox;

class AssetLedgerWindow : public CrossTabWindow
{
    Q_OBJECT

public:
    AssetLedgerWindow(Tdata &data, const AssetLedger &ledger, QWidget *parent = nullptr);

    const AssetLedger &ledger() const { return m_ledger; }
    QCheckBox *cxCheckBox1 = nullptr; // "列宽自适应"

protected:
    bool build(CrossTab &table, const ReportConditions &conditions) override;
    void addVariables(TFormF_print &printer, const ReportConditions &shown) const override;

private:
    void layOut(CrossTab &table) const;

    const AssetLedger &m_ledger;
    QList<assetledgers::Material> m_materials; // the columns, fixed for the window's life
};

// "业务发生汇总表": every open contract's net material out and in storage since the beginning,
// under the bands "在租" and "暂存".
class TFormYwfshzb : public CrossTabWindow
{
    Q_OBJECT

public:
    explicit TFormYwfshzb(Tdata &data, QWidget *parent = nullptr);

protected:
    bool build(CrossTab &table, const ReportConditions &conditions) override;
    void addVariables(TFormF_print &printer, const ReportConditions &shown) const override;

private:
    void layOut(CrossTab &table) const;

    QList<assetledgers::Material> m_rented, m_stored;
};
