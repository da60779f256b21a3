#pragma once

#include "deviceprofit.h"
#include "messageboxvoice.h"

#include <QWidget>
#include <optional>

class QDateEdit;
class QPushButton;
class TFormF_print;
class TQLDBGrid;
class Tdata;

// "大型设备效益核算表": every device's expenses of a period, one column per expense type, with
// their total; printed through the grid printer.
class TFormDxsbxyb : public QWidget
{
    Q_OBJECT
public:
    explicit TFormDxsbxyb(Tdata &data, QWidget *parent = nullptr);

    DeviceProfitTable &table() { return m_table; }

    void RunClick();   // "统计"
    void PrintClick(); // "打印"
    // Lays the printout out as "打印" does; false when there is nothing to print.
    bool PreparePrint(TFormF_print &printer);

    QDateEdit *StartBox = nullptr; // "开始日期"
    QDateEdit *EndBox = nullptr;   // "结束日期"
    TQLDBGrid *Grid1DB = nullptr;
    QPushButton *RunButton = nullptr, *PrintButton = nullptr, *CloseButton = nullptr;

private:
    void showColumns();

    Tdata &m_data;
    MessageBoxVoice m_voice{this};
    DeviceProfitTable m_table;
    std::optional<std::pair<QDate, QDate>> m_shown; // the period of the rows shown
};
