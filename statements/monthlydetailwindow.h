#pragma once

#include "contractchoice.h"
#include "monthlydetail.h"
#include "windowtable.h"

#include <QWidget>
#include <memory>

class QDateEdit;
class QPushButton;
class QSpinBox;
class StatementReport;
class Tdata;
class TQLDBGrid;

// "月租费结算明细": a contract's costs per settlement cycle up to a closing date, one row per
// cycle with its rent, increase, sundry fees, loss and repair charges per category, material
// charges, suspension credits and total. The rules are MonthlyDetail's; this window takes
// the contract, the closing date and the cycle length, shows the rows and prints them.
class TFormyZfjsmx : public QWidget
{
    Q_OBJECT

public:
    explicit TFormyZfjsmx(Tdata &data, QWidget *parent = nullptr);
    ~TFormyZfjsmx() override;

    void Run();   // "统计"
    void Print(); // "打印"
    void Design();
    // Hands the last calculation to a report and previews (or designs) template 88831.
    void preview(StatementReport &report) const;
    void design(StatementReport &report) const;

    WindowTable &MemData() { return *m_table; }
    const QList<DetailCategory> &categories() const { return m_categories; }

    ContractChoice *Contract = nullptr;
    QDateEdit *ClosingDate = nullptr; // "结帐日期"
    QSpinBox *Cycle = nullptr;        // "结算周期", whole months
    TQLDBGrid *Grid = nullptr;
    QPushButton *RunButton = nullptr, *PrintButton = nullptr, *CloseButton = nullptr;

private:
    void contractChanged();
    void fillReport(StatementReport &report) const;

    Tdata &m_data;
    QList<DetailCategory> m_categories;
    std::unique_ptr<WindowTable> m_table;
    MonthlyDetail m_detail;
    // The last calculation, which "打印" prints whatever the boxes show since.
    bool m_calculated = false;
    PickedContract m_contract;
    QDate m_closing;
    QList<MonthlyDetailRow> m_rows;
};
