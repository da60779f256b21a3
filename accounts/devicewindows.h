#pragma once

#include "devicemodels.h"
#include "messageboxvoice.h"
#include "pickerdialog.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class Tdata;
class FieldLinks;
class QComboBox;
class QLineEdit;
class QPushButton;
class TQLDBGrid;

// "设备信息(正在测试)": the editor of one equipment model. "保存" closes it only after a
// committed save; a refused or failed save keeps what was entered.
class TFORMdevice : public QDialog
{
    Q_OBJECT
public:
    explicit TFORMdevice(Tdata &data, QWidget *parent = nullptr);

    DeviceModelEditor &editor() { return m_editor; }
    FieldLinks &links() { return *m_links; }
    void LoadModel(int clBh);

    void SaveClick(); // "保存"

    QComboBox *ComboUnit = nullptr; // 单位
    QPushButton *btnSave = nullptr, *btnClose = nullptr;

protected:
    void done(int result) override;

private:
    void fillUnits();
    void focusRefused();

    MessageBoxVoice m_voice{this};
    DeviceModelEditor m_editor;
    FieldLinks *m_links = nullptr;
};

// "设备": every device of every model, as it was when the picker was made.
class TFormselect_device : public PickerDialog
{
    Q_OBJECT
public:
    explicit TFormselect_device(Tdata &data, QWidget *parent = nullptr);

    int ClggBh = 0; // 0: nothing picked
    int ClBh = 0;
    int DeviceBh = 0;

    // Reads the list once; later calls keep it.
    void LoadDevices();

protected:
    bool takeCurrentRow() override;
    void clearResult() override;
};

// "设备管理": the equipment models above, the devices of the current model below.
class TFormSBgl : public QWidget
{
    Q_OBJECT
public:
    explicit TFormSBgl(Tdata &data, QWidget *parent = nullptr);

    DeviceRegister &devices() { return m_register; }

    void AddModelClick();     // "增加设备型号"
    void RemoveModelClick();  // "删除设备型号"
    void ChangeModelClick();  // "修改设备型号"
    void AddDeviceClick();    // "增加设备管理号"
    void RemoveDeviceClick(); // "删除设备管理号"
    void ChangeDeviceClick(); // "修改设备管理号"
    void SaveDeviceClick();   // "保存"

    // How the model editor is shown; tests fill it in place of an operator.
    std::function<int(TFORMdevice &)> showEditor;

    TQLDBGrid *QLDBGrid3 = nullptr; // models
    TQLDBGrid *QLDBGrid1 = nullptr; // devices
    QList<QPushButton *> deviceButtons;

private:
    void openEditor(int clBh);
    void setDeviceButtons();
    bool guarded(const std::function<void()> &action);

    Tdata &m_data;
    MessageBoxVoice m_voice{this};
    DeviceRegister m_register;
};
