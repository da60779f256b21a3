#pragma once

#include "currentstock.h"
#include "query.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class Tdata;
class TQLDBGrid;

// What the two current stock windows share: the warehouse box, "统计", "打印" (with
// "报表设计" for the administrator), "关闭" and the read-only grid over `ADO_CKKC`.
class CurrentStockWindow : public QWidget
{
    Q_OBJECT

public:
    void Statistics(); // "统计"
    void Print();      // "打印": nothing before the first "统计"
    void Design();     // "报表设计"

    Query ADO_CKKC;
    QComboBox *ComboBox1 = nullptr; // "仓库名称"
    TQLDBGrid *QLDBGrid1 = nullptr;
    QPushButton *cxButton1 = nullptr, *cxButton2 = nullptr, *cxButton3 = nullptr;

protected:
    struct Column {
        const char *field;
        const char *caption;
        const char *footerText; // a fixed footer text, or null
        bool footerSum;
    };
    CurrentStockWindow(Tdata &data, const QString &caption, const QList<Column> &columns,
                       int reportTemplate, QWidget *parent);

    int selectedWarehouse() const;
    QHBoxLayout *filterBar() const { return m_filters; }

    // The statement of a run for the boxes as they stand now.
    virtual currentstock::Statement prepareRun() = 0;
    // The variables and data set of the printout.
    virtual void handReport() = 0;
    // Whether the figures shown still belong to what the boxes show.
    virtual bool boxesMatchFigures() const { return true; }

    Tdata &m_data;

private:
    QHBoxLayout *m_filters;
    int m_template;
};

// "材料当前库存汇总表": one row per material name of the warehouse.
class TClkc : public CurrentStockWindow
{
    Q_OBJECT

public:
    explicit TClkc(Tdata &data, QWidget *parent = nullptr);

protected:
    currentstock::Statement prepareRun() override;
    void handReport() override;
    bool boxesMatchFigures() const override;

private:
    int m_shownWarehouse = -1;
};

// "材料当前库存明细表": one row per specification of the warehouse, of every material or one.
class TinputClmc : public CurrentStockWindow
{
    Q_OBJECT

public:
    explicit TinputClmc(Tdata &data, QWidget *parent = nullptr);

    QComboBox *ComboBox2 = nullptr; // "材料名称", 0 for "所有材料"
    QCheckBox *CheckBox1 = nullptr; // "不显示库存件数为零的材料"

protected:
    currentstock::Statement prepareRun() override;
    void handReport() override;

private:
    QString m_warehouseText, m_materialText; // of the last "统计", for the printout
};
