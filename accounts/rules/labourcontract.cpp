#include "labourcontract.h"

#include "accountfields.h"
#include "billfigures.h"
#include "cataloguechanges.h"
#include "catalogueuse.h"
#include "clock.h"
#include "datamodule.h"
#include "documentheader.h"
#include "documentnumber.h"
#include "editablequery.h"
#include "field.h"
#include "fieldvalue.h"
#include "findermembers.h"
#include "gridrows.h"
#include "namedcatalogues.h"
#include "remoteconnection.h"
#include "report.h"

#include <QSet>

namespace
{

// The stored dates' day count; an empty date is written as its day 0.
const QDate dayZero(1899, 12, 30);
constexpr qint64 msPerDay = 86400000;
// One hundred-thousandth of a day.
constexpr qint64 msPerTick = msPerDay / 100000;
constexpr int numberDigits = 11;
const QString numberPrefix = QStringLiteral("NB");

QString numberOf(qint64 ticks)
{
    return numberPrefix + QStringLiteral("%1").arg(ticks, numberDigits, 10, QLatin1Char('0'));
}

QVariant price(const DataSet &d, const char *name)
{
    const Field *f = d.fieldByName(QLatin1String(name));
    return QVariant::fromValue(f->isNull() ? Decimal() : f->asDecimal());
}

QDate day(const DataSet &d, const char *name)
{
    const QDate value = d.fieldByName(QLatin1String(name))->asDate();
    return value.isValid() ? value : dayZero;
}

void reopen(Query &q, int id)
{
    q.close();
    q.setParam(QStringLiteral("xnbht_bh"), id);
    q.open();
}

} // namespace

using accountfields::integerOf;
using accountfields::textOf;

// The page of the fee standards, as the operator hears a line of it named.
const char *const standardsGrid = "卸、装、修标准";

namespace labourcontract
{

QString kindText(int kind)
{
    switch (kind) {
    case Repair:
        return QStringLiteral("材料修理合同");
    case Loading:
        return QStringLiteral("材料装卸合同");
    default:
        return QString();
    }
}

QString numberAt(const QDateTime &now)
{
    const qint64 ms = dayZero.daysTo(now.date()) * msPerDay + now.time().msecsSinceStartOfDay();
    // The nearest tick, half away from zero.
    return numberOf((2 * ms + msPerTick) / (2 * msPerTick));
}

QString nextNumber(const QString &number)
{
    bool ok = false;
    const qint64 ticks = number.mid(numberPrefix.size()).toLongLong(&ok);
    return numberOf(ok ? ticks + 1 : 0);
}

QDate termEnd(const QDate &start)
{
    return start.addMonths(12);
}

QList<FeeItem> feeItems(RemoteConnection &db, int kind)
{
    if (kind == Loading)
        return {{2, QStringLiteral("上车费")}, {3, QStringLiteral("卸车费")}};
    QList<FeeItem> items;
    if (kind != Repair)
        return items;
    const ResultSet r =
        db.query(QStringLiteral("select bh,zflx from zflx where is_delete=0 order by bh"));
    for (int i = 0; i < r.rows.size(); ++i)
        items.append({int(fieldvalue::toInteger(r.value(i, QStringLiteral("bh")))),
                      fieldvalue::toText(r.value(i, QStringLiteral("zflx")))});
    return items;
}

std::optional<FeeStandard> feeStandard(RemoteConnection &db, int contract, int material,
                                       int feeItem)
{
    const ResultSet r = db.query(
        QStringLiteral("select fybz,js_fybz,dw_bh from nblwfybz where nbht_bh=:h and cl_bh=:c "
                       "and fy_lb=:l order by bh limit 1"),
        {{QStringLiteral("h"), contract},
         {QStringLiteral("c"), material},
         {QStringLiteral("l"), feeItem}});
    if (r.rows.isEmpty())
        return std::nullopt;
    const auto number = [&r](const char *column) {
        return fieldvalue::toDecimal(r.value(0, QLatin1String(column)));
    };
    return FeeStandard{number("fybz"), number("js_fybz"),
                       int(fieldvalue::toInteger(r.value(0, QStringLiteral("dw_bh"))))};
}

bool inUse(RemoteConnection &db, int contract)
{
    return catalogueuse::isNamed(db, catalogueuse::labourContractReferences(), contract);
}

void announceChanged(DataModule &data)
{
    if (data.ADO_zxd().active()) {
        data.ADO_zxd().close();
        data.ADO_zxd().open();
    }
    data.catalogueChanges().changed(CatalogueChanges::Catalogue::LabourContracts);
}

QString noKind()
{
    return QStringLiteral("对不起，你没有选择内部合同的类型！");
}

QString duplicateLine(const QString &material, const QString &feeItem)
{
    return QStringLiteral("对不起，材料“%1”的收费项目“%2”已有标准，同一材料的同一收费项目"
                          "只能有一行！")
        .arg(material.trimmed(), feeItem.trimmed());
}

QString removeQuestion()
{
    return QString::fromUtf8(LabourContract::document().removeQuestion);
}

QString removed()
{
    return QString::fromUtf8(LabourContract::document().removed);
}

QString removeFailed()
{
    return QString::fromUtf8(LabourContract::document().removeFailed);
}

QString contractInUse()
{
    return QStringLiteral("该内部劳务合同已被单据或奖罚单使用，不能删除！");
}

} // namespace labourcontract

