/*
 * Specializes LeaseContract for a lease of one large device. Besides the inherited header and rent
 * rows, it keeps a device-terms query on `dev_ice` and a list of payment methods from `sffs`.
 * Lookup fields show the model, the device number and the method name. New-record hooks fill the
 * contract id and defaults, and `pickDevice` copies a model's prices only while the contract is
 * unsaved. On save, `prepareRows` checks the rows and `takeNamedRows` takes the device, method and
 * model rows. `writeRows` then writes the `dev_ice` row by update-or-insert plus a `zfbz` row,
 * while `rolledBack` rereads the methods when a save finds the picked method deleted.
 */
#include "equipmentcontract.h"

#include "accountfields.h"
#include "datamodule.h"
#include "documentheader.h"
#include "rowediting.h"
#include "savetypes.h"

#include <utility>

using rowediting::putInEdit;

namespace
{

using accountfields::numberOf;

// The device terms' field of the payment method, picked from the window's list of methods.
const char *const paymentMethod = "fkfs";

// Reads a field of the current record as an integer, looked up by a Latin-1 name.
qint64 integer(const DataSet &d, const char *name)
{
    return d.fieldByName(QLatin1String(name))->asInteger();
}

// Reads only the first row; callers check for an empty result first.
QVariant valueOf(const ResultSet &r, const char *column)
{
    return r.value(0, QLatin1String(column));
}

} // namespace

EquipmentContract::EquipmentContract(DataModule &data)
    : LeaseContract(data, EquipmentClass), m_device(&data.RADO()), m_paymentMethods(&data.RADO())
{
    // One row per device, joined to its model, limited to models with `sbht=2`; the rent and
    // device lookups below share this list.
    lookupList().setSql(QStringLiteral(
        "select clgg_bh,clmc.cl_bh,clmc,clgg,device_no,device_bh from clmc,clbz,device_hao "
        "where clbz.cl_bh=clmc.cl_bh and device_hao.cl_bh=clmc.cl_bh and sbht=2 "
        "order by device_bh"));
    // Every method is offered, also one marked as deletable.
    m_paymentMethods.setSql(QStringLiteral("select * from sffs order by bh"));
    // Bound by `ht_bh`, so only this contract's terms are read.
    m_device.setSql(QStringLiteral("select * from dev_ice where ht_bh=:ht_bh order by id"));
    const QString clBh = QStringLiteral("cl_bh");
    // Adds `F_clmc` and `F_clgg` to the rent rows, shown from `lookupList` by `cl_bh`; `F_clmc`
    // names the model when its delete stops a save.
    for (const char *column : {"clmc", "clgg"})
        rents().addLookupField(QStringLiteral("F_") + QLatin1String(column), FieldType::Text, clBh,
                               &lookupList(), clBh, QLatin1String(column));
    // Shows the device number from `device_bh`; `takeNamedRows` uses this text in its refusal.
    m_device.addLookupField(QStringLiteral("device_no"), FieldType::Text,
                            QStringLiteral("device_bh"), &lookupList(), QStringLiteral("device_bh"),
                            QStringLiteral("device_no"));
    // Shows the method name from the `fkfs` key, matched against `sffs.bh`.
    m_device.addLookupField(QStringLiteral("F_fkfs"), FieldType::Text, QStringLiteral("fkfs"),
                            &m_paymentMethods, QStringLiteral("bh"), QStringLiteral("sffs_mc"));
    // The window has no loading, unloading or freight fields: an equipment contract charges none.
    header().events().newRecord.add([](DataSet &d) {
        for (const char *column : {"scf", "xcf", "clyf", "yszddw"})
            d.fieldByName(QLatin1String(column))->setInteger(0);
    });
    // Each new rent row gets this contract's id and `yzlsl` 1, the same 1 that `writeRows`
    // inserts.
    rents().events().newRecord.add([this](DataSet &d) {
        d.fieldByName(QStringLiteral("ht_bh"))->setInteger(id());
        d.fieldByName(QStringLiteral("yzlsl"))->setInteger(1);
    });
    m_device.events().newRecord.add(
        [this](DataSet &d) { d.fieldByName(QStringLiteral("ht_bh"))->setInteger(id()); });
    watchChanges(rents());
    watchChanges(m_device);
}

QList<Query *> EquipmentContract::documentQueries()
{
    // Opened only once and not reread on later calls, so the offered methods stay as last read
    // until `rolledBack` reopens them.
    if (!m_paymentMethods.active())
        m_paymentMethods.open();
    return {&header(), &rents(), &m_device};
}

void EquipmentContract::editRent()
{
    putInEdit(rents());
}

void EquipmentContract::editDeviceTerms()
{
    putInEdit(m_device);
}

