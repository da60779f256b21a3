#pragma once

#include "reportwindow.h"

class Query;
class TQLDBLookupComboBox;

// The windows of one design over a warehouse and a period: the loss lists and the
// compensation lists, one row of warehouseLossReports() each.
enum class WarehouseLossKind { LossList, LossSummary, CompensationList, CompensationSummary };
using WarehouseLossReport = ReportRow<WarehouseLossKind>;

const QList<WarehouseLossReport> &warehouseLossReports();

class WarehouseLossWindow : public ReportWindow
{
    Q_OBJECT

public:
    WarehouseLossWindow(Tdata &data, const WarehouseLossReport &report, QWidget *parent = nullptr);
    ~WarehouseLossWindow() override;

    const WarehouseLossReport &report() const { return m_report; }
    QPushButton *SecondPrintButton = nullptr;     // "打印样式二"
    TQLDBLookupComboBox *ChargeTypeBox = nullptr; // "丢损类型", of the loss list

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
    std::optional<QString> ownCondition() override;
    bool prepared(const Conditions &conditions) override;
    QStringList unreadableDocuments(const Conditions &conditions) override;

private:
    static QList<Column> columnsOf(WarehouseLossReport::Kind kind);
    // The loss list's charge type, none for the other lists.
    std::optional<int> chargeType() const;

    const WarehouseLossReport &m_report;
    std::unique_ptr<Query> m_chargeTypes;
};
