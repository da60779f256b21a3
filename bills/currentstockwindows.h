#pragma once

#include "currentstock.h"
#include "listreportwindow.h"
#include "warehouselookup.h"

class QCheckBox;

// What the two current stock windows share: the warehouse box over the list of `ADO_CKKC`.
class CurrentStockWindow : public ListReportWindow
{
    Q_OBJECT

public:
    void Statistics() { Run(); } // "统计"

    Query &ADO_CKKC;
    WarehouseList *ComboBox1 = nullptr; // "仓库名称"

protected:
    CurrentStockWindow(Tdata &data, const char *caption, const QList<Column> &columns,
                       int reportTemplate, QWidget *parent);

    int selectedWarehouse() const;
    // Whether the warehouse holds a bill whose figure `statement` counts is not a finite
    // number: the operator is told which bills, and the list shows no stock, whose sum would
    // count the figure as 0.
    bool figuresUnreadable(const BoundStatement &statement);
};

// "材料当前库存汇总表": one row per material name of the warehouse.
class TClkc : public CurrentStockWindow
{
    Q_OBJECT

public:
    explicit TClkc(Tdata &data, QWidget *parent = nullptr);

protected:
    std::optional<BoundStatement> prepareRun() override;
    ResultSet shaped(ResultSet rows) const override;
    void handReport() override;
    bool conditionsMatchFigures() const override;

private:
    int m_shownWarehouse = -1;
};

// "材料当前库存明细表": one row per specification of the warehouse, of every material or one.
class TinputClmc : public CurrentStockWindow
{
    Q_OBJECT

public:
    explicit TinputClmc(Tdata &data, QWidget *parent = nullptr);

    MaterialList *ComboBox2 = nullptr; // "材料名称", 0 for "所有材料"
    QCheckBox *CheckBox1 = nullptr;    // "不显示库存件数为零的材料"

protected:
    std::optional<BoundStatement> prepareRun() override;
    ResultSet shaped(ResultSet rows) const override;
    void handReport() override;

private:
    QString m_warehouseText, m_materialText; // of the last "统计", for the printout
};
