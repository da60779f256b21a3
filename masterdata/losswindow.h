#pragma once

#include "contractchoice.h"
#include "lossbill.h"
#include "messageboxvoice.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QDateEdit;
class QDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TFormF_print;
class TFormSelectDjbh;
class Tdata;
class TQLDBGrid;
class WarehouseLookup;

// "丢赔管理": one contract's loss and compensation bill; the rules live in LossBill.
class TFormDpgl : public QWidget
{
    Q_OBJECT
public:
    explicit TFormDpgl(Tdata &data, QWidget *parent = nullptr);
    ~TFormDpgl() override;

    LossBill &bill() { return m_bill; }
    void LoadBill(int djBh);

    QGroupBox *HeaderGroup = nullptr;
    QLineEdit *EditHtbh = nullptr;      // "合同编号"
    QLineEdit *EditDwmc = nullptr;      // "单位名称"
    QLineEdit *EditGcmc = nullptr;      // "工程名称"
    WarehouseLookup *ComboCk = nullptr; // "仓库"
    QLineEdit *EditJsr = nullptr;       // "经手人"
    QDateEdit *DateRq = nullptr;        // "日期"
    QLineEdit *EditBz = nullptr;        // "备注"
    QLineEdit *EditTpbh = nullptr;      // "编号"
    QPushButton *btnQuery = nullptr, *btnNew = nullptr, *btnDelete = nullptr;
    QPushButton *btnSave = nullptr, *btnClose = nullptr, *btnPreview = nullptr;
    QPushButton *btnList = nullptr, *btnDesign = nullptr, *btnChange = nullptr;
    QCheckBox *CheckAll = nullptr; // "全部赔偿"
    TQLDBGrid *Grid = nullptr;

    bool dataChanged() const { return m_changed; }

    void PickContract();
    void PickPerson();
    void Save();
    void Delete();
    void Change();
    void NewBill();
    void QueryBills();
    void Preview();
    void Design();
    void LossList();

    // How the pickers, the over-quantity list and the grid printer's preview are shown; tests
    // answer in place of the operator.
    std::function<int(QDialog &)> showModal;
    std::function<void(TFormF_print &)> showPrinter;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showHeader();
    void setEditable(bool editable);
    void takeHeader(const char *column, const QVariant &value);

    Tdata &m_data;
    MessageBoxVoice m_voice{this};
    LossBill m_bill;
    Query m_lossList;
    ContractPicking m_contracts{m_data, this};
    TFormSelectDjbh *m_billPicker = nullptr;
    bool m_changed = false;
    bool m_showing = false;
};
