#include "adminprogram.h"
#include "billfill.h"
#include "cataloguesave.h"
#include "cataloguetables.h"
#include "chargeswindow.h"
#include "contractsuspension.h"
#include "deviceexpense.h"
#include "deviceexpensetypes.h"
#include "devicemodels.h"
#include "directconnection.h"
#include "equipmentfixture.h"
#include "fieldvalue.h"
#include "freightbill.h"
#include "labourcontract.h"
#include "leasecontract.h"
#include "lockwatch.h"
#include "lossbill.h"
#include "losswindow.h"
#include "materialswindow.h"
#include "materialwriteoff.h"
#include "namedcatalogues.h"
#include "receiptvoucher.h"
#include "rewardbill.h"
#include "shownmessages.h"
#include "staffwindow.h"
#include "testregistry.h"
#include "tradebill.h"
#include "transportwindows.h"
#include "unitwindows.h"
#include "warehouselookup.h"
#include "warehousewindow.h"
#include "writeoffwindow.h"

#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

// A record names a catalogue row another operator deletes: the record's save takes the row, so
// a row deleted since it was picked stops the save by name, and a delete that meets the save
// waits for it and then finds the row named, and keeps it. No record ever names a deleted row.

namespace
{

// What the window's list offered of the picked row before and after the refused save.
struct Picked {
    bool offeredBefore = false;
    QString shown; // the row's name in the list
    bool saved = true;
    QStringList said;
    bool offeredAfter = true;
};

// A record kind and the catalogue row it names.
struct NamedCatalogue {
    const char *name;
    const char *kept;   // whether row :r of the catalogue is still there, as a count
    const char *insert; // a new row of it, named :n
    // The record saved naming row `row`, in `program`, telling `voice`; whether it was stored.
    bool (*save)(Program &program, int row, VoiceRecorder &voice);
    const char *named; // records naming row :r
    // What the save says of a row deleted since it was picked, %1 the row's name where the
    // record shows it; null: a name given after the row went names none.
    const char *deleted;
    // The catalogue window's delete of row `row`, as the operator presses it and says yes to
    // its questions; what the window said besides them.
    QStringList (*remove)(Tdata &data, int row);
    const char *inUse; // what the window's delete says of a row in use, line by line
    const char *recordTable;
    // Adds the row named :n where one statement does not do (`insert` is then unused).
    int (*add)(EquipmentData &d, const QString &name) = nullptr;
    // Where the record's window offers the row in a list of its own: the window with row `row`
    // picked from it, `removed` by another operator meanwhile, and "保存" pressed.
    Picked (*pickedInWindow)(Program &program, int row,
                             const std::function<void()> &removed) = nullptr;
};

bool receiptSaved(Program &program, int row, VoiceRecorder &voice)
{
    ReceiptVoucher v(program);
    v.setVoice(voice);
    v.LoadVoucher(0);
    v.setContract({1, QStringLiteral("HT001"), QStringLiteral("客户"), QStringLiteral("工地"),
                   QStringLiteral("租出")});
    v.setValue("szfs", 1);
    v.setValue("sffs", row);
    v.setValue("fy", QStringLiteral("888.88"));
    return v.save();
}

bool expenseSaved(Program &program, int row, VoiceRecorder &voice)
{
    DeviceExpense e(program);
    e.setVoice(voice);
    e.newDocument();
    e.setDevice(1);
    e.setValue("cflx", row);
    e.setValue("fy", QStringLiteral("1250.5"));
    return e.save();
}

bool equipmentContractSaved(Program &program, int row, VoiceRecorder &voice)
{
    EquipmentContract c(program);
    c.setVoice(voice);
    fillNewEquipmentContract(c);
    c.deviceTerms().fieldByName(QStringLiteral("fkfs"))->setValue(row);
    return c.save();
}

// A new material contract pricing the loss of its rent row's material by price standard `row`,
// picked while the catalogue held it.
bool leaseContractSaved(Program &program, int row, VoiceRecorder &voice)
{
    LeaseContract c(program);
    c.setVoice(voice);
    c.load(0);
    c.setEditing(true);
    c.editHeader();
    c.header().fieldByName(QStringLiteral("gcmc"))->setValue(QStringLiteral("汇成路综合楼"));
    c.header().fieldByName(QStringLiteral("gcdz"))->setValue(QStringLiteral("鼓楼区汇成路"));
    c.setLessee(1);
    c.rents().append();
    c.rents().fieldByName(QStringLiteral("cl_bh"))->setValue(1);
    c.rents().post();
    // The rent row copied the material's price standards the catalogue still held.
    if (!c.lossPrices().locate(QStringLiteral("xl_bh"), {row})) {
        c.lossPrices().append();
        c.lossPrices().fieldByName(QStringLiteral("xl_bh"))->setValue(row);
        c.lossPrices().fieldByName(QStringLiteral("xljg"))->setValue(QStringLiteral("5"));
        c.lossPrices().post();
    }
    return c.save();
}

// A purchase into warehouse `warehouse` of specification `specification`, as the bill window
// saves it.
bool purchaseSaved(Program &program, int warehouse, int specification, VoiceRecorder &voice)
{
    TradeBill bill(program, BillKind::Purchase);
    bill.setVoice(voice);
    startBill(bill, QStringLiteral("3"));
    bill.editHeader();
    bill.ADO_zz().fieldByName(QStringLiteral("ck_bh"))->setInteger(warehouse);
    DataSet &line = bill.ADO_mx();
    line.first();
    line.edit();
    line.fieldByName(QStringLiteral("clgg_bh"))->setInteger(specification);
    line.post();
    return bill.save();
}

bool warehousePurchaseSaved(Program &program, int row, VoiceRecorder &voice)
{
    return purchaseSaved(program, row, 1, voice);
}

bool specificationPurchaseSaved(Program &program, int row, VoiceRecorder &voice)
{
    return purchaseSaved(program, 1, row, voice);
}

// A new row of a catalogue's list holding `values`, posted through the one save with the take
// its window gives it.
bool listRowSaved(Program &program, const CatalogueTable &table,
                  namedcatalogues::Catalogue catalogue, const QVariantMap &values,
                  VoiceRecorder &voice)
{
    EditableQuery rows(&program.RADO());
    catalogues::prepare(rows, table, program.RADO());
    CatalogueSave save(program, rows, voice);
    save.setTake(
        [&](const QVariantMap &v) { namedcatalogues::takeNamedBy(program.RADO(), catalogue, v); });
    rows.open();
    rows.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        rows.fieldByName(it.key())->setValue(it.value());
    try {
        rows.post();
        return true;
    } catch (const DataSetError &) {
        return false;
    }
}

bool specificationSaved(Program &program, int row, VoiceRecorder &voice)
{
    return listRowSaved(program, catalogues::materialSpecifications(),
                        namedcatalogues::Catalogue::Specification,
                        {{"cl_bh", row}, {"clgg", "临时规格"}, {"cs", 1}, {"zl", 1}}, voice);
}

bool materialSaved(Program &program, int row, VoiceRecorder &voice)
{
    const QString unit =
        program.RADO()
            .query(QStringLiteral("select dwmc from dw where bh=:r"), {{QStringLiteral("r"), row}})
            .value(0, QStringLiteral("dwmc"))
            .toString();
    return listRowSaved(program, catalogues::materialNames(), namedcatalogues::Catalogue::Material,
                        {{"clmc", "临时材料"}, {"fldw", unit}, {"jsdw", unit}, {"sbht", 1}}, voice);
}

bool chargeTypeSaved(Program &program, int row, VoiceRecorder &voice)
{
    return listRowSaved(program, catalogues::chargeTypes(), namedcatalogues::Catalogue::ChargeType,
                        {{"zflx", "临时类型"}, {"zflb_bh", row}}, voice);
}

bool lossPriceSaved(Program &program, int row, VoiceRecorder &voice)
{
    return listRowSaved(program, catalogues::chargePrices(),
                        namedcatalogues::Catalogue::PriceStandard,
                        {{"lx_bh", row}, {"cl_bh", 1}, {"xljg", 12}}, voice);
}

// A write-off of a fee alone on the demonstration's contract, booked in warehouse `row` as the
// program's list of warehouses showed it.
bool writeOffSaved(Program &program, int row, VoiceRecorder &voice)
{
    MaterialWriteOff w(program);
    w.setVoice(voice);
    w.takeContract({1, true}, QStringLiteral("HT001"), QStringLiteral("客户"),
                   QStringLiteral("工地"));
    w.recordGroup(WriteOffFee{0, QStringLiteral("钢管"), Decimal(2), Decimal(18),
                              Money::fromDecimal(Decimal(36))},
                  false);
    w.takeDayAndWarehouse(
        QDate(2024, 6, 30), row,
        program.ADO_CK().lookup(QStringLiteral("ck_bh"), {row}, QStringLiteral("ckmc")).toString());
    return w.save();
}

// The specifications a write-off or loss bill window listed by name, before another operator
// removed the bill that had brought them out (and so could remove them).
QHash<int, QString> &listedSpecifications()
{
    static QHash<int, QString> listed;
    return listed;
}

// A specification of 钢管 named `name`, as such a window listed it.
int listedSpecification(EquipmentData &d, const QString &name)
{
    const int key = d.rado()
                        .exec(QStringLiteral("insert into clbz(clgg,cs,zl,rj,is_delete,cl_bh) "
                                             "values(:n,1,1,:n,0,1)"),
                              {{"n", name}})
                        .newId.toInt();
    listedSpecifications().insert(key, name);
    return key;
}

// A write-off of two pieces of 钢管 of specification `row` still out on the demonstration's
// contract, ticked in its grid.
bool writeOffSpecificationSaved(Program &program, int row, VoiceRecorder &voice)
{
    MaterialWriteOff w(program);
    w.setVoice(voice);
    w.takeContract({1, true}, QStringLiteral("HT001"), QStringLiteral("客户"),
                   QStringLiteral("工地"));
    w.rightRows().appendRecord({true, QStringLiteral("钢管") + listedSpecifications().value(row),
                                QVariant::fromValue(Decimal(2)), QVariant::fromValue(Decimal(2)),
                                QVariant::fromValue(Decimal(18)), QStringLiteral("根"),
                                QStringLiteral("钢管"), row});
    w.recordGroup(std::nullopt, true);
    w.takeDayAndWarehouse(
        QDate(2024, 6, 30), 1,
        program.ADO_CK().lookup(QStringLiteral("ck_bh"), {1}, QStringLiteral("ckmc")).toString());
    return w.save();
}

// A loss bill of the demonstration's contract crediting one piece of specification `spec`, shown
// as `shown`.
void creditOnePiece(LossBill &bill, int spec, const QString &shown)
{
    bill.setContract(1, QStringLiteral("HT001"), QStringLiteral("客户"), QStringLiteral("工地"));
    Query &lines = bill.ADO_mxz_x();
    lines.append();
    lines.fieldByName(QStringLiteral("clgg_bh"))->setInteger(spec);
    lines.fieldByName(QStringLiteral("clgg"))->setString(shown);
    lines.fieldByName(QStringLiteral("clmc"))->setString(QStringLiteral("钢管"));
    lines.fieldByName(QStringLiteral("js"))->setInteger(-1);
    lines.fieldByName(QStringLiteral("tpjg"))->setDecimal(Decimal(12));
    lines.post();
}

bool lossBillSpecificationSaved(Program &program, int row, VoiceRecorder &voice)
{
    LossBill bill(program);
    bill.setVoice(voice);
    bill.LoadBill(0);
    creditOnePiece(bill, row, listedSpecifications().value(row));
    return bill.save();
}

// The demonstration's first specification, as the loss bill lists it.
QString firstSpecification(Program &program)
{
    return program.RADO()
        .query(QStringLiteral("select clgg from clbz where clgg_bh=1"))
        .value(0, QStringLiteral("clgg"))
        .toString();
}

// The same crediting a piece of the demonstration's first specification, booked in warehouse
// `row` as the program's list of warehouses showed it.
bool lossBillWarehouseSaved(Program &program, int row, VoiceRecorder &voice)
{
    LossBill bill(program);
    bill.setVoice(voice);
    bill.LoadBill(0);
    creditOnePiece(bill, 1, firstSpecification(program));
    bill.setHeaderValue(QStringLiteral("ck_bh"), row);
    bill.takeShownWarehouse(
        program.ADO_CK().lookup(QStringLiteral("ck_bh"), {row}, QStringLiteral("ckmc")).toString());
    return bill.save();
}

// A suspension whose line names material `row`, as the window listed it from the contract's
// rents before another operator changed them.
bool suspensionSaved(Program &program, int row, VoiceRecorder &voice)
{
    suspension::Draft draft{
        {0, 1, QDate(2031, 1, 10), QStringLiteral("张伟"), QDate(2031, 1, 1), QDate(2031, 1, 5)},
        {{row, QStringLiteral("临时材料"), true, Decimal(-12), true}}};
    suspension::BillSave save(program);
    return save.save(draft, voice);
}

// A loading contract with one freight price in unit `row`.
bool labourContractSaved(Program &program, int row, VoiceRecorder &voice)
{
    LabourContract c(program);
    c.setVoice(voice);
    c.editHeader();
    c.ADO_ZZ().fieldByName(QStringLiteral("cbf"))->setString(QStringLiteral("临时装卸队"));
    c.ADO_ZZ().fieldByName(QStringLiteral("ht_lx"))->setInteger(2);
    Query &line = c.ADO_mx();
    line.append();
    line.fieldByName(QStringLiteral("cl_bh"))->setInteger(1);
    line.fieldByName(QStringLiteral("fy_lb"))->setInteger(1);
    line.fieldByName(QStringLiteral("fybz"))->setValue(QStringLiteral("0.5"));
    line.fieldByName(QStringLiteral("js_fybz"))->setValue(QStringLiteral("0.1"));
    line.fieldByName(QStringLiteral("dw_bh"))->setInteger(row);
    line.post();
    return c.save();
}

// A new device model counted in unit `row`.
bool deviceModelSaved(Program &program, int row, VoiceRecorder &voice)
{
    const QString unit =
        program.RADO()
            .query(QStringLiteral("select dwmc from dw where bh=:r"), {{QStringLiteral("r"), row}})
            .value(0, QStringLiteral("dwmc"))
            .toString();
    DeviceModelEditor editor(program);
    editor.setVoice(voice);
    editor.LoadModel(0);
    editor.edit();
    const QVariantMap values{{"clmc", "临时吊车"}, {"clgg", "LS-1"}, {"jsdw", unit},
                             {"rzj", 300},         {"js_dw", 1},     {"rj", "LS-0001"}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        editor.model().fieldByName(it.key())->setValue(it.value());
    return editor.save();
}

// A model with one device, numbered by the model's key so that the contract finds it after it
// was moved to another model.
int modelWithDevice(EquipmentData &d, const QString &name)
{
    const int model = d.addModel(name, 0);
    d.addDevice(model, QStringLiteral("临时-%1").arg(model));
    return model;
}

// A new equipment contract renting the device of model `row`, both picked while listed.
bool modelContractSaved(Program &program, int row, VoiceRecorder &voice)
{
    const int device = int(fieldvalue::toInteger(
        program.RADO()
            .query(QStringLiteral("select device_bh from device_hao where device_no=:n"),
                   {{QStringLiteral("n"), QStringLiteral("临时-%1").arg(row)}})
            .value(0, QStringLiteral("device_bh"))));
    EquipmentContract c(program);
    c.setVoice(voice);
    fillNewEquipmentContract(c);
    c.pickDevice(row, device);
    c.rents().fieldByName(QStringLiteral("zjjg"))->setValue(QStringLiteral("350"));
    return c.save();
}

// A reward of 88 to row `row` of the role `role`'s objects, picked while listed.
bool rewardSaved(Program &program, int role, int row, VoiceRecorder &voice)
{
    RewardBill bill(program);
    bill.setVoice(voice);
    bill.editHeader();
    bill.header().fieldByName(QStringLiteral("fklx"))->setInteger(role);
    bill.header().fieldByName(QStringLiteral("fk_id"))->setInteger(row);
    bill.header().fieldByName(QStringLiteral("fkje"))->setValue(QStringLiteral("88"));
    return bill.save();
}

bool employeeRewardSaved(Program &program, int row, VoiceRecorder &voice)
{
    return rewardSaved(program, 1, row, voice);
}

bool driverRewardSaved(Program &program, int row, VoiceRecorder &voice)
{
    return rewardSaved(program, 2, row, voice);
}

// A trip of 120 by the vehicle of plate `row` (the plate of the rows added here is their key),
// the plate given in a window whose vehicle list holds it.
bool tripSaved(Program &program, int row, VoiceRecorder &voice)
{
    FreightBill trip(program);
    trip.setVoice(voice);
    trip.setValue("cph", QString::number(row));
    trip.setValue("yf", QStringLiteral("120"));
    return trip.save();
}

// A vehicle whose plate is its key, so a trip's plate is known after the vehicle is gone.
int vehicleByKey(EquipmentData &d, const QString &name)
{
    const int key =
        d.rado()
            .exec(QStringLiteral("insert into yscl(cz,cph,cdw) values('钱进',:n,5)"), {{"n", name}})
            .newId.toInt();
    d.rado().exec(QStringLiteral("update yscl set cph=:p where cl_bh=:k"),
                  {{"p", QString::number(key)}, {"k", key}});
    return key;
}

// The equipment contract's payment method, picked from the window's list of methods.
Picked methodPickedInWindow(Program &program, int row, const std::function<void()> &removed)
{
    EquipmentContract c(program);
    VoiceRecorder voice;
    c.setVoice(voice);
    fillNewEquipmentContract(c);
    Picked picked;
    picked.offeredBefore = c.paymentMethods().locate(QStringLiteral("bh"), {row});
    picked.shown = c.paymentMethods().fieldByName(QStringLiteral("sffs_mc"))->asString();
    c.deviceTerms().fieldByName(QStringLiteral("fkfs"))->setValue(row);
    removed();
    picked.saved = c.save();
    picked.said = voice.texts();
    picked.offeredAfter = c.paymentMethods().locate(QStringLiteral("bh"), {row});
    return picked;
}

// A warehouse picked in a window's box, removed by another operator meanwhile, and `save`
// pressed (what it refused, empty when it saved). A warehouse still chosen in the box after the
// refusal counts as offered, as one the window keeps where the box writes it (`kept`): the next
// save would name it again.
Picked warehousePickedInBox(WarehouseLookup &box, int row, const std::function<void()> &removed,
                            const std::function<QString()> &save, const std::function<bool()> &kept)
{
    const auto offered = [&] {
        return box.ListSource()->locate(QStringLiteral("ck_bh"), {row}) ||
               box.warehouseId() == row || kept();
    };
    Picked picked;
    picked.offeredBefore = offered();
    box.SelectKeyValue(row);
    picked.shown = box.Text();
    removed();
    const ShownMessages boxes;
    picked.saved = save().isEmpty();
    picked.said = boxes.texts;
    picked.offeredAfter = offered();
    return picked;
}

// The write-off's warehouse, picked for a write-off of a fee alone on the demonstration's
// contract; "保存折算" pressed.
Picked warehouseWriteOffPickedInWindow(Program &program, int row,
                                       const std::function<void()> &removed)
{
    TFormClzsgl window(program);
    window.takeContract(1, QStringLiteral("HT001"), QStringLiteral("客户"), QStringLiteral("工地"),
                        QStringLiteral("租出"));
    window.writeOff().recordGroup(WriteOffFee{0, QStringLiteral("钢管"), Decimal(2), Decimal(18),
                                              Money::fromDecimal(Decimal(36))},
                                  false);
    return warehousePickedInBox(
        *window.cbbCk, row, removed,
        [&] {
            window.cxButton2Click();
            return window.document().refusal().message;
        },
        [] { return false; });
}

// The loss bill's warehouse, picked for a bill crediting a piece on the demonstration's
// contract; "保存" pressed. The box writes the warehouse into the bill's header.
Picked warehouseLossBillPickedInWindow(Program &program, int row,
                                       const std::function<void()> &removed)
{
    TFormDpgl window(program);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    creditOnePiece(window.bill(), 1, firstSpecification(program));
    return warehousePickedInBox(
        *window.ComboCk, row, removed,
        [&] {
            window.Save();
            return window.bill().refusal().message;
        },
        [&] {
            return window.bill().ADO_zz().fieldByName(QStringLiteral("ck_bh"))->asInteger() == row;
        });
}

// Whether the materials window's unit column offers `unit`.
bool unitOffered(TFormWzflgl &window, const QString &unit)
{
    TQLDBGrid *names = window.grid(TFormWzflgl::NamesPage);
    for (int i = 0; i < names->Columns().Count(); ++i)
        if (names->Columns()[i]->FieldName() == u"fldw")
            return names->Columns()[i]->PickList().contains(unit);
    return false;
}

// A new material counted in unit `row`, picked from the materials window's unit column.
Picked unitPickedInWindow(Program &program, int row, const std::function<void()> &removed)
{
    const QString unit =
        program.RADO()
            .query(QStringLiteral("select dwmc from dw where bh=:r"), {{QStringLiteral("r"), row}})
            .value(0, QStringLiteral("dwmc"))
            .toString();
    TFormWzflgl window(program);
    Picked picked;
    picked.offeredBefore = unitOffered(window, unit);
    picked.shown = unit;
    EditableQuery &names = window.ADO_clmc;
    names.append();
    for (const char *field : {"fldw", "jsdw"})
        names.fieldByName(QLatin1String(field))->setString(unit);
    names.fieldByName(QStringLiteral("clmc"))->setString(QStringLiteral("临时材料"));
    removed();
    const ShownMessages boxes;
    picked.saved = window.guarded([&] { names.post(); });
    picked.said = boxes.texts;
    // The window reads its lists once the refused post is over.
    picked.offeredAfter = !QTest::qWaitFor([&] { return !unitOffered(window, unit); }, 5000);
    names.cancel();
    return picked;
}

// A new specification of material `row`, picked from the materials window's list of names.
Picked materialPickedInWindow(Program &program, int row, const std::function<void()> &removed)
{
    TFormWzflgl window(program);
    window.setCurrentPage(TFormWzflgl::SpecificationsPage);
    Picked picked;
    const auto offered = [&] {
        return window.ADO_clmc_list.locate(QStringLiteral("cl_bh"), {row});
    };
    picked.offeredBefore = offered();
    picked.shown = window.ADO_clmc_list.fieldByName(QStringLiteral("clmc"))->asString();
    EditableQuery &specifications = window.ADO_clgg;
    specifications.append();
    const QVariantMap values{{"cl_bh", row}, {"clgg", "临时规格"}, {"cs", 1}, {"zl", 1}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        specifications.fieldByName(it.key())->setValue(it.value());
    removed();
    const ShownMessages boxes;
    picked.saved = window.guarded([&] { specifications.post(); });
    picked.said = boxes.texts;
    // The window reads its list once the refused post is over.
    picked.offeredAfter = !QTest::qWaitFor([&] { return !offered(); }, 5000);
    specifications.cancel();
    return picked;
}

QStringList removedInWindow(const std::function<void()> &remove)
{
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    remove();
    static const QStringList questions{
        TFormSffs::deleteQuestion(),      TFormDxsbcflxgl::deleteQuestion(),
        TFormjldw::deleteQuestion(),      TFormXlbzflgl::deleteQuestion(),
        TFormWzflgl::deleteQuestion(),    TFormWzflgl::firstDeleteQuestion(),
        TFormCkzlgl::closeQuestion(),     QStringLiteral("你真的要删除这台设备吗？"),
        QStringLiteral("删除设备成功！"), QStringLiteral("你真的要删除这份人事档案吗？"),
        QStringLiteral("删除档案成功！"), QStringLiteral("你真的要删除当前这辆车吗？")};
    QStringList said;
    for (const QString &text : boxes.texts)
        if (!questions.contains(text))
            said << text;
    return said;
}

QStringList paymentMethodRemoved(Tdata &data, int row)
{
    return removedInWindow([&] {
        TFormSffs window(data);
        if (window.ADOjldw.locate(QStringLiteral("bh"), {row}))
            window.DeleteMethod();
    });
}

QStringList expenseTypeRemoved(Tdata &data, int row)
{
    return removedInWindow([&] {
        TFormDxsbcflxgl window(data);
        if (window.ADO_cflx.locate(QStringLiteral("bh"), {row}))
            window.DeleteType();
    });
}

QStringList warehouseRemoved(Tdata &data, int row)
{
    return removedInWindow([&] {
        TFormCkzlgl window(data);
        if (window.ADOck.locate(QStringLiteral("ck_bh"), {row})) {
            window.ADOck.deleteRecord();
            window.SaveWarehouses();
        }
    });
}

QStringList unitRemoved(Tdata &data, int row)
{
    return removedInWindow([&] {
        TFormjldw window(data);
        if (window.ADOjldw.locate(QStringLiteral("bh"), {row}))
            window.RemoveUnit();
    });
}

// "删除" of the employee shown in the staff window.
QStringList employeeRemoved(Tdata &data, int row)
{
    return removedInWindow([&] {
        TFormRsda window(data);
        window.LoadPerson(row);
        window.DeleteClick();
    });
}

// "删除" of the vehicle's row in the vehicle list.
QStringList vehicleRemoved(Tdata &data, int row)
{
    return removedInWindow([&] {
        TFormClgl window(data);
        if (window.ADOQuery.locate(QStringLiteral("cl_bh"), {row}))
            window.DeleteRow();
    });
}

// Ctrl+D on the row of a page of a catalogue window with pages.
template <class Window> QStringList ctrlDRemoved(Tdata &data, int page, const char *key, int row)
{
    return removedInWindow([&] {
        Window window(data);
        window.setCurrentPage(page);
        if (window.rows(page).locate(QLatin1String(key), {row}))
            window.onDeleteKey(page);
    });
}

QStringList specificationRemoved(Tdata &data, int row)
{
    return ctrlDRemoved<TFormWzflgl>(data, TFormWzflgl::SpecificationsPage, "clgg_bh", row);
}

QStringList materialRemoved(Tdata &data, int row)
{
    return ctrlDRemoved<TFormWzflgl>(data, TFormWzflgl::NamesPage, "cl_bh", row);
}

QStringList chargeCategoryRemoved(Tdata &data, int row)
{
    return ctrlDRemoved<TFormXlbzflgl>(data, TFormXlbzflgl::CategoriesPage, "zflb_bh", row);
}

QStringList chargeTypeRemoved(Tdata &data, int row)
{
    return ctrlDRemoved<TFormXlbzflgl>(data, TFormXlbzflgl::TypesPage, "bh", row);
}

QStringList lossPriceRemoved(Tdata &data, int row)
{
    return ctrlDRemoved<TFormXlbzflgl>(data, TFormXlbzflgl::PricesPage, "bh", row);
}

// Another operator moves the model's device to the demonstration's crane model, then deletes
// the model in the device register.
QStringList modelRemoved(Tdata &data, int row)
{
    return removedInWindow([&] {
        DeviceRegister list(data);
        list.open();
        if (!list.models().locate(QStringLiteral("cl_bh"), {row}))
            return;
        EditableQuery &devices = list.devices();
        devices.first();
        devices.edit();
        devices.fieldByName(QStringLiteral("cl_bh"))->setInteger(4);
        devices.post();
        list.reload(row);
        list.removeModel();
    });
}

const NamedCatalogue namedRows[] = {
    {"receipt's payment method", "select count(*) from sffs where bh=:r",
     "insert into sffs(sffs_mc,is_delete) values(:n,1)", receiptSaved,
     "select count(*) from jf where sffs=:r", "对不起，你选择的收费方式已经被删除，不能保存！",
     paymentMethodRemoved, "该收费方式已经被使用，不能删除。", "jf"},
    {"device expense's type", "select count(*) from device_cflx where bh=:r",
     "insert into device_cflx(zflx) values(:n)", expenseSaved,
     "select count(*) from device_cf where cflx=:r",
     "对不起，你选择的杂费类型已经被删除，不能保存！", expenseTypeRemoved,
     "该杂费类型已被使用，不能删除！", "device_cf"},
    {"equipment contract's payment method", "select count(*) from sffs where bh=:r",
     "insert into sffs(sffs_mc,is_delete) values(:n,1)", equipmentContractSaved,
     "select count(*) from dev_ice where fkfs=:r", "对不起，你选择的付款方式已经被删除，不能保存！",
     paymentMethodRemoved, "该收费方式已经被使用，不能删除。", "dev_ice", nullptr,
     methodPickedInWindow},
    {"purchase bill's warehouse", "select count(*) from ck where ck_bh=:r",
     "insert into ck(ckbh,ckmc,status) values(:n,:n,'正常')", warehousePurchaseSaved,
     "select count(*) from gmrkd where ck_bh=:r", "对不起，你选择的仓库“%1”已经被删除，不能保存！",
     warehouseRemoved, "该仓库已经被使用，不能删除。", "gmrkd"},
    {"purchase bill's specification", "select count(*) from clbz where clgg_bh=:r",
     "insert into clbz(clgg,cs,zl,rj,is_delete,cl_bh) values(:n,1,1,:n,0,1)",
     specificationPurchaseSaved, "select count(*) from gmrkdmxz where clgg_bh=:r",
     "对不起，你选择的材料规格已经被删除，不能保存！", specificationRemoved,
     "该规格已经被使用，不能删除。", "gmrkd"},
    {"specification's material", "select count(*) from clmc where cl_bh=:r",
     "insert into clmc(clmc,jsdw,fldw,rzj,cljz,is_delete,sbht) values(:n,'件','件',1,1,0,1)",
     specificationSaved, "select count(*) from clbz where cl_bh=:r",
     "对不起，你选择的材料已经被删除，不能保存！", materialRemoved, "该材料已经被使用，不能删除。",
     "clbz", nullptr, materialPickedInWindow},
    {"material's unit", "select count(*) from dw where bh=:r and is_delete=0",
     "insert into dw(dwmc,is_delete) values(:n,0)", materialSaved,
     "select count(*) from clmc where fldw=(select dwmc from dw where bh=:r)",
     "对不起，你选择的计量单位“%1”已经被删除，不能保存！", unitRemoved,
     "该单位已经被使用，不能删除。", "clmc", nullptr, unitPickedInWindow},
    {"charge type's category", "select count(*) from zflb where zflb_bh=:r",
     "insert into zflb(zflb) values(:n)", chargeTypeSaved,
     "select count(*) from zflx where zflb_bh=:r",
     "对不起，你选择的丢损收费类别已经被删除，不能保存！", chargeCategoryRemoved,
     "该收费类别已经被使用，不能删除。", "zflx"},
    {"loss price's charge type", "select count(*) from zflx where bh=:r",
     "insert into zflx(zflx,zflb_bh,sfzdjs,wz,is_delete) values(:n,1,'否',99,0)", lossPriceSaved,
     "select count(*) from xlbz where lx_bh=:r",
     "对不起，你选择的丢损收费类型已经被删除，不能保存！", chargeTypeRemoved,
     "该丢损收费类型已经被使用，不能删除。", "xlbz"},
    {"lease contract's loss price standard", "select count(*) from xlbz where bh=:r",
     "insert into xlbz(cl_bh,lx_bh,xljg,dw) values(1,1,5,:n)", leaseContractSaved,
     "select count(*) from zxpcbz where xl_bh=:r",
     "对不起，你选择的丢损收费标准已经被删除，不能保存！", lossPriceRemoved,
     "该丢损收费标准已经被合同使用，不能删除。", "zxpcbz"},
    {"write-off's warehouse", "select count(*) from ck where ck_bh=:r",
     "insert into ck(ckbh,ckmc,status) values(:n,:n,'正常')", writeOffSaved,
     "select count(*) from clzsgl where ck_bh=:r", "对不起，你选择的仓库“%1”已经被删除，不能保存！",
     warehouseRemoved, "该仓库已经被使用，不能删除。", "clzsgl", nullptr,
     warehouseWriteOffPickedInWindow},
    {"loss bill's warehouse", "select count(*) from ck where ck_bh=:r",
     "insert into ck(ckbh,ckmc,status) values(:n,:n,'正常')", lossBillWarehouseSaved,
     "select count(*) from tpdzz where ck_bh=:r", "对不起，你选择的仓库“%1”已经被删除，不能保存！",
     warehouseRemoved, "该仓库已经被使用，不能删除。", "tpdzz", nullptr,
     warehouseLossBillPickedInWindow},
    {"write-off's specification", "select count(*) from clbz where clgg_bh=:r",
     "insert into clbz(clgg,cs,zl,rj,is_delete,cl_bh) values(:n,1,1,:n,0,1)",
     writeOffSpecificationSaved, "select count(*) from clzsglmxz where clgg_bh=:r",
     "对不起，你选择的材料规格“钢管%1”已经被删除，不能保存！", specificationRemoved,
     "该规格已经被使用，不能删除。", "clzsgl", listedSpecification},
    {"loss bill's specification", "select count(*) from clbz where clgg_bh=:r",
     "insert into clbz(clgg,cs,zl,rj,is_delete,cl_bh) values(:n,1,1,:n,0,1)",
     lossBillSpecificationSaved, "select count(*) from tpdmxz where clgg_bh=:r",
     "对不起，你选择的材料规格“%1”已经被删除，不能保存！", specificationRemoved,
     "该规格已经被使用，不能删除。", "tpdzz", listedSpecification},
    {"suspension's material", "select count(*) from clmc where cl_bh=:r",
     "insert into clmc(clmc,jsdw,fldw,rzj,cljz,is_delete,sbht) values(:n,'件','件',1,1,0,1)",
     suspensionSaved, "select count(*) from ptdmxz where cl_bh=:r",
     "对不起，你选择的材料“临时材料”已经被删除，不能保存！", materialRemoved,
     "该材料已经被使用，不能删除。", "ptdzz"},
    {"labour contract's freight unit", "select count(*) from dw where bh=:r and is_delete=0",
     "insert into dw(dwmc,is_delete) values(:n,0)", labourContractSaved,
     "select count(*) from nblwfybz where dw_bh=:r",
     "对不起，你选择的计量单位已经被删除，不能保存！", unitRemoved, "该单位已经被使用，不能删除。",
     "nblwfybz"},
    {"device model's unit", "select count(*) from dw where bh=:r and is_delete=0",
     "insert into dw(dwmc,is_delete) values(:n,0)", deviceModelSaved,
     "select count(*) from clmc where jsdw=(select dwmc from dw where bh=:r)",
     "对不起，你选择的计量单位“%1”已经被删除，不能保存！", unitRemoved,
     "该单位已经被使用，不能删除。", "cl_sb"},
    {"reward's employee", "select count(*) from rsda where rs_bh=:r",
     "insert into rsda(rydm,xm) values(:n,:n)", employeeRewardSaved,
     "select count(*) from fkd where fklx=1 and fk_id=:r",
     "对不起，你选择的普通职员已经被删除，不能保存！", employeeRemoved,
     "删除档案失败！\n该职员已经被使用，不能删除！", "fkd"},
    {"reward's driver", "select count(*) from yscl where cl_bh=:r",
     "insert into yscl(cz,cph,cdw) values('钱进',:n,5)", driverRewardSaved,
     "select count(*) from fkd where fklx=2 and fk_id=:r",
     "对不起，你选择的驾驶员已经被删除，不能保存！", vehicleRemoved, "该车辆已经被使用，不能删除。",
     "fkd"},
    // The trip names its vehicle by plate: a plate given after the vehicle went is one typed by
    // hand, which names none (the refusal of one picked while listed is the window test's).
    {"freight trip's vehicle", "select count(*) from yscl where cl_bh=:r", nullptr, tripSaved,
     "select count(*) from nbys where cph=cast(:r as varchar(50))", nullptr, vehicleRemoved,
     "该车辆已经被使用，不能删除。", "nbys", vehicleByKey},
    {"equipment contract's model", "select count(*) from clmc where cl_bh=:r", nullptr,
     modelContractSaved, "select count(*) from zfbz where cl_bh=:r",
     "对不起，你选择的设备型号已经被删除，不能保存！", modelRemoved,
     "这种设备型号已被合同使用，不能删除！", "dev_ice", modelWithDevice},
};

// Each row under a name of its own (`name`): units are also named by their text, and a unit
// named like an earlier row's would be found in use by that row's record.
int addRow(EquipmentData &d, const NamedCatalogue &c, QString *named = nullptr)
{
    static int added = 0;
    const QString name = QStringLiteral("临时%1").arg(++added);
    if (named)
        *named = name;
    if (c.add)
        return c.add(d, name);
    return d.rado().exec(QString::fromUtf8(c.insert), {{"n", name}}).newId.toInt();
}

} // namespace

class TestCatalogueDeletes : public QObject
{
    Q_OBJECT

private slots:
    void deletedRowStopsTheSave_data() { rows(); }
    void deletedRowStopsTheSave();
    void deleteMeetsTheSave_data() { rows(); }
    void deleteMeetsTheSave();
    void refusedPickLeavesTheWindowsList_data() { rows(true); }
    void refusedPickLeavesTheWindowsList();
    void lastUnitDeletedIsOfferedNoMore_data();
    void lastUnitDeletedIsOfferedNoMore();

private:
    // Every case, or those picked from a list of their window's own.
    static void rows(bool pickedInWindow = false)
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("kind");
        for (TestServer::Backend backend : TestServer::backends())
            for (int k = 0; k < int(std::size(namedRows)); ++k)
                if (!pickedInWindow || namedRows[k].pickedInWindow)
                    QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)),
                                  namedRows[k].name)
                        << backend << k;
    }

    // One company a backend: each row adds the catalogue row it works on.
    ServersByBackend<EquipmentData> m_companies;
};

