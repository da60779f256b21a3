#pragma once

#include "accountwindow.h"
#include "deviceexpense.h"

class QLabel;
class TFormselect_device;

// "大型设备内部杂费管理": one expense record of a device at a time.
class TFormDevice_cfgl : public AccountWindow
{
    Q_OBJECT
public:
    explicit TFormDevice_cfgl(Tdata &data, QWidget *parent = nullptr);

    DeviceExpense &expense() { return static_cast<DeviceExpense &>(frame()); }

    void pickDeviceClick(); // the button beside "设备管理号"

    QLineEdit *deviceEdit = nullptr; // "设备管理号", read only
    QPushButton *pickButton = nullptr;
    QLabel *nameLabel = nullptr;  // "设备名称"
    QLabel *modelLabel = nullptr; // "设备类型"

protected:
    void showState() override;

private:
    TFormselect_device *m_picker = nullptr;
};
