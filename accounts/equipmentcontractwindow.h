#pragma once

#include "contractchoice.h"
#include "contractpages.h"
#include "equipmentcontract.h"
#include "messageboxvoice.h"

#include <QWidget>
#include <functional>

class FieldLinks;
class QDialog;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TFormKhDialog;
class TFormselect_device;

// "大型设备租赁合同": one equipment contract at a time on five pages. The rules live in
// EquipmentContract; the window switches between viewing and editing, points the operator at
// the page of a refused field and prints the device or the machinery contract.
class TFormdeviceht : public QWidget
{
    Q_OBJECT
public:
    enum Page { Project, Device, Lessee, Guarantor, Other };

    explicit TFormdeviceht(Tdata &data, QWidget *parent = nullptr);
    ~TFormdeviceht() override;

    EquipmentContract &contract() { return m_contract; }
    FieldLinks &links() { return *m_links; }
    FieldLinks &deviceLinks() { return *m_deviceLinks; }

    // Shows contract `id` (0: a blank new one): a saved one locked, a new one open.
    void LoadContract(int id);

    void QueryClick();    // "查询"
    void NewClick();      // "订合同"
    void DeleteClick();   // "删除"
    void SaveClick();     // "保存"
    void ModifyClick();   // "修改"
    void CloseClick();    // "关闭"
    void PickDevice();    // the button beside "设备管理号"
    void PickLessee();    // the ellipsis of "承租单位"
    void PickGuarantor(); // the ellipsis of "担保单位"
    // "预览设备" / "预览机具", "设计设备" / "设计机具".
    void Preview(int templateNumber);
    void Design(int templateNumber);
    // Hands the printout its three data sets; the password stays out.
    void handReport();

    // How the pickers are shown; tests answer them in place of an operator.
    std::function<int(QDialog &)> showModal;

    QTabWidget *pages = nullptr;
    QLineEdit *editHtbh = nullptr;
    QPushButton *btnQuery = nullptr, *btnNew = nullptr, *btnDelete = nullptr;
    QPushButton *btnSave = nullptr, *btnModify = nullptr, *btnPreviewDevice = nullptr,
                *btnPreviewMachinery = nullptr, *btnClose = nullptr, *btnDesignDevice = nullptr,
                *btnDesignMachinery = nullptr;

private:
    QWidget *buildProjectPage();
    QWidget *buildDevicePage();
    QWidget *buildOtherPage();
    void setEditable(bool editable);
    void showRefusal();

    Tdata &m_data;
    MessageBoxVoice m_voice{this};
    EquipmentContract m_contract;
    FieldLinks *m_links = nullptr;
    contractpages::PartyPicks m_parties{m_data, this, m_contract, m_links, showModal};
    FieldLinks *m_deviceLinks = nullptr;
    FieldLinks *m_rentLinks = nullptr;
    QList<QWidget *> m_panels;
    ContractPicking m_contracts{m_data, this};
    TFormselect_device *m_devicePicker = nullptr;
};