// Another operator deleted the row after it was picked: the save is refused by name, and
// nothing names the row.
void TestCatalogueDeletes::deletedRowStopsTheSave()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    const NamedCatalogue &c = namedRows[kind];
    EquipmentData &d = m_companies.of(backend);
    QString name;
    const int row = addRow(d, c, &name);
    // The operator's program was open before the row went: its lists still show it.
    Program program(d.server->options());
    program.ADO_CK().open();
    QCOMPARE(c.remove(*d.data, row), QStringList());
    QCOMPARE(d.count(QString::fromUtf8(c.kept), {{"r", row}}), 0);
    VoiceRecorder voice;
    const bool saved = c.save(program, row, voice);
    if (!c.deleted) {
        // Given after the row went, the name is no pick: the record is stored as typed.
        QVERIFY2(saved, qPrintable(voice.texts().join(u'|')));
        QCOMPARE(d.count(QString::fromUtf8(c.named), {{"r", row}}), 1);
        return;
    }
    QVERIFY(!saved);
    const QString deleted = QString::fromUtf8(c.deleted);
    QCOMPARE(voice.texts(), QStringList{deleted.contains(u"%1") ? deleted.arg(name) : deleted});
    QCOMPARE(d.count(QString::fromUtf8(c.named), {{"r", row}}), 0);
}

