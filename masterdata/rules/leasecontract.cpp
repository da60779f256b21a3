#include "leasecontract.h"

#include "billfigures.h"
#include "clock.h"
#include "contractcascade.h"
#include "datamodule.h"
#include "dataseterror.h"
#include "datasetsource.h"
#include "documentheader.h"
#include "documentnumber.h"
#include "editright.h"
#include "failuretext.h"
#include "gridrows.h"
#include "namedcatalogues.h"
#include "savetypes.h"

#include <algorithm>
#include <vector>

namespace
{

const QString kHtBh = QStringLiteral("ht_bh");
const QString kClBh = QStringLiteral("cl_bh");

// The date stored for an empty date: day 0 of the stored day count.
const QDate emptyDate(1899, 12, 30);

QString text(DataSet &d, const char *name)
{
    return d.fieldByName(QLatin1String(name))->asString();
}
qint64 integer(DataSet &d, const char *name)
{
    return d.fieldByName(QLatin1String(name))->asInteger();
}
Decimal number(DataSet &d, const char *name)
{
    return d.fieldByName(QLatin1String(name))->asDecimal();
}
QDate day(DataSet &d, const char *name)
{
    const QDate value = d.fieldByName(QLatin1String(name))->asDate();
    return value.isValid() ? value : emptyDate;
}
void set(DataSet &d, const char *name, const QVariant &value)
{
    d.fieldByName(QLatin1String(name))->setValue(value);
}
QVariant dec(const Decimal &value)
{
    return QVariant::fromValue(value);
}
const QString duplicateRent =
    QStringLiteral("对不起，这种材料已经有租费标准，同一种材料不能重复输入！");
const QString overlappingDates =
    QStringLiteral("对不起，这种材料的分段计费时间与已有的分段重叠，请正确填写！");

// Whether `test`, run with each other shown record as the one read, holds for any of them.
bool anyOtherRecord(DataSet &d, const std::function<bool()> &test)
{
    const int self = d.recNo();
    for (int i = 0; i < d.viewRowCount(); ++i) {
        DataSet::RecordScope scope(d, i);
        if (i != self && test())
            return true;
    }
    return false;
}

// Columns of the header statements, by how their values are read from the header row.
const QStringList headerTexts{"htbh", "gcmc", "gcdz",  "yb",   "lxr",   "lxdh",
                              "lxsj", "fax",  "ywfzr", "fwmm", "email", "sfzhm"};
const QStringList headerNumbers{"gczj", "df", "tzzf", "ywtcf"};
const QStringList headerIntegers{"htlx", "jsfs",   "znjqsrq", "zdtdfs", "tcfjsfs", "zt",
                                 "jszq", "khdabh", "db_bh",   "dq_bh",  "sl_clxt", "zlztts"};
const QStringList termDates{"qdsj", "czsj", "jssj"};
const QStringList termNumbers{"scf", "xcf", "clyf", "yszddw", "yjbfb", "znjbfb"};

// The lessee and guarantor details the register shows, by the customer column they show.
const QList<std::pair<const char *, const char *>> partyDetails{
    {"dwmc", "khqc"}, {"frdb", "frdb"}, {"lxdh", "dwdh1"}, {"FAX", "dwcz"}, {"khyh", "khyh"},
    {"ZH", "zh"},     {"dwdz", "dwdz"}, {"yb", "yb"},      {"xydj", "xydj"}};

const QString movementSql = QStringLiteral(
    "select clgg_bh,sl  from fldmxz where"
    " EXISTS (select 1 from fldzz where fldmxz.dj_bh=fldzz.dj_bh and ht_bh=:F1_ht_bh) "
    " and  EXISTS (select 1 from clbz where clbz.clgg_bh=fldmxz.clgg_bh and cl_bh=:F1_cl_bh)"
    " union all "
    "select clgg_bh,sl  from sldmxz where"
    " EXISTS (select 1 from sldzz where sldmxz.dj_bh=sldzz.dj_bh and ht_bh=:F2_ht_bh) "
    " and  EXISTS (select 1 from clbz where clbz.clgg_bh=sldmxz.clgg_bh and cl_bh=:F2_cl_bh)"
    " union all "
    "select clgg_bh,sl  from zrdmxz where"
    " EXISTS (select 1 from zrdzz where zrdmxz.dj_bh=zrdzz.dj_bh and ht_bh=:F3_ht_bh) "
    " and  EXISTS (select 1 from clbz where clbz.clgg_bh=zrdmxz.clgg_bh and cl_bh=:F3_cl_bh)"
    " union all "
    "select clgg_bh,sl  from zrghdmxz where"
    " EXISTS (select 1 from zrghdzz where zrghdmxz.dj_bh=zrghdzz.dj_bh and ht_bh=:F4_ht_bh) "
    " and  EXISTS (select 1 from clbz where clbz.clgg_bh=zrghdmxz.clgg_bh and cl_bh=:F4_cl_bh)");

} // namespace

