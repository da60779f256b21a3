#pragma once

#include "accountwindow.h"
#include "freightbill.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "内部运费管理": one trip at a time; the plate is typed or picked from the vehicle list.
class TFormnbyfgl : public AccountWindow
{
    Q_OBJECT
public:
    explicit TFormnbyfgl(Tdata &data, QWidget *parent = nullptr);

    FreightBill &bill() { return static_cast<FreightBill &>(frame()); }
    void LoadBill(int key) { bill().LoadBill(key); }

    QLineEdit *PlateEdit = nullptr; // "车号"
    QPushButton *btn4 = nullptr;    // the vehicle picker beside it
    QLabel *BillTripHint = nullptr; // shown on a trip a material bill wrote

    // The vehicle picker: a plate picked goes into 车号, a new trip started first; a
    // cancelled picker changes nothing.
    void btn4Click();

private:
    void showState() override;
};
