#pragma once

#include "pickerdialog.h"

class Tdata;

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
