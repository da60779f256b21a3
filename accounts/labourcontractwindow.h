#pragma once

#include "accountwindow.h"
#include "labourcontract.h"

class QComboBox;
class QTabWidget;
class TQLColumn;
class TQLDBGrid;

// "内部劳务合同": one labour contract with its fee standards on two pages; a save closes the
// window, and its going tells the bill windows that the teams changed.
class TFormNblwht : public AccountWindow
{
    Q_OBJECT
public:
    explicit TFormNblwht(Tdata &data, QWidget *parent = nullptr);
    ~TFormNblwht() override;

    LabourContract &contract() { return static_cast<LabourContract &>(frame()); }

    QTabWidget *Pages = nullptr;  // "基本资料", "卸、装、修标准"
    QComboBox *KindBox = nullptr; // "内部合同类型"
    TQLDBGrid *QLDBGrid1 = nullptr;

protected:
    void showState() override;

private:
    QWidget *basicsPage();
    QWidget *standardsPage();

    TQLColumn *m_piecePrice = nullptr;
    int m_unitsSubscription = 0;
};