LeaseContract::LeaseContract(DataModule &data) : LeaseContract(data, MaterialClass)
{
    m_materials.setSql(QStringLiteral("select * from clmc where sbht=1 order by cl_bh"));
    m_catalogue.setSql(QStringLiteral(
        "select xlbz.bh,xljg,zflx as xlxm,clmc,xlbz.cl_bh,dwmc as jfdw,zflb from xlbz "
        "join zflx on xlbz.lx_bh=zflx.bh join clmc on xlbz.cl_bh=clmc.cl_bh "
        "join zflb on zflb.zflb_bh=zflx.zflb_bh left join dw on xlbz.dw_bh=dw.bh "
        "order by clmc.clmc"));
    defineRowLookups();
    for (Query *rows : {&m_rents, &m_datedRents}) {
        rows->events().newRecord.add([this](DataSet &d) { fillNewPriceRow(d); });
        rows->events().fieldChanged.add([this](DataSet &d, Field &f) {
            if (f.name().compare(kClBh, Qt::CaseInsensitive) == 0)
                takeMaterialPrices(d);
        });
    }
    for (Query *rows : {&m_lossPrices, &m_datedLossPrices})
        rows->events().newRecord.add([this](DataSet &d) { set(d, "ht_bh", m_id); });
    m_rents.events().beforePost.add([this](DataSet &d) { checkRentRow(d); });
    m_datedRents.events().beforePost.add([this](DataSet &d) { checkDatedRow(d); });
    followPriceRows(m_rents, m_lossPrices);
    followPriceRows(m_datedRents, m_datedLossPrices);
    for (Query *q : {&m_rents, &m_lossPrices, &m_datedRents, &m_datedLossPrices})
        watchChanges(*q);
}

LeaseContract::LeaseContract(DataModule &data, ContractClass contractClass)
    : m_data(data), m_voice(&data.voice()), m_class(contractClass), m_save(data), m_removal(data)
{
    RemoteConnection *rado = &data.RADO();
    for (Query *q : {&m_header, &m_rents, &m_lossPrices, &m_datedRents, &m_datedLossPrices,
                     &m_customers, &m_regions, &m_materials, &m_catalogue})
        q->setConnection(rado);
    m_header.setSql(
        QStringLiteral("select k.*,h.qdsj,h.czsj,h.jssj,h.qddd,h.scf,h.xcf,h.clyf,h.yszddw,h.yjbfb,"
                       "h.znjbfb from htzl h,htkzb k where h.ht_bh=k.ht_bh and k.ht_bh=:ht_bh"));
    // Rows come back in the order they were entered, so a reload shows what was saved.
    m_rents.setSql(QStringLiteral("select * from zfbz where ht_bh=:ht_bh order by bh"));
    m_lossPrices.setSql(QStringLiteral("select * from zxpcbz where ht_bh=:ht_bh order by bh"));
    m_datedRents.setSql(QStringLiteral("select * from fdzfbz where ht_bh=:ht_bh order by bh"));
    m_datedLossPrices.setSql(
        QStringLiteral("select * from fdzxpcbz where ht_bh=:ht_bh order by bh"));
    m_customers.setSql(QStringLiteral("select * from khda order by kh_bh"));
    m_regions.setSql(QStringLiteral("select * from nbyfbz"));
    defineHeaderLookups();

    m_header.events().newRecord.add([this](DataSet &d) { fillNewHeader(d); });
    m_header.events().beforePost.add([this](DataSet &d) { checkHeader(d); });
    watchChanges(m_header);
}

void LeaseContract::defineHeaderLookups()
{
    for (const auto &[suffix, column] : partyDetails) {
        const QString result = QLatin1String(column);
        m_header.addLookupField(QStringLiteral("F_C_") + QLatin1String(suffix), FieldType::Text,
                                QStringLiteral("khdabh"), &m_customers, QStringLiteral("kh_bh"),
                                result);
        m_header.addLookupField(QStringLiteral("F_D_") + QLatin1String(suffix), FieldType::Text,
                                QStringLiteral("db_bh"), &m_customers, QStringLiteral("kh_bh"),
                                result);
    }
    m_header.addLookupField(QStringLiteral("F_dq_mc"), FieldType::Text, QStringLiteral("dq_bh"),
                            &m_regions, QStringLiteral("dq_bh"), QStringLiteral("qymc"));
}

void LeaseContract::defineRowLookups()
{
    for (Query *rows : {&m_rents, &m_datedRents}) {
        rows->addLookupField(QStringLiteral("F_clmc"), FieldType::Text, kClBh, &m_materials, kClBh,
                             QStringLiteral("clmc"));
        rows->addLookupField(QStringLiteral("F_jsdw"), FieldType::Text, kClBh, &m_materials, kClBh,
                             QStringLiteral("jsdw"));
    }
    const QList<std::pair<const char *, const char *>> catalogueColumns{
        {"F_clmc", "clmc"}, {"F_xlxm", "xlxm"}, {"F_dw", "jfdw"}, {"F_lbmc", "zflb"}};
    for (Query *rows : {&m_lossPrices, &m_datedLossPrices}) {
        for (const auto &[name, column] : catalogueColumns)
            rows->addLookupField(QLatin1String(name), FieldType::Text, QStringLiteral("xl_bh"),
                                 &m_catalogue, QStringLiteral("bh"), QLatin1String(column));
        rows->addLookupField(kClBh, FieldType::Integer, QStringLiteral("xl_bh"), &m_catalogue,
                             QStringLiteral("bh"), kClBh);
    }
}

void LeaseContract::watchChanges(DataSet &dataSet)
{
    dataSet.events().stateChanged.add([this](DataSet &d) {
        if (m_editing && d.editing())
            m_changed = true;
    });
}

