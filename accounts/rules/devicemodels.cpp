#include "devicemodels.h"

#include "accountfields.h"
#include "catalogueuse.h"
#include "datamodule.h"
#include "dataseterror.h"
#include "documentheader.h"
#include "editright.h"
#include "failuretext.h"
#include "fieldvalue.h"
#include "namedcatalogues.h"
#include "rowediting.h"
#include "savetypes.h"

namespace
{

using accountfields::numberOf;

const QString kClBh = QStringLiteral("cl_bh");

QString text(const DataSet &d, const char *name)
{
    return d.fieldByName(QLatin1String(name))->asString();
}
bool missing(const DataSet &d, const char *name)
{
    const ::Field *f = d.fieldByName(QLatin1String(name));
    return f->isNull() || f->asString().trimmed().isEmpty();
}

const QString periodUnitCase =
    QStringLiteral("(case when js_dw=1 then '按日算' when js_dw=2 then '按月算' "
                   "when js_dw=3 then '按年算' else '' end)");

} // namespace

namespace devicemodels
{

QString modelListSql()
{
    return QStringLiteral("select clmc.cl_bh,clmc,clgg,jsdw,rzj,cljz,sbht,rj,clgg_bh,jcf,pzh,"
                          "cl_sb.bh as sbbh,%1 as js_dw from clmc,clbz,cl_sb "
                          "where clmc.cl_bh=clbz.cl_bh and cl_sb.cl_bh=clmc.cl_bh and sbht=2 "
                          "order by clmc.cl_bh")
        .arg(periodUnitCase);
}

QString deviceListSql()
{
    return QStringLiteral("select device_no,device_bh,clmc.cl_bh,clmc,clgg,%1 as js_dw,rzj,cljz,"
                          "sbht,rj,clgg_bh,jcf,pzh,cl_sb.bh as sbbh "
                          "from clmc,clbz,cl_sb,device_hao where clmc.cl_bh=clbz.cl_bh and "
                          "cl_sb.cl_bh=clmc.cl_bh and device_hao.cl_bh=clmc.cl_bh and sbht=2 "
                          "order by device_no")
        .arg(periodUnitCase);
}

QString periodUnitText(int jsDw)
{
    static const QStringList texts{QStringLiteral("按日算"), QStringLiteral("按月算"),
                                   QStringLiteral("按年算")};
    return jsDw >= 1 && jsDw <= 3 ? texts.at(jsDw - 1) : QString();
}

} // namespace devicemodels

DeviceModelEditor::DeviceModelEditor(DataModule &data)
    : m_data(data), m_voice(&data.voice()), m_model(&data.RADO()), m_save(data)
{
    m_model.setSql(
        QStringLiteral("select clmc.cl_bh,clmc,clgg,jsdw,rzj,cljz,sbht,rj,clgg_bh,js_dw,jcf,pzh,"
                       "cl_sb.bh as sbbh from clmc,clbz,cl_sb where clmc.cl_bh=clbz.cl_bh and "
                       "cl_sb.cl_bh=clmc.cl_bh and sbht=2 and clmc.cl_bh=:_cl_bh"));
    m_model.events().stateChanged.add([this](DataSet &d) {
        if (d.editing())
            m_dirty = true;
    });
}

QStringList DeviceModelEditor::unitNames()
{
    const ResultSet units =
        m_data.RADO().query(QStringLiteral("select dwmc from dw where dwmc<>:empty order by bh"),
                            {{QStringLiteral("empty"), QString()}});
    QStringList names;
    for (int i = 0; i < units.rows.size(); ++i)
        names << units.value(i, QStringLiteral("dwmc")).toString();
    return names;
}

void DeviceModelEditor::LoadModel(int clBh)
{
    m_clBh = clBh;
    m_save.renew();
    m_model.close();
    m_model.setParam(QStringLiteral("_cl_bh"), clBh);
    m_model.open();
    m_clggBh =
        m_model.isEmpty() ? 0 : int(m_model.fieldByName(QStringLiteral("clgg_bh"))->asInteger());
    m_sbBh = m_model.isEmpty() ? 0 : int(m_model.fieldByName(QStringLiteral("sbbh"))->asInteger());
    m_dirty = false;
}

void DeviceModelEditor::edit()
{
    rowediting::putInEdit(m_model);
}

