#include "labourcontract.h"

#include "accountfields.h"
#include "cataloguechanges.h"
#include "catalogueuse.h"
#include "clock.h"
#include "datamodule.h"
#include "datasetsource.h"
#include "documentheader.h"
#include "field.h"
#include "fieldvalue.h"
#include "remoteconnection.h"

#include <QHash>
#include <QSet>

namespace
{

// The day count of the original's dates; an empty date is written as its day 0.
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

bool isEditing(const DataSet &d)
{
    return d.state() == DataSetState::Edit || d.state() == DataSetState::Insert;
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
using accountfields::writeRow;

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
    // Rounded half away from zero, as the original formats the product.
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
    CatalogueChanges::instance().changed(CatalogueChanges::Catalogue::LabourContracts);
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
    return QStringLiteral("你真的要删除当前这份合同吗？");
}

QString removed()
{
    return QStringLiteral("删除合同成功！");
}

QString removeFailed()
{
    return QStringLiteral("删除合同失败！");
}

QString contractInUse()
{
    return QStringLiteral("该内部劳务合同已被单据或奖罚单使用，不能删除！");
}

QString saveFailed()
{
    return QStringLiteral("保存合同失败！");
}

} // namespace labourcontract

using namespace labourcontract;

LabourContract::LabourContract(DataModule &data)
    : m_data(data), m_voice(&data.voice()), m_header(&data.RADO()), m_lines(&data.RADO()),
      m_materials(&data.RADO()), m_units(&data.RADO())
{
    m_header.setSql(QStringLiteral("select * from nblwhtzl where nbht_bh=:xnbht_bh"));
    m_lines.setSql(QStringLiteral("select * from nblwfybz where nbht_bh=:xnbht_bh order by bh"));
    m_materials.setSql(QStringLiteral("select * from clmc"));
    m_units.setSql(QStringLiteral("select bh,dwmc from dw where is_delete=0"));

    m_feeItems.addDataField(QStringLiteral("_bh"), FieldType::Integer);
    m_feeItems.addDataField(QStringLiteral("_mc"), FieldType::Text, 40);
    m_feeItems.open();

    m_lines.addLookupField(QStringLiteral("F_clmc"), FieldType::Text, QStringLiteral("cl_bh"),
                           &m_materials, QStringLiteral("cl_bh"), QStringLiteral("clmc"));
    m_lines.addLookupField(QStringLiteral("_fy_lb_mc"), FieldType::Text, QStringLiteral("fy_lb"),
                           &m_feeItems, QStringLiteral("_bh"), QStringLiteral("_mc"));
    m_lines.addLookupField(QStringLiteral("F_dwmc"), FieldType::Text, QStringLiteral("dw_bh"),
                           &m_units, QStringLiteral("bh"), QStringLiteral("dwmc"));

    m_header.events().newRecord.add([this](DataSet &h) { fillNewHeader(h); });
    // The kind's change handler: a new contract's defaults set the kind without it.
    m_header.events().fieldChanged.add([this](DataSet &h, Field &f) {
        if (h.state() != DataSetState::Inactive &&
            f.name().compare(QLatin1String("ht_lx"), Qt::CaseInsensitive) == 0 && !m_fillingNew)
            rebuildFeeItems();
    });

    m_units.open();
    m_materials.open();
    LoadContract(0);
}

void LabourContract::LoadContract(int id)
{
    m_id = id;
    reopen(m_header, id);
    rebuildFeeItems();
    reopen(m_lines, id);
}

int LabourContract::kind() const
{
    if (!m_header.active() || (m_header.isEmpty() && !isEditing(m_header)))
        return 0;
    return int(integerOf(m_header, "ht_lx"));
}

void LabourContract::editHeader()
{
    if (isEditing(m_header))
        return;
    if (m_header.isEmpty())
        m_header.append();
    else
        m_header.edit();
}

void LabourContract::fillNewHeader(DataSet &header)
{
    m_fillingNew = true;
    const QDateTime now = Clock::now();
    const QDate today = now.date();
    if (m_id == 0)
        header.fieldByName(QStringLiteral("nblwhtbh"))->setString(numberAt(now));
    header.fieldByName(QStringLiteral("fbfhts"))->setInteger(1);
    header.fieldByName(QStringLiteral("cbfhts"))->setInteger(1);
    header.fieldByName(QStringLiteral("qdsj"))->setDate(today);
    header.fieldByName(QStringLiteral("kssj"))->setDate(today);
    header.fieldByName(QStringLiteral("jssj"))->setDate(termEnd(today));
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
            voice().tell(duplicateLine(textOf(m_lines, "F_clmc"), textOf(m_lines, "_fy_lb_mc")),
                         OperatorVoice::Tone::Error);
            return true;
        }
        seen.insert(line);
    }
    return false;
}