void LeaseContract::openLists()
{
    for (Query *list : {&m_customers, &m_regions, &m_materials, &m_catalogue})
        if (!list->active() && !list->sql().isEmpty())
            list->open();
}

void LeaseContract::load(int id)
{
    openLists();
    m_id = id;
    m_save.renew();
    for (Query *q : documentQueries()) {
        q->close();
        q->setParam(kHtBh, id);
        q->open();
    }
    m_changed = false;
    tellUnreadablePrices();
}

// The appserver sends a price that is not a number as none: the grid would show it empty, or 0
// once saved, as if it were the contract's price.
void LeaseContract::tellUnreadablePrices()
{
    m_unreadable.clear();
    if (m_id <= 0)
        return;
    const QList<Query *> shown = documentQueries();
    const std::pair<Query *, QString> priceRows[] = {
        {&m_rents, QStringLiteral("zfbz")},
        {&m_lossPrices, QStringLiteral("zxpcbz")},
        {&m_datedRents, QStringLiteral("fdzfbz")},
        {&m_datedLossPrices, QStringLiteral("fdzxpcbz")}};
    QStringList tables;
    for (const auto &[rows, table] : priceRows)
        if (shown.contains(rows))
            tables << table;
    // One question for a contract whose prices all read; one more for each table shown where
    // one does not. Each figure by itself: a row's other figure left empty (the tonnage of a
    // device's rent row, which its window does not show) is none, as it always was, and the
    // save does not wait for it.
    if (billfigures::unreadableBills(m_data.RADO(), {tables, 0, 0, m_id}).isEmpty())
        return;
    for (const auto &[rows, table] : priceRows)
        if (tables.contains(table))
            m_unreadable.find(m_data.RADO(), *rows, table, QStringLiteral("bh"), m_id);
    if (const QString told = m_unreadable.shownText(); !told.isEmpty())
        voice().tell(told, OperatorVoice::Tone::Error);
}

void LeaseContract::refuseUnreplacedPrices()
{
    if (const QString refusal = m_unreadable.refusal(); !refusal.isEmpty())
        refuse(refusal, Place::None);
}

QList<Query *> LeaseContract::documentQueries()
{
    return {&m_header, &m_rents, &m_lossPrices, &m_datedRents, &m_datedLossPrices};
}

QDate LeaseContract::defaultLeaseEnd(const QDate &from)
{
    return from.addMonths(3);
}

void LeaseContract::fillNewHeader(DataSet &d)
{
    const CompanyContractDefaults &c = m_data.companySettings().ContractDefaults;
    const QDate today = Clock::today();
    set(d, "htbh", m_data.GetNewBillNo(QStringLiteral("HT")));
    set(d, "qdsj", today);
    set(d, "czsj", today);
    set(d, "jssj", defaultLeaseEnd(today));
    set(d, "htlx", 1);
    set(d, "scf", QVariant::fromValue(c.scf));
    set(d, "xcf", QVariant::fromValue(c.xcf));
    set(d, "clyf", QVariant::fromValue(c.clyf));
    set(d, "yszddw", dec(c.yszddw));
    set(d, "df", dec(c.df));
    set(d, "tzzf", dec(c.tzzf));
    set(d, "yjbfb", dec(c.yjbfb));
    set(d, "znjbfb", dec(c.znj));
    set(d, "znjqsrq", c.znjkssj);
    set(d, "zdtdfs", c.zdtzfs);
    set(d, "jsfs", c.jsfs);
    set(d, "ywtcf", dec(c.ywtcfbfb));
    set(d, "tcfjsfs", c.ywtcfjsfs);
    set(d, "sl_clxt", c.kscl);
    set(d, "jszq", 1);
    set(d, "zlztts", 0);
}

void LeaseContract::fillNewPriceRow(DataSet &d)
{
    set(d, "ht_bh", m_id);
    set(d, "zjjg", dec(0));
    set(d, "yzlsl", dec(10000000));
    set(d, "jz", dec(0));
}

void LeaseContract::editHeader()
{
    if (!m_header.editing())
        m_header.edit();
}

void LeaseContract::setLessee(int khBh)
{
    editHeader();
    set(m_header, "khdabh", khBh);
}

void LeaseContract::setGuarantor(int khBh)
{
    editHeader();
    set(m_header, "db_bh", khBh);
}

bool LeaseContract::mayChangeSaved() const
{
    return editright::granted(m_data, editright::Flag::Contract);
}

void LeaseContract::checkHeader(DataSet &d)
{
    Field *cycle = d.fieldByName(QStringLiteral("jszq"));
    if (cycle->isNull() || cycle->asInteger() <= 0) {
        const QString message = cycle->isNull() ? QStringLiteral("结算周期不能为空！")
                                                : QStringLiteral("结算周期不能小于等于0！");
        cycle->setInteger(1);
        m_refusedAt = Place::Cycle;
        throw DataSetError(message);
    }
    if (integer(d, "htlx") == 1 && integer(d, "sl_clxt") == 4) {
        set(d, "sl_clxt", 0);
        m_refusedAt = Place::ReturnRule;
        throw DataSetError(QStringLiteral("针对租出合同，可收材料不能设置成无限制"));
    }
}