using namespace labourcontract;

// No number is drawn: a new contract's number comes from the moment it is started. Nothing is
// required but the kind, checked in its own words; any operator may change a saved contract,
// and closing never asks.
const AccountDocument &LabourContract::document()
{
    static const AccountDocument contracts{
        .windowClass = "TFormNblwht",
        .caption = "内部劳务合同",
        .table = "nblwhtzl",
        .key = "nbht_bh",
        .keyParam = "xnbht_bh",
        .numberColumn = "nblwhtbh",
        .dateColumn = "qdsj",
        .saved = {{"nblwhtbh", ParamType::Text},
                  {"cbf", ParamType::Text},
                  {"kssj", ParamType::Date},
                  {"qdsj", ParamType::Date},
                  {"jssj", ParamType::Date},
                  {"fbfhts", ParamType::Integer},
                  {"cbfhts", ParamType::Integer},
                  {"ht_lx", ParamType::Integer},
                  {"bz", ParamType::Text}},
        .defaults = {{"fbfhts", 1}, {"cbfhts", 1}},
        .editRight = editright::Flag::Anyone,
        .asksBeforeRemove = true,
        .removed = "删除合同成功！",
        .reportTemplate = 99901,
        .reportDataSet = "内部劳务合同主表",
        .finder = &findermembers::labourContracts(),
        .checksFigures = true,
        .figureTable = "nblwfybz",
        .newCaption = "订合同",
        .removeQuestion = "你真的要删除当前这份合同吗？",
        .saysSaved = false,
        .saveFailed = "保存合同失败！\n",
        .removeFailed = "删除合同失败！",
        .deleted = &documentheader::deletedContract,
        .reportLines = "内部劳务合同明细表",
        .removeClearsNew = false,
        .closesOnSave = true,
        .asksBeforeClosing = false,
    };
    return contracts;
}