bool DeviceModelEditor::asksBeforeLeaving() const
{
    return m_dirty && editright::granted(m_data, editright::Flag::Bill);
}

void DeviceModelEditor::check()
{
    static const struct {
        const char *field;
        const char *message;
        Field place;
    } required[] = {
        {"clmc", "设备名称不能为空！", Field::Name},
        {"clgg", "设备型号不能为空！", Field::Designation},
        {"jsdw", "单位不能为空！", Field::Unit},
        {"rzj", "设备租金不能为空！", Field::Rent},
        {"js_dw", "租费结算单位不能为空！", Field::PeriodUnit},
        {"rj", "设备资产编号不能为空！", Field::QuickKey},
    };
    const bool hasRow = m_model.editing() || !m_model.isEmpty();
    for (const auto &r : required) {
        if (!hasRow || missing(m_model, r.field)) {
            m_refusedAt = r.place;
            throw SaveRefused(QString::fromUtf8(r.message));
        }
    }
}

bool DeviceModelEditor::save()
{
    m_refusedAt = Field::None;
    try {
        check();
    } catch (const SaveRefused &refused) {
        m_voice->tell(refused.message());
        return false;
    }
    if (m_model.editing())
        m_model.post();
    // Keys become the editor's only once their rows are committed: a rolled-back insert's key
    // may go to another operator's model next.
    int clBh = m_clBh;
    const DocumentSave::Document model{
        .table = QStringLiteral("clmc"),
        .key = kClBh,
        .take =
            [this](int saved) {
                // A model is a material: like every material's save it takes the units its
                // text names before its own row, so a unit's delete waits for it and finds the
                // unit named, or comes first and the save is refused by the unit's name.
                namedcatalogues::Takes()
                    .addUnitsNamed(m_data.RADO(), text(m_model, "jsdw"))
                    .take(m_data.RADO());
                // Then the model's row, as its delete takes it: a save and a delete follow
                // each other, and a model deleted meanwhile is not written again.
                if (saved != 0)
                    documentheader::take(m_data.RADO(), QStringLiteral("clmc"), kClBh, saved,
                                         QStringLiteral("sbht"), deletedModel());
            },
        .write = [this](int &written) { written = write(written); },
        .failed =
            [this](const QString &error) {
                m_voice->tell(failureText(QStringLiteral("保存失败！"), error));
            },
        .content = [this] { return DocumentSave::contentOf({&m_model}); }};
    const bool saved = m_save.run(clBh, model, *m_voice);
    m_clBh = clBh; // the committed model, or the one an earlier try stored
    if (!saved)
        return false;
    m_voice->tellDone(savedText());
    m_dirty = false;
    try {
        if (m_save.leftAsStored())
            LoadModel(m_clBh); // unchanged since its lost try: shown as another operator left it
        else
            readKeys();
    } catch (const RemoteError &) {
        // Saved all the same: the keys are read again when the model is loaded.
    }
    return true;
}

QString DeviceModelEditor::deletedModel()
{
    return QStringLiteral("对不起，这种设备型号已经被删除，不能保存！");
}

namespace
{

// One row of a model: inserted when it has no key yet (answering the new key), else updated
// in place by its key.
struct ModelRow {
    const char *table;
    const char *keyColumn;
    const char *keyParam;
    QStringList columns;
};

int writeRow(RemoteConnection &rado, const ModelRow &row, int key, SqlParams params)
{
    const QString table = QLatin1String(row.table);
    if (key < 1)
        return rado
            .exec(QStringLiteral("insert into %1(%2) values(:_%3)")
                      .arg(table, row.columns.join(QLatin1Char(',')),
                           row.columns.join(QStringLiteral(",:_"))),
                  params)
            .newId.toInt();
    QStringList sets;
    for (const QString &c : row.columns)
        sets << c + QStringLiteral("=:_") + c;
    params.insert(QLatin1String(row.keyParam), key);
    rado.exec(QStringLiteral("update %1 set %2 where %3=:%4")
                  .arg(table, sets.join(QLatin1Char(',')), QLatin1String(row.keyColumn),
                       QLatin1String(row.keyParam)),
              params);
    return key;
}

const ModelRow modelRow{
    "clmc", "cl_bh", "_cl_bh", {"clmc", "jsdw", "fldw", "rzj", "cljz", "is_delete", "sbht"}};
const ModelRow specificationRow{
    "clbz", "clgg_bh", "_clgg_bh", {"clgg", "cs", "zl", "rj", "is_delete", "cl_bh"}};
const ModelRow extensionRow{"cl_sb", "bh", "_sbbh", {"cl_bh", "js_dw", "jcf", "pzh"}};

} // namespace