void EquipmentContract::pickDevice(int clBh, int deviceBh)
{
    // Each row is put in edit before its field is set; `putInEdit` also gives a row to a contract
    // that has none.
    editRent();
    rents().fieldByName(QStringLiteral("cl_bh"))->setInteger(clBh);
    editDeviceTerms();
    m_device.fieldByName(QStringLiteral("device_bh"))->setInteger(deviceBh);
    // A saved contract keeps its agreed rent, value, unit and entry fee; only the model and device
    // change.
    if (isSaved())
        return;
    const ResultSet model = data().RADO().query(
        QStringLiteral("select rzj,cljz,js_dw,jcf from clmc,clbz,cl_sb where "
                       "clmc.cl_bh=clbz.cl_bh and cl_sb.cl_bh=clmc.cl_bh and clbz.cl_bh=:_cl_bh"),
        {{QStringLiteral("_cl_bh"), clBh}});
    // A model without a `cl_sb` row leaves the current prices as they are.
    if (model.rows.isEmpty())
        return;
    rents().fieldByName(QStringLiteral("zjjg"))->setValue(valueOf(model, "rzj"));
    rents().fieldByName(QStringLiteral("jz"))->setValue(valueOf(model, "cljz"));
    rents().fieldByName(QStringLiteral("js_dw"))->setValue(valueOf(model, "js_dw"));
    m_device.fieldByName(QStringLiteral("tczf"))->setValue(valueOf(model, "jcf"));
}

void EquipmentContract::prepareRows()
{
    // Pending edits are posted before the checks, so the checks read what was entered.
    postPending(rents());
    refuseUnreplacedPrices();
    postPending(m_device);
    if (m_device.isEmpty())
        refuse(QStringLiteral("你没有输入设备信息，本合同无法保存，请正确填写后再保存！"),
               Place::None);
    // A contract without its device would rent nothing that a bill or an expense can name.
    if (rents().isEmpty() || integer(rents(), "cl_bh") == 0 || integer(m_device, "device_bh") == 0)
        refuse(QStringLiteral("你没有选择设备，本合同无法保存，请正确填写后再保存！"), Place::None);
    // The rent and the fees are what the customer pays for the device, never the other way.
    const auto negative = [this](const std::optional<accountfields::Amount> &amount) {
        // `amount` is set only when `negativeAmong` found a negative field; its caption goes into
        // the message.
        if (amount)
            refuse(QStringLiteral("对不起，%1不能小于0！").arg(QString::fromUtf8(amount->caption)),
                   Place::None);
    };
    negative(accountfields::negativeAmong(rents(), {{"zjjg", "租费"}}));
    // The entry fee, deposit and wages of the device terms are checked the same way as the rent.
    negative(accountfields::negativeAmong(
        m_device, {{"tczf", "进退场费"}, {"yj", "设备押金"}, {"gz", "人员工资"}}));
}

// The device's row, the payment method's and then, as every catalogue comes after them, the
// model's: a delete of any waits for this save and then finds the contract naming it, or comes
// first and the save is refused, naming it as the window shows it. A device's save takes its own
// row before its model too.
void EquipmentContract::takeNamedRows()
{
    // Reads the text as the window shows it, so the refusal names the row the way the operator saw
    // it.
    const auto shown = [](const DataSet &rows, const char *field) {
        return rows.fieldByName(QLatin1String(field))->asString();
    };
    // The device is taken by its key, and its `device_bh` field is named if it has been deleted.
    takeNamed(QStringLiteral("device_hao"), QStringLiteral("device_bh"),
              int(integer(m_device, "device_bh")), QStringLiteral("device_no"),
              deletedDevice(shown(m_device, "device_no")), Place::None,
              QStringLiteral("device_bh"));
    // Taken only when a method is picked; a key of 0 or below skips it, so an empty method never
    // stops a save.
    if (const int method = int(integer(m_device, paymentMethod)); method > 0)
        takeNamed(QStringLiteral("sffs"), QStringLiteral("bh"), method, QStringLiteral("sffs_mc"),
                  deletedPaymentMethod(shown(m_device, "F_fkfs")), Place::None,
                  QLatin1String(paymentMethod));
    // The model is taken last, by the rent's `cl_bh`, with `sbht` as its taken column.
    takeNamed(QStringLiteral("clmc"), QStringLiteral("cl_bh"), int(integer(rents(), "cl_bh")),
              QStringLiteral("sbht"), deletedModel(shown(rents(), "F_clmc")), Place::None,
              QStringLiteral("cl_bh"));
}

// A payment method deleted since it was picked leaves the list and the contract; the window
// offers the methods read again (picksRead).
void EquipmentContract::rolledBack(const Rollback &rollback)
{
    // Only a rollback caused by a vanished payment-method pick is handled here.
    if (rollback.gonePick() != QLatin1String(paymentMethod))
        return;
    // Closing and opening rereads the list, so the deleted method drops out of
    // `paymentMethodList`.
    m_paymentMethods.close();
    m_paymentMethods.open();
    editDeviceTerms();
    // A null value clears the pick; the row is put in edit first so the clear takes effect.
    m_device.fieldByName(QLatin1String(paymentMethod))->setValue(QVariant());
    // The callback is optional and is called only when set.
    if (picksRead)
        picksRead();
}