LabourContract::LabourContract(DataModule &data)
    : AccountFrame(data, document()), m_materials(&data.RADO()), m_units(&data.RADO())
{
    m_lines.setSql(QStringLiteral("select * from nblwfybz where nbht_bh=:xnbht_bh order by bh"));
    // The fee standards show their prices as the table declares them, on screen and printed.
    m_lines.events().afterOpen.add(
        [](DataSet &d) { takeSchemaFigures(d, QStringLiteral("nblwfybz")); });
    m_materials.setSql(QStringLiteral("select * from clmc order by cl_bh"));
    m_units.setSql(QStringLiteral("select bh,dwmc from dw where is_delete=0 order by bh"));

    m_feeItems.addDataField(QStringLiteral("_bh"), FieldType::Integer);
    m_feeItems.addDataField(QStringLiteral("_mc"), FieldType::Text, 40);
    m_feeItems.open();

    m_lines.addLookupField(QStringLiteral("F_clmc"), FieldType::Text, QStringLiteral("cl_bh"),
                           &m_materials, QStringLiteral("cl_bh"), QStringLiteral("clmc"));
    m_lines.addLookupField(QStringLiteral("_fy_lb_mc"), FieldType::Text, QStringLiteral("fy_lb"),
                           &m_feeItems, QStringLiteral("_bh"), QStringLiteral("_mc"));
    m_lines.addLookupField(QStringLiteral("F_dwmc"), FieldType::Text, QStringLiteral("dw_bh"),
                           &m_units, QStringLiteral("bh"), QStringLiteral("dwmc"));

    // The kind's change handler: a new contract's defaults set the kind without it.
    m_header.events().fieldChanged.add([this](DataSet &h, Field &f) {
        if (h.state() != DataSetState::Inactive &&
            f.name().compare(QLatin1String("ht_lx"), Qt::CaseInsensitive) == 0 && !m_fillingNew)
            rebuildFeeItems();
    });

    m_units.open();
    m_materials.open();
    Load(0);
}

void LabourContract::loaded()
{
    m_proposed.clear();
    rebuildFeeItems();
    reopen(m_lines, documentId());
    unreadable().find(m_data.RADO(), m_lines, QStringLiteral("nblwfybz"), QStringLiteral("bh"),
                      documentId());
}

int LabourContract::kind() const
{
    return hasHeaderRow() ? int(integerOf(m_header, "ht_lx")) : 0;
}

void LabourContract::started(DataSet &header)
{
    m_fillingNew = true;
    const QDateTime now = Clock::now();
    header.fieldByName(QStringLiteral("nblwhtbh"))->setString(numberAt(now));
    header.fieldByName(QStringLiteral("kssj"))->setDate(now.date());
    header.fieldByName(QStringLiteral("jssj"))->setDate(termEnd(now.date()));
    header.fieldByName(QStringLiteral("ht_lx"))->setInteger(Loading);
    m_fillingNew = false;
}

void LabourContract::rebuildFeeItems()
{
    m_feeItems.emptyTable();
    for (const FeeItem &item : feeItems(m_data.RADO(), kind()))
        m_feeItems.appendRecord({item.id, item.name});
    if (feeItemsChanged)
        feeItemsChanged();
}

bool LabourContract::duplicateLines()
{
    QSet<std::pair<qint64, qint64>> seen;
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        DataSet::RecordScope scope(m_lines, i);
        const std::pair<qint64, qint64> line{integerOf(m_lines, "cl_bh"),
                                             integerOf(m_lines, "fy_lb")};
        if (line == std::pair<qint64, qint64>{0, 0})
            continue; // a blank row prices nothing
        if (seen.contains(line)) {
            stopSave({duplicateLine(textOf(m_lines, "F_clmc"), textOf(m_lines, "_fy_lb_mc"))},
                     OperatorVoice::Tone::Error);
            return true;
        }
        seen.insert(line);
    }
    return false;
}

// A team is paid for its work: a price below 0 would charge the team for it.
bool LabourContract::negativePrice()
{
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        DataSet::RecordScope scope(m_lines, i);
        // A repair contract stores no price per piece, whatever the line held.
        const auto negative = piecePriceReadOnly()
                                  ? accountfields::negativeAmong(m_lines, {{"js_fybz", "单位价格"}})
                                  : accountfields::negativeAmong(
                                        m_lines, {{"fybz", "件价格"}, {"js_fybz", "单位价格"}});
        if (negative) {
            stopSave(
                {QStringLiteral("对不起，%1不能小于0！").arg(QString::fromUtf8(negative->caption))},
                OperatorVoice::Tone::Error);
            return true;
        }
    }
    return false;
}