// A row without material whose prices and quantity all round to 0 was never meant: it is
// dropped without a word. The posting caller sees a refusal without text.
bool LeaseContract::dropEmptyRow(DataSet &d)
{
    if (!d.fieldByName(kClBh)->isNull())
        return false;
    for (const char *name : {"jz", "yzlsl", "zjjg"})
        if (!number(d, name).rounded(0).isZero())
            return false;
    d.cancel();
    m_dropped = true;
    return true;
}

static void requireMaterial(DataSet &d)
{
    if (d.fieldByName(kClBh)->isNull())
        throw DataSetError(QStringLiteral("字段'材料名称'必须有值"));
}

void LeaseContract::checkRentRow(DataSet &d)
{
    if (dropEmptyRow(d))
        throw DataSetError();
    requireMaterial(d);
    // Later computations read one rent row per material; a second one would be picked at
    // random.
    const qint64 material = integer(d, "cl_bh");
    if (anyOtherRecord(d, [&] { return integer(d, "cl_bh") == material; }))
        throw DataSetError(duplicateRent);
}

void LeaseContract::checkDatedRow(DataSet &d)
{
    if (dropEmptyRow(d))
        throw DataSetError();
    requireMaterial(d);
    const QDate from = d.fieldByName(QStringLiteral("ksrq"))->asDate();
    const QDate to = d.fieldByName(QStringLiteral("jsrq"))->asDate();
    if (from.isValid() && to.isValid() && from > to) {
        // The box offers 是 and 否, and either answer only closes it.
        voice().ask(QStringLiteral("开始日期不得大于结束日期。"));
        d.cancel();
        m_dropped = true;
        throw DataSetError();
    }
    if (!from.isValid() || !to.isValid())
        throw DataSetError(QStringLiteral("对不起，请输入分段计费的开始日期和结束日期！"));
    // Two dated rows of one material on the same day would give that day two prices.
    const qint64 material = integer(d, "cl_bh");
    if (anyOtherRecord(d, [&] {
            return integer(d, "cl_bh") == material && from <= day(d, "jsrq") &&
                   day(d, "ksrq") <= to;
        }))
        throw DataSetError(overlappingDates);
}

void LeaseContract::takeMaterialPrices(DataSet &d)
{
    const Field *material = d.fieldByName(kClBh);
    if (material->isNull())
        return;
    const ResultSet prices =
        m_data.RADO().query(QStringLiteral("select rzj,cljz from clmc where cl_bh=:_cl_bh"),
                            {{QStringLiteral("_cl_bh"), material->asInteger()}});
    if (prices.rows.isEmpty())
        return;
    const auto price = [&](const char *column) {
        const QVariant v = prices.value(0, QLatin1String(column));
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return v.value<Decimal>();
        return v.isValid() ? Decimal::fromDouble(v.toDouble()) : Decimal();
    };
    set(d, "zjjg", dec(price("rzj")));
    set(d, "jz", dec(price("cljz")));
}

ResultSet LeaseContract::catalogueOf(int clBh)
{
    return m_data.RADO().query(QStringLiteral("select * from xlbz where cl_bh=:cl_bh order by bh"),
                               {{kClBh, clBh}});
}

static QSet<int> idsOf(const ResultSet &charges)
{
    QSet<int> ids;
    for (int i = 0; i < charges.rows.size(); ++i)
        ids.insert(charges.value(i, QStringLiteral("bh")).toInt());
    return ids;
}

// The loss and repair prices follow the price rows however a row comes, changes or goes: a row
// posted with a material new to it brings each catalogue charge of that material the contract
// does not price yet, at the catalogue's price, and takes the charges of the material it named
// before unless another row still names that; a deleted row takes every charge of the material
// it was stored with, as a delete always did. A new row dropped before it was posted brought
// nothing and takes nothing: a charge the operator priced by hand stays.
void LeaseContract::followPriceRows(Query &rows, Query &lossRows)
{
    // After the row's own checks passed.
    rows.events().beforePost.add([this](DataSet &d) {
        const int stored = d.state() == DataSetState::Insert ? 0 : storedMaterial(d);
        m_following = stored != int(integer(d, "cl_bh"));
        m_leaving = stored;
        m_leavingWhole = false;
    });
    rows.events().afterPost.add([this, &rows, &lossRows](DataSet &d) {
        if (!std::exchange(m_following, false))
            return;
        dropCharges(rows, lossRows, std::exchange(m_leaving, 0));
        copyCatalogue(d, lossRows);
    });
    rows.events().beforeDelete.add([this](DataSet &d) {
        m_leaving = storedMaterial(d);
        m_leavingWhole = true;
    });
    rows.events().afterDelete.add([this, &rows, &lossRows](DataSet &) {
        dropCharges(rows, lossRows, std::exchange(m_leaving, 0));
    });
}

// The material a stored row was posted with, whatever its edit now names.
int LeaseContract::storedMaterial(DataSet &row)
{
    return row.fieldByName(kClBh)->oldValue().toInt();
}

