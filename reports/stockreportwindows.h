#pragma once

#include "reportwindow.h"

class MaterialList;
class QCheckBox;

// What the two movement reports share: a warehouse and a period, and the movements under the
// bands "入库", "出库", "盘点", "结存" and "费用", after two columns under the first band.
class StockMovementWindow : public ReportWindow
{
    Q_OBJECT

protected:
    struct Layout {
        const char *caption;
        const char *firstBand;
        QList<Column> firstColumns;
        const char *difference, *opening, *closing; // the captions that differ
        int reportTemplate;
        RowShaper shaper;
    };
    StockMovementWindow(Tdata &data, const Layout &layout, QWidget *parent);

private:
    static QList<Column> columnsOf(const Layout &layout);
};

// "材料进出汇总表": per material name, the opening stock, the movements of the period, the
// stock-count differences and the closing stock of a warehouse in settlement units.
class TCljchzb : public StockMovementWindow
{
    Q_OBJECT

public:
    explicit TCljchzb(Tdata &data, QWidget *parent = nullptr);

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
};

// "材料进出明细表": the same per specification in pieces, of one material name or all, grouped
// by material name with the group's settlement units below.
class TFormCLggjshzb : public StockMovementWindow
{
    Q_OBJECT

public:
    explicit TFormCLggjshzb(Tdata &data, QWidget *parent = nullptr);

    MaterialList *cbb1 = nullptr; // "材料名称", 0 for "所有材料"
    QCheckBox *chk1 = nullptr;    // "不显示统计数为零的材料"

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
    void resultShown() override;

private:
    QString m_materialText; // of the last run, for the printout
};

// The windows of one design over a warehouse: the asset summaries, the stock-count reports and
// the purchase and sale summaries, one row of stockReports() each.
enum class StockReportKind { AssetDetail, AssetSummary, CountList, CountSummary, Purchases, Sales };
using StockReport = ReportRow<StockReportKind>;

const QList<StockReport> &stockReports();

class StockReportWindow : public ReportWindow
{
    Q_OBJECT

public:
    StockReportWindow(Tdata &data, const StockReport &report, QWidget *parent = nullptr);

    const StockReport &report() const { return m_report; }
    QPushButton *SecondPrintButton = nullptr; // "打印样式二"

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;

private:
    static QList<Column> columnsOf(StockReport::Kind kind);

    const StockReport &m_report;
};
