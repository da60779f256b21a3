#pragma once

#include "menuregistry.h"
#include "messageboxvoice.h"
#include "statementrun.h"
#include "windowtable.h"

#include <QWidget>
#include <functional>

class ContractChoice;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class Tdata;
class TFormF_print;
class TQLDBGrid;

// The rent statement window: pick a contract, give a period, "结算" computes the statement
// into the grid, "打印" previews it through the engine's template and, for the administrator,
// "报表设计" edits that template. Every statement window is this class, set up by its row of
// the window table (statementwindows.h); the rules are StatementRun's.
class StatementWindow : public QWidget, public CommandConfigured
{
    Q_OBJECT

public:
    StatementWindow(Tdata &data, const StatementWindowSpec &spec, QWidget *parent = nullptr);

    void configureFor(const MenuEntry &entry) override;

    void Run();   // "结算", or "统计"
    void Print(); // "打印"
    // "打印" through `report` in place of the program's preview. A window that has a grid
    // printer's report prints its grid through `showPrinter` when the template is missing.
    void Print(StatementReport &report);
    void Design(); // "报表设计"
    std::function<void(TFormF_print &)> showPrinter;

    WindowTable &MemZfd() { return m_table; }
    const StatementRun &statementRun() const { return m_run; }

    ContractChoice *Contract = nullptr;
    QDateEdit *cxDateEdit1 = nullptr; // the period's start
    QDateEdit *cxDateEdit2 = nullptr; // the period's end
    TQLDBGrid *Grid = nullptr;
    QLabel *cxLabel1 = nullptr;     // the summary text; null where the engine gives none
    QLabel *MinDaysLabel = nullptr; // "最小出租天数", with its box
    QLineEdit *AcFlatEdit1 = nullptr;
    QCheckBox *cxCheckBox1 = nullptr; // "多还材料倒扣租费"
    QPushButton *RunButton = nullptr, *PrintButton = nullptr, *CloseButton = nullptr;

private:
    StatementInput input() const;
    void printGrid();

    Tdata &m_data;
    MessageBoxVoice m_voice{this};
    const StatementWindowSpec &m_spec;
    StatementRun m_run;
    QList<std::pair<TableField, QString>> m_added; // columns after the fixed ones
    WindowTable m_table;
};