DeviceModelEditor::Keys DeviceModelEditor::storedKeys(int clBh)
{
    if (clBh == 0)
        return {};
    const ResultSet r = m_data.RADO().query(
        QStringLiteral("select (select min(clgg_bh) from clbz where cl_bh=:a) as clgg_bh,"
                       "(select min(bh) from cl_sb where cl_bh=:b) as sbbh"),
        {{QStringLiteral("a"), clBh}, {QStringLiteral("b"), clBh}});
    return {int(fieldvalue::toInteger(r.value(0, QStringLiteral("clgg_bh")))),
            int(fieldvalue::toInteger(r.value(0, QStringLiteral("sbbh"))))};
}

void DeviceModelEditor::readKeys()
{
    const Keys keys = storedKeys(m_clBh);
    m_clggBh = keys.specification;
    m_sbBh = keys.extension;
}

int DeviceModelEditor::write(int clBh)
{
    RemoteConnection &rado = m_data.RADO();
    // The rows of the model as the database holds them: what an earlier try of this editor
    // stored, whose answer was lost, is rewritten in place.
    const Keys keys = storedKeys(clBh);
    const QString jsdw = text(m_model, "jsdw");
    const int model = writeRow(rado, modelRow, clBh,
                               {{QStringLiteral("_clmc"), text(m_model, "clmc")},
                                {QStringLiteral("_jsdw"), jsdw},
                                {QStringLiteral("_fldw"), jsdw},
                                {QStringLiteral("_rzj"), numberOf(m_model, "rzj")},
                                {QStringLiteral("_cljz"), numberOf(m_model, "cljz")},
                                {QStringLiteral("_is_delete"), 0},
                                {QStringLiteral("_sbht"), 2}});
    writeRow(rado, specificationRow, keys.specification,
             {{QStringLiteral("_clgg"), text(m_model, "clgg")},
              {QStringLiteral("_cs"), 1},
              {QStringLiteral("_zl"), 1},
              {QStringLiteral("_rj"), text(m_model, "rj")},
              {QStringLiteral("_is_delete"), 0},
              {QStringLiteral("_cl_bh"), model}});
    writeRow(rado, extensionRow, keys.extension,
             {{QStringLiteral("_cl_bh"), model},
              {QStringLiteral("_js_dw"), m_model.fieldByName(QStringLiteral("js_dw"))->asInteger()},
              {QStringLiteral("_jcf"), numberOf(m_model, "jcf")},
              {QStringLiteral("_pzh"), text(m_model, "pzh")}});
    return model;
}

DeviceRegister::DeviceRegister(DataModule &data)
    : m_data(data), m_voice(&data.voice()), m_models(&data.RADO()), m_devices(&data.RADO()),
      m_deviceSave(data, m_devices, data.voice()), m_modelRemoval(data)
{
    m_models.setSql(devicemodels::modelListSql());
    m_devices.setSql(
        QStringLiteral("select * from device_hao where cl_bh=:cl_bh order by device_bh"));
    m_devices.setUpdateTable(QStringLiteral("device_hao"), QStringLiteral("device_bh"));
    m_devices.setMasterSource(&m_models);
    m_devices.events().newRecord.add([this](DataSet &d) {
        const int model = currentModel();
        if (model != 0)
            d.fieldByName(kClBh)->setInteger(model);
        else
            m_voice->tell(QStringLiteral("对不起，你没有选择设备类型，不能增加设备管理号"),
                          OperatorVoice::Tone::Information);
    });
    // A device names its model: a model another operator deleted meanwhile keeps no device. A
    // stored device's own row is taken before the model, in the order a contract renting the
    // device takes them.
    m_deviceSave.setTake(
        [this](const QVariantMap &values) {
            const QVariant device = values.value(QStringLiteral("device_bh"));
            if (!device.isNull())
                documentheader::takeIfStored(m_data.RADO(), QStringLiteral("device_hao"),
                                             QStringLiteral("device_bh"), device,
                                             QStringLiteral("device_no"));
            documentheader::take(m_data.RADO(), QStringLiteral("clmc"), kClBh, values.value(kClBh),
                                 QStringLiteral("sbht"), DeviceModelEditor::deletedModel());
        },
        [this] {
            if (modelGone)
                modelGone();
        });
    // A device named by a contract or an expense stays. Its row is taken first: a contract or
    // an expense being saved with it took the row, and is committed before it is looked for.
    m_deviceSave.setRemovalCheck([this](const QVariant &key) {
        catalogueuse::refuseWhileNamed(m_data.RADO(), {"device_hao", "device_bh", "device_no"},
                                       catalogueuse::deviceReferences(), key,
                                       QStringLiteral("该设备已被合同或杂费单使用，不能删除！"));
    });
    m_devices.events().beforePost.add([](DataSet &d) {
        if (missing(d, "device_no"))
            throw DataSetError(QStringLiteral("设备管理号为必填字段，不能为空！"));
        if (d.fieldByName(kClBh)->isNull())
            throw DataSetError(QStringLiteral("创建设备管理号时，必须选择设备型号！"));
    });
}

