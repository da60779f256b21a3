#pragma once

#include "accountframe.h"

// One internal expense of a device ("大型设备内部杂费管理"): voucher number, date, type,
// amount and remark of a device, without widgets.
class DeviceExpense : public AccountFrame
{
public:
    static const AccountDocument &document();

    explicit DeviceExpense(DataModule &data);

    // The device's number, name and model, shown beside the record.
    struct Device {
        QString number, name, model;
    };
    const Device &device() const { return m_device; }
    // The picked device; `deviceBh` 0 leaves the record as it was.
    void setDevice(int deviceBh);

protected:
    void loaded() override;
    // A device deleted meanwhile was cleared: what is shown follows the record, a device still
    // there stays shown.
    void readPicks() override { loaded(); }
    QString pickedName(const NamedRow &row) override;

private:
    void readDevice(int deviceBh);

    Device m_device;
};