// A stored price that is not a number reached the grid as none: saved as it stands, the line
// would be written with no price where it held one. The save waits for the operator's figure,
// and nothing is written until he types one. A repair contract stores no price per piece, so
// its own is no figure to wait for. Each line is named as the grid shows it.
Refusal LabourContract::unreadableRefusal()
{
    const QList<UnreadableShown::Figure> left = unreadable().unreplaced();
    QStringList named;
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        DataSet::RecordScope scope(m_lines, i);
        const Field *line = m_lines.fieldByName(QStringLiteral("bh"));
        for (const UnreadableShown::Figure &f : left)
            if (!line->isNull() && f.row == line->asInteger() &&
                !(piecePriceReadOnly() && f.figure == u"fybz")) {
                named << QStringLiteral("内部合同%1的%2")
                             .arg(textOf(m_header, "nblwhtbh").trimmed(), lineName(i));
                break;
            }
    }
    if (named.isEmpty())
        return {};
    return {billfigures::unreadableMessage(named, billfigures::Stops::Save)};
}

QString LabourContract::lineName(int row)
{
    DataSet::RecordScope scope(m_lines, row);
    return QStringLiteral("%1第%2行（%3）")
        .arg(QString::fromUtf8(standardsGrid))
        .arg(row + 1)
        .arg(textOf(m_lines, "F_clmc").trimmed());
}

bool LabourContract::readyToWriteMore()
{
    if (kind() <= 0)
        return stopSave({noKind()}, OperatorVoice::Tone::Error);
    // The fee standards' grid as every grid is taken: a new line left untouched is dropped, one
    // without its material or fee item is refused by its number.
    static const gridrows::Shape standards{standardsGrid,
                                           {{"cl_bh", "选择材料名称"}, {"fy_lb", "选择收费项目"}},
                                           {"fybz", "js_fybz", "dw_bh"}};
    try {
        gridrows::settle(m_lines, standards);
    } catch (const SaveRefused &refused) {
        return stopSave({refused.message()}, OperatorVoice::Tone::Error);
    }
    return !duplicateLines() && !negativePrice();
}

void LabourContract::writing(int id)
{
    RemoteConnection &rado = m_data.RADO();
    const QString table = QStringLiteral("nblwhtzl");
    const QString column = QStringLiteral("nblwhtbh");
    if (id != 0) {
        keepStoredNumber(id);
        // A number changed by hand is checked as every typed number is.
        if (documentnumber::taken(rado, table, column, textOf(m_header, "nblwhtbh"),
                                  QStringLiteral("nbht_bh"), id))
            throw SaveRefused(documentnumber::contractNumberRepeated());
        return;
    }
    // The company row is taken first, so two contracts started in the same instant pick
    // their numbers one after the other and never share one.
    rado.exec(QStringLiteral("update gs_tz set gsbh=gsbh"));
    m_proposed = textOf(m_header, "nblwhtbh");
    m_number =
        documentnumber::freeNumber(rado, table, column, textOf(m_header, "nblwhtbh"), nextNumber);
}

// A new contract is stored under the first free number from the one shown, which a contract
// saved meanwhile may have taken. Saved again after its answer was lost, the contract that try
// stored keeps the number it got, unless the operator entered another one since; the window
// shows it from here.
void LabourContract::keepStoredNumber(int id)
{
    if (m_proposed.isEmpty() || textOf(m_header, "nblwhtbh") != m_proposed)
        return;
    const ResultSet stored =
        m_data.RADO().query(QStringLiteral("select nblwhtbh from nblwhtzl where nbht_bh=:id"),
                            {{QStringLiteral("id"), id}});
    if (!stored.rows.isEmpty())
        setValue("nblwhtbh", stored.rows[0].value(0).toString().trimmed());
}