void LeaseContract::copyCatalogue(DataSet &rents, Query &lossRows)
{
    const ResultSet charges = catalogueOf(int(integer(rents, "cl_bh")));
    QSet<int> priced;
    for (int i = 0; i < lossRows.recordCount(); ++i) {
        DataSet::RecordScope scope(lossRows, i);
        priced.insert(int(integer(lossRows, "xl_bh")));
    }
    for (int i = 0; i < charges.rows.size(); ++i) {
        if (priced.contains(charges.value(i, QStringLiteral("bh")).toInt()))
            continue;
        lossRows.append();
        set(lossRows, "xl_bh", charges.value(i, QStringLiteral("bh")));
        const QVariant price = charges.value(i, QStringLiteral("xljg"));
        set(lossRows, "xljg", price.isValid() ? price : QVariant::fromValue(Money()));
        lossRows.post();
    }
}

void LeaseContract::dropCharges(Query &rows, Query &lossRows, int material)
{
    if (material == 0)
        return;
    for (int i = 0; i < rows.recordCount() && !m_leavingWhole; ++i) {
        DataSet::RecordScope scope(rows, i);
        if (integer(rows, "cl_bh") == material)
            return;
    }
    const QSet<int> charges = idsOf(catalogueOf(material));
    lossRows.checkBrowseMode();
    for (int i = lossRows.recordCount() - 1; i >= 0; --i) {
        lossRows.setRecNo(i);
        if (charges.contains(int(integer(lossRows, "xl_bh"))))
            lossRows.deleteRecord();
    }
}

bool LeaseContract::materialMoved(int clBh)
{
    SqlParams params;
    for (int n = 1; n <= 4; ++n) {
        params.insert(QStringLiteral("F%1_ht_bh").arg(n), m_id);
        params.insert(QStringLiteral("F%1_cl_bh").arg(n), clBh);
    }
    return !m_data.RADO().query(movementSql, params).rows.isEmpty();
}

bool LeaseContract::removeRent(Removal removal)
{
    return removePriceRow(m_rents, removal);
}

bool LeaseContract::removeDatedRent(Removal removal)
{
    return removePriceRow(m_datedRents, removal);
}

bool LeaseContract::removePriceRow(Query &rows, Removal removal)
{
    if (!rows.active() || (rows.isEmpty() && !rows.editing()))
        return false;
    const Field *materialField = rows.fieldByName(kClBh);
    const int material = materialField->isNull() ? 0 : int(materialField->asInteger());
    if (removal == Removal::CtrlD && isSaved() && material != 0 && materialMoved(material)) {
        voice().tell(QStringLiteral("对不起，这种材料已经发生了业务，不能删除！"));
        return false;
    }
    if (!voice().ask(QStringLiteral("你真的要删除当前这种约租材料吗？")))
        return false;
    rows.deleteRecord(); // its loss rows follow (followPriceRows)
    m_changed = true;
    return true;
}

void LeaseContract::refuse(const QString &message, Place place)
{
    m_refusedAt = place;
    throw SaveRefused(message);
}

// The rows being edited are posted as leaving them would: a dropped empty row is simply
// gone, any other refusal stops the save with the message its rule gave (a rule that showed
// its own box gives none). A grid's rows (`shape`) are settled as every grid's are: a new row
// left untouched is dropped, and a row without its pick is refused by its number.
void LeaseContract::postPending(Query &rows, const gridrows::Shape *shape)
{
    if (!rows.editing() && !shape)
        return;
    m_dropped = false;
    try {
        if (shape)
            gridrows::settle(rows, *shape);
        else
            rows.post();
    } catch (const DataSetError &e) {
        if (!m_dropped)
            refuse(e.message(), m_refusedAt);
    }
}

void LeaseContract::postPending()
{
    postPending(m_header);
    prepareRows();
}

void LeaseContract::prepareRows()
{
    // Each grid as its heading names it; the dated loss prices, shown in no grid, as the dated
    // rows they follow.
    static const gridrows::Shape rents{"租费标准", {{"cl_bh", "选择材料名称"}}};
    static const gridrows::Shape lossPrices{
        "修理费及材料费标准", {{"xl_bh", "选择材料名称和收费类型"}}, {"xljg"}};
    static const gridrows::Shape datedRents{"分段计费", {{"cl_bh", "选择材料名称"}}};
    static const gridrows::Shape datedLossPrices{
        "分段计费的修理费及材料费标准", {{"xl_bh", "选择材料名称和收费类型"}}, {"xljg"}};
    postPending(m_rents, &rents);
    if (m_rents.isEmpty())
        refuse(QStringLiteral("你没有输入约租材料，本合同无法保存，请正确填写后再保存！"),
               Place::None);
    postPending(m_lossPrices, &lossPrices);
    postPending(m_datedRents, &datedRents);
    postPending(m_datedLossPrices, &datedLossPrices);
    refuseUnreplacedPrices();
    checkSingleRentPerMaterial();
    checkDatedRows();
}

// Rows loaded from older data may hold what the grids now refuse.
void LeaseContract::checkSingleRentPerMaterial()
{
    QSet<qint64> seen;
    for (int i = 0; i < m_rents.recordCount(); ++i) {
        DataSet::RecordScope scope(m_rents, i);
        if (!seen.contains(integer(m_rents, "cl_bh"))) {
            seen.insert(integer(m_rents, "cl_bh"));
            continue;
        }
        refuse(duplicateRent, Place::None);
    }
}

