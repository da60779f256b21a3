#include "freightbill.h"

#include "accountfields.h"
#include "datamodule.h"
#include "decimal.h"
#include "field.h"
#include "findermembers.h"

namespace
{

// The vehicles the picker offers, by plate.
PickList vehicles(RemoteConnection &db)
{
    return pickListOf(db, QStringLiteral("select cl_bh,cph from yscl order by cz,cph"));
}

} // namespace

const AccountDocument &FreightBill::document()
{
    static const AccountDocument trips{
        .windowClass = "TFormnbyfgl",
        .caption = "内部运费管理",
        .table = "nbys",
        .key = "bh",
        .keyParam = "dj_bh",
        .numberColumn = "djbh",
        .numberType = "JF",
        .dateColumn = "rq",
        .saved = {{"rq", ParamType::Date},
                  {"djbh", ParamType::Text},
                  {"zl", ParamType::Text},
                  {"yf", ParamType::Money},
                  {"ysmdd", ParamType::Text},
                  {"cph", ParamType::Text}},
        .required = {{"djbh", "单据编号"}, {"cph", "车牌号"}, {"rq", "日期"}, {"yf", "运费"}},
        // The trip keeps its vehicle's plate; a vehicle deleted since it was picked stops the
        // save by its plate, a plate of no vehicle (a hired one, typed) names none.
        .namedRows = {{.column = "cph",
                       .table = "yscl",
                       .key = "cl_bh",
                       .takenColumn = "cph",
                       .named = "车辆",
                       .list = &vehicles,
                       .byName = "cph"}},
        .hasModify = true,
        .editRight = editright::Flag::Bill,
        .asksBeforeRemove = true,
        .removed = "删除表单成功！",
        .reportTemplate = 903001,
        .reportDataSet = "内部运输管理",
        .finder = &findermembers::freightBills(),
        .checksFigures = true,
    };
    return trips;
}

FreightBill::FreightBill(DataModule &data) : AccountFrame(data, document())
{
    Load(0);
}

bool FreightBill::belongsToBill() const
{
    const QVariant bill = value("dj_bh");
    return !bill.isNull() && bill.toLongLong() != 0;
}

QString FreightBill::keptByBill()
{
    return QStringLiteral("这条运输记录由材料单据生成，请在原单据中修改或删除！");
}

// The freight is what the trip cost the company: a figure below 0 is a typing error.
bool FreightBill::readyToWriteMore()
{
    const auto negative = accountfields::negativeAmong(m_header, {{"yf", "运费"}, {"zl", "重量"}});
    if (negative)
        return stopSave(
            {.message = QString::fromUtf8(negative->caption) + QStringLiteral("不能小于0！"),
             .column = QLatin1String(negative->column)});
    return true;
}

// The weight may stay empty: it is written as 0.
QVariant FreightBill::parameter(const SavedColumn &column) const
{
    if (QLatin1String(column.name) == u"zl") {
        const Field *weight = m_header.fieldByName(QStringLiteral("zl"));
        return QVariant::fromValue(weight->isNull() ? Decimal() : weight->asDecimal());
    }
    return AccountFrame::parameter(column);
}

// A bill rewrites its trip at every save and deletes it with itself: a change made here would
// be undone or leave the bill without its trip. Checked on the row as the transaction holds it.
void FreightBill::refuseBillsTrip(int id)
{
    const QVariant bill = m_data.RADO()
                              .query(QStringLiteral("select dj_bh from nbys where bh=:bh"),
                                     {{QStringLiteral("bh"), id}})
                              .value(0, QStringLiteral("dj_bh"));
    if (!bill.isNull() && bill.toLongLong() != 0)
        refuse(keptByBill(), Place::None);
}

void FreightBill::writeDetails(int id)
{
    refuseBillsTrip(id);
}

void FreightBill::deleteDetails(int id)
{
    refuseBillsTrip(id);
}