bool LabourContract::save()
{
    if (kind() <= 0) {
        voice().tell(noKind(), OperatorVoice::Tone::Error);
        return false;
    }
    for (Query *q : {&m_header, &m_lines})
        if (isEditing(*q))
            q->post();
    if (duplicateLines())
        return false;
    m_header.disableControls();
    m_lines.disableControls();
    int id = m_id;
    const bool saved = m_data.RunSave(
        [this, &id] {
            id = m_id; // a second run after a deadlock starts from the contract shown
            writeContract(id);
        },
        [this](const QString &error) {
            voice().tell(saveFailed() + u'\n' + error, OperatorVoice::Tone::Error);
        },
        Transaction::Mode::JoinOpen, voice());
    m_header.enableControls();
    m_lines.enableControls();
    if (!saved)
        return false;
    if (m_id == 0 && m_number != textOf(m_header, "nblwhtbh")) {
        // Another contract took the number shown meanwhile: the next free one was written.
        m_header.edit();
        m_header.fieldByName(QStringLiteral("nblwhtbh"))->setString(m_number);
        m_header.post();
    }
    m_id = id;
    return true;
}

QString LabourContract::freeNumber(const QString &number)
{
    QString candidate = number;
    while (!m_data.RADO()
                .query(QStringLiteral("select 1 from nblwhtzl where nblwhtbh=:n"),
                       {{QStringLiteral("n"), candidate}})
                .rows.isEmpty())
        candidate = nextNumber(candidate);
    return candidate;
}

void LabourContract::writeContract(int &id)
{
    RemoteConnection &rado = m_data.RADO();
    QVariantMap header{{QStringLiteral("cbf"), textOf(m_header, "cbf")},
                       {QStringLiteral("bz"), textOf(m_header, "bz")},
                       {QStringLiteral("nblwhtbh"), textOf(m_header, "nblwhtbh")}};
    for (const char *c : {"kssj", "qdsj", "jssj"})
        header.insert(QLatin1String(c), day(m_header, c));
    for (const char *c : {"fbfhts", "cbfhts", "ht_lx"})
        header.insert(QLatin1String(c), integerOf(m_header, c));
    if (id != 0) {
        documentheader::take(rado, QStringLiteral("nblwhtzl"), QStringLiteral("nbht_bh"), id,
                             QStringLiteral("ht_lx"), documentheader::deletedContract());
        rado.exec(QStringLiteral("delete from nblwfybz where nbht_bh=:nbht_bh"),
                  {{QStringLiteral("nbht_bh"), id}});
    } else {
        // The company row is taken first, so two contracts started in the same instant pick
        // their numbers one after the other and never share one.
        rado.exec(QStringLiteral("update gs_tz set gsbh=gsbh"));
        m_number = freeNumber(textOf(m_header, "nblwhtbh"));
        header.insert(QStringLiteral("nblwhtbh"), m_number);
    }
    id = writeRow(rado, QStringLiteral("nblwhtzl"), QStringLiteral("nbht_bh"), id, header);
    const bool repair = integerOf(m_header, "ht_lx") == Repair;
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

bool LabourContract::remove()
{
    if (!voice().ask(removeQuestion(), OperatorVoice::Tone::Warning) || m_id == 0)
        return false;
    const int id = m_id;
    const bool removed = m_data.RunSave(
        [this, id] {
            RemoteConnection &rado = m_data.RADO();
            documentheader::take(rado, QStringLiteral("nblwhtzl"), QStringLiteral("nbht_bh"), id,
                                 QStringLiteral("ht_lx"), removeFailed());
            // Inside the transaction that holds the contract's row, so the check and the
            // delete see the same bills.
            if (inUse(rado, id))
                throw SaveRefused(contractInUse());
            const SqlParams self{{QStringLiteral("nbht_bh"), id}};
            rado.exec(QStringLiteral("delete from nblwfybz where nbht_bh=:nbht_bh"), self);
            rado.exec(QStringLiteral("delete from nblwhtzl where nbht_bh=:nbht_bh"), self);
        },
        [this](const QString &) { voice().tell(removeFailed(), OperatorVoice::Tone::Warning); },
        Transaction::Mode::AlwaysBegin, voice());
    if (!removed)
        return false;
    voice().tell(labourcontract::removed(), OperatorVoice::Tone::Warning);
    LoadContract(0);
    return true;
}

void LabourContract::reopenUnits()
{
    m_units.close();
    m_units.open();
}

void LabourContract::handReport()
{
    m_data.ClearReport();
    m_data.ACReport().setVariable(QStringLiteral("合同类型"), kindText(kind()));
    m_data.ACReport().addDataSet(QStringLiteral("内部劳务合同主表"), reportSourceOf(m_header));
    m_data.ACReport().addDataSet(QStringLiteral("内部劳务合同明细表"), reportSourceOf(m_lines));
}