// A dated period without a price would charge the contract's own price on its days, which is
// not what the operator who dated it meant.
void LeaseContract::checkDatedRows()
{
    struct Span {
        qint64 material;
        QDate from, to;
    };
    QList<Span> spans;
    for (int i = 0; i < m_datedRents.recordCount(); ++i) {
        DataSet::RecordScope scope(m_datedRents, i);
        if (m_datedRents.fieldByName(QStringLiteral("zjjg"))->isNull())
            refuse(
                QStringLiteral("对不起，分段计费第%1行（%2）没有输入日租金，请正确填写后再保存！")
                    .arg(i + 1)
                    .arg(text(m_datedRents, "F_clmc")),
                Place::None);
        const Span s{integer(m_datedRents, "cl_bh"), day(m_datedRents, "ksrq"),
                     day(m_datedRents, "jsrq")};
        for (const Span &o : spans)
            if (o.material == s.material && s.from <= o.to && o.from <= s.to)
                refuse(overlappingDates, Place::None);
        spans << s;
    }
}

bool LeaseContract::save()
{
    m_refusedAt = Place::None;
    if (isSaved() && !mayChangeSaved()) {
        voice().tell(QStringLiteral("对不起，你没有权限修改合同！"));
        return false;
    }
    const bool hasHeader = !m_header.isEmpty() || m_header.editing();
    const struct {
        const char *column;
        QString message;
        Place place;
    } required[] = {
        {"gcmc", QStringLiteral("对不起，你没有输入工程名称！"), Place::ProjectName},
        {"gcdz", QStringLiteral("对不起，你没有输入工程地址！"), Place::ProjectAddress},
    };
    for (const auto &r : required) {
        if (!hasHeader || text(m_header, r.column).trimmed().isEmpty()) {
            m_refusedAt = r.place;
            voice().tell(r.message);
            return false;
        }
    }
    if (integer(m_header, "khdabh") == 0) {
        m_refusedAt = Place::Lessee;
        voice().tell(QStringLiteral("对不起，请你选择承租单位！"));
        return false;
    }
    // The rows being edited are posted and checked before the save begins: a rule that asks
    // the operator asks with no transaction open, and a row the answer drops is gone before
    // anything is written, so the save stores what the grids then show.
    try {
        postPending();
    } catch (const SaveRefused &refused) {
        if (!refused.message().isEmpty())
            voice().tell(refused.message());
        return false;
    }
    int id = m_id;
    const DocumentSave::Document contract{
        .table = QStringLiteral("htkzb"),
        .key = QStringLiteral("ht_bh"),
        .take =
            [this](int saved) {
                noted([&] {
                    // Taking the header row first makes a second save of this contract wait
                    // for the first one's commit, so it replaces whole versions, never half of
                    // one.
                    if (saved != 0)
                        documentheader::take(m_data.RADO(), QStringLiteral("htkzb"),
                                             QStringLiteral("ht_bh"), saved, QStringLiteral("zt"),
                                             documentheader::deletedContract());
                    takeParties();
                    takeNamedRows();
                });
            },
        .write =
            [this](int &written) {
                noted([&] {
                    m_id = written;
                    writeContract();
                    written = m_id;
                });
            },
        .failed =
            [this](const QString &error) {
                voice().tell(failureText(QStringLiteral("保存合同失败！"), error));
            },
        .adopt = [this](int stored) { m_id = stored; },
        .content =
            [this] {
                const QList<Query *> queries = documentQueries();
                return DocumentSave::contentOf(QList<DataSet *>(queries.cbegin(), queries.cend()));
            }};
    m_rollback = {};
    const bool saved = m_save.run(id, contract, voice());
    m_id = id;
    if (!saved) {
        rolledBack(m_rollback);
        return false;
    }
    // Every price told unreadable was replaced (or its row removed) for the save to pass.
    m_unreadable.clear();
    if (m_save.leftAsStored())
        load(id); // the window was unchanged: it shows the contract as it is stored
    voice().tellDone(savedText());
    m_changed = false;
    return true;
}

// The lessee's and the guarantor's rows, after the contract's own and in the order of their keys:
// a customer another operator deleted since it was picked stops the save before anything is
// written, and the operator picks another; a delete of either waits for this save and then
// finds the contract naming it.
void LeaseContract::takeParties()
{
    struct Party {
        int key;
        QString deletedText;
        Place place;
        const char *pick;
    };
    std::vector<Party> parties{
        {int(integer(m_header, "khdabh")), deletedLessee(), Place::Lessee, "khdabh"}};
    const int guarantor = int(integer(m_header, "db_bh"));
    if (guarantor != 0 && guarantor != parties.front().key)
        parties.push_back({guarantor, deletedGuarantor(), Place::Guarantor, "db_bh"});
    std::sort(parties.begin(), parties.end(),
              [](const Party &a, const Party &b) { return a.key < b.key; });
    for (const Party &party : parties)
        takeNamed(QStringLiteral("khda"), QStringLiteral("kh_bh"), party.key,
                  QStringLiteral("khdm"), party.deletedText, party.place,
                  QLatin1String(party.pick));
}

void LeaseContract::takeNamed(const QString &table, const QString &key, int id,
                              const QString &column, const QString &deletedText, Place place,
                              const QString &pick)
{
    if (documentheader::takeIfStored(m_data.RADO(), table, key, id, column))
        return;
    m_refusedAt = place;
    throw namedcatalogues::RowGone(deletedText, pick);
}

