#pragma once

#include "contractpages.h"
#include "contractwindow.h"
#include "equipmentcontract.h"

#include <memory>

class FieldLinks;
class QPushButton;
class TFormselect_device;

// "大型设备租赁合同": one equipment contract at a time on five pages. The rules live in
// EquipmentContract, the states, commands and close question in ContractWindow; the window
// lays out its pages, picks the device and prints the device or the machinery contract. A
// save locks the pages until "修改", and only "关闭" asks about unsaved changes.
class TFormdeviceht : public ContractWindow
{
    Q_OBJECT
public:
    enum Page { Project, Device, Lessee, Guarantor, Other };

    explicit TFormdeviceht(Tdata &data, QWidget *parent = nullptr);
    ~TFormdeviceht() override;

    EquipmentContract &contract() { return *m_contract; }
    FieldLinks &deviceLinks() { return *m_deviceLinks; }

    void PickDevice();    // the button beside "设备管理号"
    void PickLessee();    // the ellipsis of "承租单位"
    void PickGuarantor(); // the ellipsis of "担保单位"

    // "预览设备" / "预览机具", "设计设备" / "设计机具".
    QPushButton *btnPreviewDevice = nullptr, *btnPreviewMachinery = nullptr,
                *btnDesignDevice = nullptr, *btnDesignMachinery = nullptr;

protected:
    void showState() override;

private:
    TFormdeviceht(Tdata &data, std::unique_ptr<EquipmentContract> contract, QWidget *parent);

    QWidget *buildProjectPage();
    QWidget *buildDevicePage();
    QWidget *buildOtherPage();

    std::unique_ptr<EquipmentContract> m_contract;
    contractpages::PartyPicks m_parties{m_data, this, *m_contract, links(), showModal};
    FieldLinks *m_deviceLinks = nullptr;
    FieldLinks *m_rentLinks = nullptr;
    TFormselect_device *m_devicePicker = nullptr;
};