void DeviceRegister::open()
{
    m_models.open();
    if (!m_devices.active())
        m_devices.open();
}

void DeviceRegister::reload(int clBh)
{
    m_models.close();
    m_models.open();
    if (clBh != 0)
        m_models.locate(kClBh, {clBh});
    if (!m_devices.active())
        m_devices.open();
}

void DeviceRegister::forgetGoneModel()
{
    if (m_devices.editing())
        m_devices.cancel();
    reload(currentModel());
}

int DeviceRegister::currentModel() const
{
    if (!m_models.active() || m_models.isEmpty())
        return 0;
    return int(m_models.fieldByName(kClBh)->asInteger());
}

bool DeviceRegister::removeModel()
{
    if (m_devices.active() && !m_devices.isEmpty()) {
        m_voice->tell(QStringLiteral("你要删除这种设备类型，已经创建了关联的设备管理号，\n\r"
                                     "你不能直接删除这种设备类型，你必须先删除设备管理号，\n\r"
                                     "后删除设备类型！"));
        return false;
    }
    const int model = currentModel();
    if (model == 0)
        return false;
    if (!m_voice->ask(QStringLiteral("你真的要删除这台设备吗？")))
        return false;
    const bool removed = m_modelRemoval.run(
        QStringLiteral("删除设备失败！"),
        [this, model] {
            // The model's row first, as its save takes it: a save and the delete follow each
            // other instead of each holding rows the other one waits for.
            const BoundStatement taken = documentheader::take(
                QStringLiteral("clmc"), QStringLiteral("cl_bh"), model, QStringLiteral("sbht"));
            m_data.RADO().exec(taken.sql, taken.params);
            // A device saved by another operator since the list was read keeps its model.
            if (!m_data.RADO()
                     .query(QStringLiteral("select 1 from device_hao where cl_bh=:_cl_bh"),
                            {{QStringLiteral("_cl_bh"), model}})
                     .rows.isEmpty())
                throw SaveRefused(QStringLiteral("删除设备失败！"));
            // So does a contract renting it, though its device was moved to another model.
            if (catalogueuse::isNamed(m_data.RADO(), catalogueuse::deviceModelReferences(), model))
                throw SaveRefused(QStringLiteral("这种设备型号已被合同使用，不能删除！"));
            for (const char *table : {"cl_sb", "clbz", "clmc"})
                m_data.RADO().exec(
                    QStringLiteral("delete from %1 where cl_bh=:_cl_bh").arg(QLatin1String(table)),
                    {{QStringLiteral("_cl_bh"), model}});
        },
        *m_voice, Transaction::Mode::AlwaysBegin);
    if (!removed)
        return false;
    m_voice->tellDone(QStringLiteral("删除设备成功！"));
    reload();
    return true;
}

bool DeviceRegister::removeDevice()
{
    if (!m_devices.active() || m_devices.isEmpty())
        return false;
    try {
        m_devices.deleteRecord();
    } catch (const DataSetError &) {
        return false; // told by the save
    }
    return true;
}