void LeaseContract::noted(const std::function<void()> &step)
{
    try {
        step();
    } catch (const SaveRefused &refusal) {
        m_rollback = Rollback(refusal);
        throw;
    }
}

// In the one order of the catalogues: a delete of a material or a price standard takes its row
// and then looks for the contracts naming it, so it waits for this save and keeps the row, or
// comes first and the save is refused by the row's name.
void LeaseContract::takeNamedRows()
{
    using namedcatalogues::Catalogue;
    const struct {
        Query *rows;
        const char *column;
        Catalogue catalogue;
        const char *shown; // as the window shows the row
    } named[] = {{&m_rents, "cl_bh", Catalogue::Material, "F_clmc"},
                 {&m_datedRents, "cl_bh", Catalogue::Material, "F_clmc"},
                 {&m_lossPrices, "xl_bh", Catalogue::PriceStandard, "F_xlxm"},
                 {&m_datedLossPrices, "xl_bh", Catalogue::PriceStandard, "F_xlxm"}};
    namedcatalogues::Takes takes;
    for (const auto &n : named)
        for (int i = 0; i < n.rows->recordCount(); ++i) {
            DataSet::RecordScope scope(*n.rows, i);
            takes.add(n.catalogue, n.rows->fieldByName(QLatin1String(n.column))->asInteger(),
                      n.rows->fieldByName(QLatin1String(n.shown))->asString());
        }
    takes.take(m_data.RADO());
}

QString LeaseContract::deletedLessee()
{
    return QStringLiteral("对不起，你选择的承租单位已经被删除，不能保存！");
}

QString LeaseContract::deletedGuarantor()
{
    return QStringLiteral("对不起，你选择的担保单位已经被删除，不能保存！");
}

void LeaseContract::writeContract()
{
    RemoteConnection &rado = m_data.RADO();
    SqlParams header;
    for (const QString &c : headerTexts)
        header.insert(QLatin1Char('_') + c, m_header.fieldByName(c)->asString());
    for (const QString &c : headerNumbers)
        header.insert(QLatin1Char('_') + c, dec(m_header.fieldByName(c)->asDecimal()));
    for (const QString &c : headerIntegers)
        header.insert(QLatin1Char('_') + c, m_header.fieldByName(c)->asInteger());
    header.insert(QStringLiteral("_sbht"), int(m_class));
    const QString htbh = text(m_header, "htbh");
    const QString duplicate = documentnumber::contractNumberRepeated();
    if (isSaved()) {
        const SqlParams self{{QStringLiteral("ht_bh"), m_id}};
        if (documentnumber::taken(rado, QStringLiteral("htkzb"), QStringLiteral("htbh"), htbh,
                                  QStringLiteral("ht_bh"), m_id))
            refuse(duplicate, Place::None);
        for (const char *table : {"zxpcbz", "fdzxpcbz", "zfbz", "fdzfbz", "htzl"})
            rado.exec(QStringLiteral("delete from %1 where ht_bh=:ht_bh").arg(QLatin1String(table)),
                      self);
        header.insert(QStringLiteral("_ht_bh"), m_id);
        QStringList sets;
        for (const QStringList *list : {&headerTexts, &headerNumbers, &headerIntegers})
            for (const QString &c : *list)
                sets << c + QStringLiteral("=:_") + c;
        documentnumber::write(
            [&] {
                rado.exec(QStringLiteral("update htkzb set %1,sbht=:_sbht where ht_bh=:_ht_bh")
                              .arg(sets.join(QLatin1Char(','))),
                          header);
            },
            QStringLiteral("htkzb"), QStringLiteral("htbh"), duplicate);
    } else {
        if (documentnumber::taken(rado, QStringLiteral("htkzb"), QStringLiteral("htbh"), htbh))
            refuse(duplicate, Place::None);
        const QStringList columns = headerTexts + headerNumbers + headerIntegers;
        documentnumber::write(
            [&] {
                m_id = rado.exec(QStringLiteral("insert into htkzb(%1,sbht) values(:_%2,:_sbht)")
                                     .arg(columns.join(QLatin1Char(',')),
                                          columns.join(QStringLiteral(",:_"))),
                                 header)
                           .newId.toInt();
            },
            QStringLiteral("htkzb"), QStringLiteral("htbh"), duplicate);
    }

    SqlParams terms{{QStringLiteral("_qddd"), text(m_header, "qddd")},
                    {QStringLiteral("_czfhts"), 1},
                    {QStringLiteral("_chuzfhts"), 1},
                    {QStringLiteral("_dbfhts"), 1},
                    {QStringLiteral("_bz"), 0},
                    {QStringLiteral("_ht_bh"), m_id}};
    for (const QString &c : termDates)
        terms.insert(QLatin1Char('_') + c, day(m_header, qPrintable(c)));
    for (const QString &c : termNumbers)
        terms.insert(QLatin1Char('_') + c, dec(m_header.fieldByName(c)->asDecimal()));
    rado.exec(QStringLiteral("insert into htzl(qddd,qdsj,czsj,jssj,scf,xcf,clyf,czfhts,chuzfhts,"
                             "dbfhts,yjbfb,znjbfb,bz,ht_bh,yszddw) values(:_qddd,:_qdsj,:_czsj,"
                             ":_jssj,:_scf,:_xcf,:_clyf,:_czfhts,:_chuzfhts,:_dbfhts,:_yjbfb,"
                             ":_znjbfb,:_bz,:_ht_bh,:_yszddw)"),
              terms);
    writeRows();
}