// The save has taken the row and waits for a third connection holding its record's table when
// the window's delete is pressed: the delete waits for the save, then finds the row named and
// keeps it. On SQLite the writers take turns, so the delete comes after the save.
void TestCatalogueDeletes::deleteMeetsTheSave()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    const NamedCatalogue &c = namedRows[kind];
    EquipmentData &d = m_companies.of(backend);
    const int row = addRow(d, c);
    const ConnectionOptions options = d.server->options();
    const bool postgres = backend == TestServer::Backend::Postgres;
    // The third connection and the watch of the waits live on a thread of their own: this one
    // runs the window's delete, as the window's thread does.
    std::atomic<bool> held = false, saveWaits = false, bothWait = false, done = false;
    std::thread holding([&] {
        TableHold holder(*d.server, QString::fromUtf8(c.recordTable));
        const LockWatch watch(*d.server);
        held = true;
        saveWaits = !postgres || watch.waiting(1);
        bothWait = saveWaits && (!postgres || watch.waiting(2));
        holder.release();
        done = true;
    });
    while (!held)
        QThread::msleep(10);
    bool saved = false;
    QStringList saveSaid;
    std::thread save([&] {
        Program program(options);
        VoiceRecorder voice;
        saved = c.save(program, row, voice);
        saveSaid = voice.texts();
    });
    while (!saveWaits && !done)
        QThread::msleep(10);
    if (!postgres)
        save.join();
    const QStringList deleteSaid = c.remove(*d.data, row);
    holding.join();
    if (save.joinable())
        save.join();
    QVERIFY(saveWaits && bothWait);
    QVERIFY2(saved, qPrintable(saveSaid.join(u'|')));
    // One refusal, one box: the window's failure and its reason together.
    QCOMPARE(deleteSaid, QStringList{QString::fromUtf8(c.inUse)});
    QCOMPARE(d.count(QString::fromUtf8(c.kept), {{"r", row}}), 1);
    QCOMPARE(d.count(QString::fromUtf8(c.named), {{"r", row}}), 1);
}