PickList EquipmentContract::paymentMethodList()
{
    // Before `documentQueries` has opened the methods, the list is empty.
    PickList list;
    if (m_paymentMethods.active())
        for (int i = 0; i < m_paymentMethods.recordCount(); ++i) {
            // Reads record `i` through the scope, filling names and keys in step so that equal
            // indexes match.
            DataSet::RecordScope scope(m_paymentMethods, i);
            list.names << m_paymentMethods.fieldByName(QStringLiteral("sffs_mc"))->asString();
            list.keys << int(m_paymentMethods.fieldByName(QStringLiteral("bh"))->asInteger());
        }
    return list;
}

// These three messages differ only in the caption passed to `deletedPick`.
QString EquipmentContract::deletedModel(const QString &name)
{
    return documentheader::deletedPick(QStringLiteral("设备型号"), name);
}

QString EquipmentContract::deletedPaymentMethod(const QString &name)
{
    return documentheader::deletedPick(QStringLiteral("付款方式"), name);
}

QString EquipmentContract::deletedDevice(const QString &name)
{
    return documentheader::deletedPick(QStringLiteral("设备"), name);
}

void EquipmentContract::writeRows()
{
    RemoteConnection &rado = data().RADO();
    // One set of parameters serves both the update and the insert, so both write the same terms.
    const SqlParams terms{
        {QStringLiteral("_ht_bh"), id()},
        {QStringLiteral("_device_bh"), integer(m_device, "device_bh")},
        {QStringLiteral("_device_clgg_bh"), integer(rents(), "cl_bh")},
        {QStringLiteral("_device_tech"),
         m_device.fieldByName(QStringLiteral("device_tech"))->asString()},
        {QStringLiteral("_tczf"), numberOf(m_device, "tczf")},
        {QStringLiteral("_yj"), numberOf(m_device, "yj")},
        {QStringLiteral("_fkfs"), integer(m_device, "fkfs")},
        {QStringLiteral("_gz"), numberOf(m_device, "gz")},
        {QStringLiteral("_rs"), integer(m_device, "rs")},
        {QStringLiteral("_ghdz"), m_device.fieldByName(QStringLiteral("ghdz"))->asString()},
        {QStringLiteral("_hhdz"), m_device.fieldByName(QStringLiteral("hhdz"))->asString()},
        {QStringLiteral("_ysfs"), m_device.fieldByName(QStringLiteral("ysfs"))->asString()},
        {QStringLiteral("_yt"), m_device.fieldByName(QStringLiteral("yt"))->asString()}};
    // The terms of this contract only are changed in place; a contract saved without them
    // gets its row.
    const ExecResult updated = rado.exec(
        QStringLiteral("update dev_ice set device_bh=:_device_bh,device_clgg_bh=:_device_clgg_bh,"
                       "device_tech=:_device_tech,tczf=:_tczf,yj=:_yj,fkfs=:_fkfs,gz=:_gz,rs=:_rs,"
                       "ghdz=:_ghdz,hhdz=:_hhdz,ysfs=:_ysfs,yt=:_yt where ht_bh=:_ht_bh"),
        terms);
    // Zero rows updated means this contract has no `dev_ice` row yet, so one is inserted with the
    // same values.
    if (updated.rowsAffected == 0)
        rado.exec(QStringLiteral("insert into dev_ice(ht_bh,device_bh,device_clgg_bh,device_tech,"
                                 "tczf,yj,fkfs,gz,rs,ghdz,hhdz,ysfs,yt) values(:_ht_bh,"
                                 ":_device_bh,:_device_clgg_bh,:_device_tech,:_tczf,:_yj,:_fkfs,"
                                 ":_gz,:_rs,:_ghdz,:_hhdz,:_ysfs,:_yt)"),
                  terms);
    // The rent row is always inserted with `yzlsl` 1 and never updated here.
    rado.exec(QStringLiteral("insert into zfbz(yzlsl,zjjg,jz,cl_bh,ht_bh,js_dw) "
                             "values(:_yzlsl,:_zjjg,:_jz,:_cl_bh,:_ht_bh,:_js_dw)"),
              {{QStringLiteral("_yzlsl"), 1},
               {QStringLiteral("_zjjg"), numberOf(rents(), "zjjg")},
               {QStringLiteral("_jz"), numberOf(rents(), "jz")},
               {QStringLiteral("_cl_bh"), integer(rents(), "cl_bh")},
               {QStringLiteral("_ht_bh"), id()},
               {QStringLiteral("_js_dw"), integer(rents(), "js_dw")}});
}

std::pair<QString, Query *> EquipmentContract::printedTerms()
{
    // The device terms are printed under their caption, using the device-terms query.
    return {QStringLiteral("设备信息"), &m_device};
}
