#pragma once

#include "contractchoice.h"
#include "contractpages.h"
#include "gridcolumn.h"
#include "leasecontract.h"
#include "messageboxvoice.h"

#include <QWidget>
#include <functional>

class FieldLinks;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TFormKhDialog;
class TQLCustomDBGrid;
class TQLDBGrid;

// The contract register ("租赁合同"): one material contract at a time, blank or picked, edited
// in memory on seven pages and written whole by "保存". The rules live in LeaseContract; the
// window shows its data sets, switches between viewing and editing and points the operator
// at the page of a refused field.
class TFormhtList : public QWidget
{
    Q_OBJECT
public:
    enum Page { Project, Fees, Prices, Lessee, Guarantor, Other, Dated };

    explicit TFormhtList(Tdata &data, QWidget *parent = nullptr);
    ~TFormhtList() override;

    LeaseContract &contract() { return m_contract; }
    FieldLinks &links() { return *m_links; }

    // Shows contract `id` (0: a blank new one), viewing a saved one, editing a new one.
    void LoadContract(int id);

    void QueryClick();    // "查询"
    void NewClick();      // "订合同"
    void DeleteClick();   // "删除"
    void SaveClick();     // "保存"
    void ModifyClick();   // "修改"
    void PreviewClick();  // "打印预览"
    void DesignClick();   // "报表设计"
    void PickLessee();    // the ellipsis of "承租单位"
    void PickGuarantor(); // the ellipsis of "担保单位"

    // How the pickers are shown; tests answer them in place of an operator.
    std::function<int(QDialog &)> showModal;

    QTabWidget *pages = nullptr;
    QLineEdit *editHtbh = nullptr;
    QPushButton *btnQuery = nullptr, *btnNew = nullptr, *btnDelete = nullptr;
    QPushButton *btnSave = nullptr, *btnModify = nullptr, *btnPreview = nullptr;
    QPushButton *btnClose = nullptr, *btnDesign = nullptr;
    TQLDBGrid *QLDBGrid1 = nullptr; // rent rows
    TQLDBGrid *QLDBGrid2 = nullptr; // loss and repair prices
    TQLDBGrid *QLDBGrid3 = nullptr; // dated rent rows
    QList<QWidget *> navigators;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildProjectPage();
    QWidget *buildFeesPage();
    QWidget *buildPricesPage();
    QWidget *buildPartyPage(const QString &caption, const QString &prefix,
                            void (TFormhtList::*pick)());
    QWidget *buildOtherPage();
    QWidget *buildDatedPage();
    QWidget *buildNavigator(Query &rows, const std::function<void()> &remove);
    TQLDBGrid *buildGrid(Query &rows, const QList<GridColumn> &columns);
    QDateEdit *buildDatePicker(const QString &field);
    void ctrlD(TQLCustomDBGrid &grid, int &key, Qt::KeyboardModifiers modifiers);
    void setEditable(bool editable);
    void showRefusal();
    void registerReportData();

    Tdata &m_data;
    MessageBoxVoice m_voice{this};
    LeaseContract m_contract;
    FieldLinks *m_links = nullptr;
    contractpages::PartyPicks m_parties{m_data, this, m_contract, m_links, showModal};
    QList<QWidget *> m_panels;
    ContractPicking m_contracts{m_data, this};
};
