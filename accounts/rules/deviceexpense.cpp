/*
 * Describes a device expense record to the AccountFrame base and tracks the device it names. The
 * static description supplies the table, key, select SQL, saved and required columns, named picks,
 * print template and finder; the frame does the loading, saving and removal with it. Alongside,
 * the class keeps the picked device's number, name and model in m_device. It rereads them whenever
 * a device is set or a record is loaded or its picks are reread, and shows that number as the
 * device pick's name.
 */
#include "deviceexpense.h"

#include "datamodule.h"
#include "findermembers.h"
#include "printedtemplates.h"

namespace
{

// Choices for the cflx pick: key bh, text zflx, ordered by key.
PickList expenseTypes(RemoteConnection &db)
{
    return pickListOf(db, QStringLiteral("select bh,zflx from device_cflx order by bh"));
}

} // namespace

const AccountDocument &DeviceExpense::document()
{
    // A function-local static built on first call, so every frame refers to the same description
    // for its whole life.
    static const AccountDocument expenses{
        .windowClass = "TFormDevice_cfgl",
        .caption = "大型设备内部杂费管理",
        .table = "device_cf",
        .key = "bh",
        .keyParam = "_djbh",
        // The printout names the device and the type beside the record's own columns.
        .selectSql =
            "select "
            "device_cf.bh,device_cf.pzh,device_cf.rq,device_cf.cflx,device_cf.fy,device_cf.bz,"
            "device_cf.device_bh,device_no,clmc,clgg,zflx "
            "from device_cf left join device_hao on device_hao.device_bh=device_cf.device_bh "
            "left join clmc on clmc.cl_bh=device_hao.cl_bh left join clbz on clbz.cl_bh=clmc.cl_bh "
            "left join device_cflx on device_cflx.bh=device_cf.cflx where device_cf.bh=:_djbh",
        .numberColumn = "pzh",
        .numberType = "JF",
        .dateColumn = "rq",
        .saved = {{"pzh", ParamType::Text},
                  {"rq", ParamType::Date},
                  {"cflx", ParamType::Integer},
                  {"fy", ParamType::Money},
                  {"bz", ParamType::Text},
                  {"device_bh", ParamType::Integer}},
        .required = {{"device_bh", "设备管理号", true},
                     {"rq", "日期"},
                     {"cflx", "杂费类型", true},
                     {"fy", "费用"}},
        .namedRows = {{"device_bh", "device_hao", "device_bh", "device_no", "设备"},
                      {"cflx", "device_cflx", "bh", "zflx", "杂费类型", &expenseTypes}},
        .hasModify = true,
        .editRight = editright::Flag::Bill,
        .asksBeforeRemove = true,
        .removed = "删除表单成功！",
        .reportTemplate = printedtemplates::DeviceExpense,
        .reportDataSet = "大型设备内部杂费管理",
        .finder = &findermembers::deviceExpenses(),
        .checksFigures = true,
    };
    return expenses;
}

DeviceExpense::DeviceExpense(DataModule &data) : AccountFrame(data, document()) {}

void DeviceExpense::setDevice(int deviceBh)
{
    // Zero means nothing was picked: the record's value and the shown device stay as they were.
    if (deviceBh == 0)
        return;
    // The value is set before the read, so the shown device always matches the record.
    setValue("device_bh", deviceBh);
    readDevice(deviceBh);
}

void DeviceExpense::loaded()
{
    // A null or empty device_bh gives 0 here, which clears the shown device.
    readDevice(value("device_bh").toInt());
}

QString DeviceExpense::pickedName(const NamedRow &row)
{
    // Only the device pick takes its text from m_device; every other pick uses the base lookup.
    return QByteArrayView(row.column) == "device_bh" ? m_device.number
                                                     : AccountFrame::pickedName(row);
}

void DeviceExpense::readDevice(int deviceBh)
{
    // Cleared first, so a zero key or a device no longer found leaves nothing shown rather than
    // the previous device.
    m_device = {};
    if (deviceBh == 0)
        return;
    const ResultSet found = m_data.RADO().query(
        QStringLiteral("select device_no,clmc,clgg from clmc,clbz,device_hao where "
                       "clbz.cl_bh=clmc.cl_bh and device_hao.cl_bh=clmc.cl_bh and "
                       "device_hao.device_bh=:d"),
        {{QStringLiteral("d"), deviceBh}});
    // These are inner joins: a device whose material or specification row is gone finds no row and
    // stays cleared.
    if (found.rows.isEmpty())
        return;
    const QVariantList &row = found.rows.first();
    // Same order as the select: number, name, model.
    m_device = {row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
}