// The operator picks the row from the window's list, another operator deletes it, and "保存" is
// refused by name: the window reads the list again, which no longer offers the row.
void TestCatalogueDeletes::refusedPickLeavesTheWindowsList()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    const NamedCatalogue &c = namedRows[kind];
    EquipmentData &d = m_companies.of(backend);
    const int row = addRow(d, c);
    Program program(d.server->options());
    QStringList removedSaid;
    const Picked picked =
        c.pickedInWindow(program, row, [&] { removedSaid = c.remove(*d.data, row); });
    QVERIFY(picked.offeredBefore);
    QCOMPARE(removedSaid, QStringList());
    QVERIFY(!picked.saved);
    // Named as the list showed it.
    QCOMPARE(picked.said,
             QStringList{QString::fromUtf8(c.deleted)
                             .remove(QStringLiteral("“%1”"))
                             .replace(QStringLiteral("已经被删除"),
                                      QStringLiteral("“%1”已经被删除").arg(picked.shown))});
    QCOMPARE(d.count(QString::fromUtf8(c.named), {{"r", row}}), 0);
    QVERIFY(!picked.offeredAfter);
}

void TestCatalogueDeletes::lastUnitDeletedIsOfferedNoMore_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    for (TestServer::Backend backend : TestServer::backends())
        QTest::addRow("%s", qPrintable(TestServer::backendName(backend))) << backend;
}

