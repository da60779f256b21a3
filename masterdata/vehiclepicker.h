#pragma once

#include "pickerdialog.h"

class QLineEdit;
class Tdata;

// The vehicle picker of the bills' internal transport ("内部运输车辆"): the fleet, narrowed by
// plate and owner. Answers the plate number.
class TFormYscl_list : public PickerDialog
{
    Q_OBJECT
public:
    explicit TFormYscl_list(Tdata &data, QWidget *parent = nullptr);

    QString Cph;

    QLineEdit *EditCph = nullptr; // "车牌号"
    QLineEdit *EditCz = nullptr;  // "车主"
    QPushButton *btnFind = nullptr;
    Query &qry1() { return query(); }

    // Lists the vehicles whose plate and owner hold the trimmed texts of the two edits.
    void FindClick();

protected:
    bool takeCurrentRow() override;
    void clearResult() override;

private:
    void openWith(const QString &cphPattern, const QString &czPattern);
};