void LeaseContract::writeRows()
{
    RemoteConnection &rado = m_data.RADO();

    const auto insertRows = [&](Query &rows, const QString &sql, const QStringList &numbers,
                                const QStringList &integers, const QStringList &dates) {
        for (int i = 0; i < rows.recordCount(); ++i) {
            DataSet::RecordScope scope(rows, i);
            SqlParams p{{QStringLiteral("_ht_bh"), m_id}};
            for (const QString &c : numbers)
                p.insert(QLatin1Char('_') + c, dec(rows.fieldByName(c)->asDecimal()));
            for (const QString &c : integers)
                p.insert(QLatin1Char('_') + c, rows.fieldByName(c)->asInteger());
            for (const QString &c : dates)
                p.insert(QLatin1Char('_') + c, day(rows, qPrintable(c)));
            rado.exec(sql, p);
        }
    };
    const QStringList rentNumbers{"yzlsl", "zjjg", "jz", "mdsl"};
    const QStringList materialColumn{"cl_bh"};
    insertRows(m_rents,
               QStringLiteral("insert into zfbz(yzlsl,zjjg,jz,cl_bh,ht_bh,mdsl) "
                              "values(:_yzlsl,:_zjjg,:_jz,:_cl_bh,:_ht_bh,:_mdsl)"),
               rentNumbers, materialColumn, {});
    const QString lossInsert = QStringLiteral("insert into %1(xljg,ht_bh,xl_bh) "
                                              "values(:_xljg,:_ht_bh,:_xl_bh)");
    const QStringList lossNumbers{"xljg"};
    const QStringList catalogueColumn{"xl_bh"};
    insertRows(m_lossPrices, lossInsert.arg(QStringLiteral("zxpcbz")), lossNumbers, catalogueColumn,
               {});
    insertRows(m_datedRents,
               QStringLiteral("insert into fdzfbz(yzlsl,zjjg,jz,cl_bh,ht_bh,mdsl,ksrq,jsrq) "
                              "values(:_yzlsl,:_zjjg,:_jz,:_cl_bh,:_ht_bh,:_mdsl,:_ksrq,:_jsrq)"),
               rentNumbers, materialColumn, {QStringLiteral("ksrq"), QStringLiteral("jsrq")});
    insertRows(m_datedLossPrices, lossInsert.arg(QStringLiteral("fdzxpcbz")), lossNumbers,
               catalogueColumn, {});
}

namespace
{

// The header row without the customer's self-service password: a printout never shows it.
std::shared_ptr<const ReportDataSource> withoutPassword(DataSet &header)
{
    const std::shared_ptr<MemoryDataSource> all = reportSourceOf(header);
    QStringList fields = all->fieldNames();
    const int hidden = all->fieldIndex(QStringLiteral("fwmm"));
    if (hidden >= 0)
        fields.removeAt(hidden);
    auto out = std::make_shared<MemoryDataSource>(fields);
    for (int r = 0; r < all->rowCount(); ++r) {
        QVariantList values;
        for (int f = 0; f < all->fieldNames().size(); ++f)
            if (f != hidden)
                values << all->value(r, f);
        out->appendRow(values);
    }
    return out;
}

} // namespace

std::pair<QString, Query *> LeaseContract::printedTerms()
{
    return {QStringLiteral("修理赔偿标准"), &m_lossPrices};
}

void LeaseContract::handReport()
{
    Report &report = m_data.NewReport();
    report.addDataSet(QStringLiteral("合同基本资料"), withoutPassword(m_header));
    report.addDataSet(QStringLiteral("租费标准"), reportSourceOf(m_rents));
    const auto [name, rows] = printedTerms();
    report.addDataSet(name, reportSourceOf(*rows));
}

bool LeaseContract::remove()
{
    if (!isSaved())
        return false;
    if (!mayChangeSaved()) {
        voice().tell(QStringLiteral("对不起，你没有权限删除合同！"));
        return false;
    }
    if (!voice().ask(QStringLiteral("你真的要删除当前这份合同吗？如果删除当前合"
                                    "同，本合同的所有单据将一起删除")))
        return false;
    const QString htbh = m_header.isEmpty() ? QString() : text(m_header, "htbh");
    const int id = m_id;
    const bool removed = m_removal.run(
        {.statements =
             [&] {
                 m_data.BeginOperLog();
                 ContractCascade::run(m_data, id);
                 DocumentSave::forget(m_data.RADO(), QStringLiteral("htkzb"), id);
                 m_data.WriteOperLog(id,
                                     m_class == MaterialClass ? QStringLiteral("租赁合同")
                                                              : QStringLiteral("大型设备租赁合同"),
                                     OperLog::deletedBill(), htbh);
             },
         .failed =
             [this](const QString &error) {
                 voice().tell(failureText(QStringLiteral("删除合同失败！"), error));
             },
         .mode = Transaction::Mode::AlwaysBegin},
        voice());
    if (!removed)
        return false;
    voice().tellDone(QStringLiteral("删除合同成功！"));
    load(0);
    return true;
}
