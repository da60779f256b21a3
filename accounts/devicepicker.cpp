/*
 * Lists every device in a picker dialog, with the value, rent and entry-fee columns shown as
 * money. It hands back the clgg_bh, cl_bh and device_bh of the row taken.
 */
#include "devicepicker.h"

#include "devicemodels.h"
#include "tdata.h"

TFormselect_device::TFormselect_device(Tdata &data, QWidget *parent)
    : PickerDialog(data.RADO(), QStringLiteral("设备"), QStringLiteral("确认"),
                   {{"device_no", "设备管理号"},
                    {"clmc", "设备名称"},
                    {"clgg", "设备型号"},
                    GridColumn{"cljz", "价值"}.holding(Figure::Money),
                    GridColumn{"rzj", "日租金"}.holding(Figure::Money),
                    {"js_dw", "结算单位"},
                    GridColumn{"jcf", "进场费"}.holding(Figure::Money)},
                   parent)
{
    followRows();
    query().setSql(devicemodels::deviceListSql());
}

void TFormselect_device::LoadDevices()
{
    // The query opens only when it is closed, so a second call keeps the rows read the first time.
    if (!query().active())
        guarded([this] { query().open(); });
}

bool TFormselect_device::takeCurrentRow()
{
    const int clggBh = int(query().fieldByName(QStringLiteral("clgg_bh"))->asInteger());
    // A row whose clgg_bh is zero or less is refused, and the keys from the previous pick stay as
    // they were.
    if (clggBh <= 0)
        return false;
    ClggBh = clggBh;
    ClBh = int(query().fieldByName(QStringLiteral("cl_bh"))->asInteger());
    DeviceBh = int(query().fieldByName(QStringLiteral("device_bh"))->asInteger());
    return true;
}

void TFormselect_device::clearResult()
{
    // The device picked before stays: only the mark of a pick is cleared.
    ClggBh = 0;
}
