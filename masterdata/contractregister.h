#pragma once

#include "contractpages.h"
#include "contractwindow.h"
#include "gridcolumn.h"
#include "leasecontract.h"

#include <functional>
#include <memory>

class QDateEdit;
class QPushButton;
class TQLCustomDBGrid;
class TQLDBGrid;

// The contract register ("租赁合同"): one material contract at a time, blank or picked, edited
// in memory on seven pages and written whole by "保存". The rules live in LeaseContract, the
// states, commands and close question in ContractWindow; the register lays out its pages and
// grids. A save leaves the pages as they are, with "保存" and the grids' row commands shut.
class TFormhtList : public ContractWindow
{
    Q_OBJECT
public:
    enum Page { Project, Fees, Prices, Lessee, Guarantor, Other, Dated };

    explicit TFormhtList(Tdata &data, QWidget *parent = nullptr);
    ~TFormhtList() override;

    LeaseContract &contract() { return *m_contract; }

    void PickLessee();    // the ellipsis of "承租单位"
    void PickGuarantor(); // the ellipsis of "担保单位"

    QPushButton *btnPreview = nullptr, *btnDesign = nullptr;
    TQLDBGrid *QLDBGrid1 = nullptr; // rent rows
    TQLDBGrid *QLDBGrid2 = nullptr; // loss and repair prices
    TQLDBGrid *QLDBGrid3 = nullptr; // dated rent rows
    QList<QWidget *> navigators;

protected:
    void opened(bool open) override;
    void showState() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFormhtList(Tdata &data, std::unique_ptr<LeaseContract> contract, QWidget *parent);

    QWidget *buildProjectPage();
    QWidget *buildFeesPage();
    QWidget *buildPricesPage();
    QWidget *buildOtherPage();
    QWidget *buildDatedPage();
    QWidget *buildNavigator(Query &rows, const std::function<void()> &remove);
    TQLDBGrid *buildGrid(Query &rows, const QList<GridColumn> &columns);
    QDateEdit *buildDatePicker(const QString &field);
    void ctrlD(TQLCustomDBGrid &grid, int &key, Qt::KeyboardModifiers modifiers);

    std::unique_ptr<LeaseContract> m_contract;
    contractpages::PartyPicks m_parties{m_data, this, *m_contract, links(), showModal};
};
