#pragma once

#include "contractoverview.h"
#include "memtable.h"

#include <QWidget>
#include <memory>

class ContractChoice;
class QChart;
class QComboBox;
class QPushButton;
class QTabWidget;
class TQLDBGrid;
class Tdata;

// "合同业务发生情况表": pick a contract, "确认" shows everything that happened on it up to
// today, page by page; the month box picks the month the pie shows.
class TFormYwfsqgb : public QWidget
{
    Q_OBJECT

public:
    explicit TFormYwfsqgb(Tdata &data, QWidget *parent = nullptr);
    ~TFormYwfsqgb() override;

    ContractChoice *Contract = nullptr;
    QPushButton *cxButton1 = nullptr; // "确认"
    QPushButton *cxButton2 = nullptr; // "关闭"
    QTabWidget *cxPageControl1 = nullptr;
    QComboBox *cxComboBox1 = nullptr; // "月份"
    QChart *Chart1 = nullptr;         // "月租费分析"
    QChart *Chart2 = nullptr;         // "月租费走势图"

    // The pages' data: the four kinds of bill, the materials, the late-fee account, the
    // payments.
    MemTable &Bills(int page) { return *m_bills[page]; }
    MemTable &Materials() { return m_materials; }
    MemTable &MemData() { return m_penalty; }
    MemTable &Payments() { return m_payments; }
    TQLDBGrid *Grid(const QString &page) const;

    void Load(); // "确认"
    void DrawPie(const QDate &month);

private:
    // The pages empty, as after a run that was refused.
    void showNothing();
    void drawTrend(const QList<contractoverview::TrendPoint> &points);

    Tdata &m_data;
    contractoverview::Overview m_overview;
    std::vector<std::unique_ptr<MemTable>> m_bills;
    MemTable m_materials, m_penalty, m_payments;
    QMap<QString, TQLDBGrid *> m_grids;
};