// An empty date is stored as day 0 and an empty count or kind as 0, as stored contracts hold them.
QVariant LabourContract::parameter(const SavedColumn &column) const
{
    switch (column.type) {
    case ParamType::Date:
        return day(m_header, column.name);
    case ParamType::Integer:
        return integerOf(m_header, column.name);
    case ParamType::Text:
        if (!isSaved() && QLatin1String(column.name) == u"nblwhtbh")
            return m_number;
        return textOf(m_header, column.name);
    case ParamType::Money:
    case ParamType::Flag:
        break;
    }
    return AccountFrame::parameter(column);
}

// Every fee line is written anew: the grid holds exactly the contract's standards. The units,
// materials and specifications they name are taken first, in the one order of the catalogues: a
// delete of one waits for this save and finds the contract naming it, or comes first and the save
// is refused by name.
void LabourContract::writeDetails(int id)
{
    RemoteConnection &rado = m_data.RADO();
    using namedcatalogues::Catalogue;
    namedcatalogues::Takes named;
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        DataSet::RecordScope scope(m_lines, i);
        // The window shows a line's material, not the specification a stored line keeps: a
        // deleted one is named by the line the operator sees.
        named.add(Catalogue::Unit, integerOf(m_lines, "dw_bh"), textOf(m_lines, "F_dwmc"))
            .add(Catalogue::Material, integerOf(m_lines, "cl_bh"), textOf(m_lines, "F_clmc"))
            .addHeldBy(Catalogue::Specification, integerOf(m_lines, "clgg_bh"), lineName(i));
    }
    named.take(rado);
    rado.exec(QStringLiteral("delete from nblwfybz where nbht_bh=:nbht_bh"),
              {{QStringLiteral("nbht_bh"), id}});
    const bool repair = kind() == Repair;
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        DataSet::RecordScope scope(m_lines, i);
        SqlParams line{{QStringLiteral("_nbht_bh"), id},
                       {QStringLiteral("_fybz"),
                        repair ? QVariant::fromValue(Decimal()) : price(m_lines, "fybz")},
                       {QStringLiteral("_js_fybz"), price(m_lines, "js_fybz")}};
        for (const char *c : {"fy_lb", "cl_bh", "clgg_bh", "dw_bh"})
            line.insert(QLatin1Char('_') + QLatin1String(c), integerOf(m_lines, c));
        rado.exec(QStringLiteral("insert into nblwfybz(fybz,js_fybz,fy_lb,nbht_bh,cl_bh,clgg_bh,"
                                 "dw_bh) values(:_fybz,:_js_fybz,:_fy_lb,:_nbht_bh,:_cl_bh,"
                                 ":_clgg_bh,:_dw_bh)"),
                  line);
    }
}

// Inside the transaction that holds the contract's row, so the check and the delete see the
// same bills; a contract another operator deleted first is not deleted twice.
void LabourContract::deleteDetails(int id)
{
    RemoteConnection &rado = m_data.RADO();
    const SqlParams self{{QStringLiteral("nbht_bh"), id}};
    if (rado.query(QStringLiteral("select 1 from nblwhtzl where nbht_bh=:nbht_bh"), self)
            .rows.isEmpty())
        throw SaveRefused(removeFailed());
    if (inUse(rado, id))
        throw SaveRefused(contractInUse());
    rado.exec(QStringLiteral("delete from nblwfybz where nbht_bh=:nbht_bh"), self);
}

void LabourContract::reopenUnits()
{
    m_units.close();
    m_units.open();
}

void LabourContract::documentVariables(bool designing)
{
    static_cast<void>(designing);
    m_data.ACReport().setVariable(QStringLiteral("合同类型"), kindText(kind()));
}