// Another operator deletes every unit left while the materials window is open: the units read
// again when the names page is shown offer none, not the last ones the window read.
void TestCatalogueDeletes::lastUnitDeletedIsOfferedNoMore()
{
    QFETCH(TestServer::Backend, backend);
    EquipmentData &d = m_companies.of(backend);
    const QString unit = QStringLiteral("末单位");
    d.rado().exec(QStringLiteral("insert into dw(dwmc,is_delete) values(:n,0)"), {{"n", unit}});
    Program program(d.server->options());
    TFormWzflgl window(program);
    QVERIFY(unitOffered(window, unit));
    // The units are marked deleted, as the units window deletes them; the company gets them back
    // for the other cases.
    const ResultSet units = d.rado().query(QStringLiteral("select bh from dw where is_delete=0"));
    d.rado().exec(QStringLiteral("update dw set is_delete=1 where is_delete=0"));
    const auto restored = qScopeGuard([&] {
        for (int i = 0; i < units.rows.size(); ++i)
            d.rado().exec(QStringLiteral("update dw set is_delete=0 where bh=:b"),
                          {{"b", units.value(i, QStringLiteral("bh"))}});
    });
    window.setCurrentPage(TFormWzflgl::SpecificationsPage);
    window.setCurrentPage(TFormWzflgl::NamesPage);
    QVERIFY(!unitOffered(window, unit));
}

QINTRA_TEST(TestCatalogueDeletes)
#include "tst_cataloguedeletes.moc"
