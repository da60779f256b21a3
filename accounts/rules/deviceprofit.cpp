/*
 * Builds an in-memory table of device expenses over a period: one row per device, one money column
 * per expense type read from `device_cflx`, and a total column `hj`. The constructor reads the
 * types and builds the empty table. `run` checks the dates and that the summed bills can be read,
 * then queries the devices and the per-device, per-type sums. If a sum names a type not yet read,
 * it widens the columns, and then it fills one row per device. `rebuild` replaces the MemTable
 * object, so `rows()` must be fetched again after any `run`.
 */
#include "deviceprofit.h"

#include "billfigures.h"
#include "gbk.h"
#include "gridcolumn.h"
#include "operatorvoice.h"
#include "remoteconnection.h"

#include <QHash>

#include <algorithm>

namespace
{

const QString kHj = QStringLiteral("hj");

// Converts a query value to Decimal: a Decimal-typed value is taken as it is, and an invalid or
// null one gives a default-constructed Decimal. Anything else is parsed from its text, and text
// that fails to parse also gives a default-constructed Decimal.
Decimal decimalOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    if (!v.isValid() || v.isNull())
        return Decimal();
    return Decimal::parse(v.toString()).value_or(Decimal());
}

} // namespace

DeviceProfitTable::DeviceProfitTable(RemoteConnection &db) : m_db(db)
{
    readTypes();
    rebuild();
}

int DeviceProfitTable::columnWidth(const QString &typeName)
{
    // For example, a name of two Chinese characters takes 4 GBK bytes, so its column is 32 pixels
    // wide; spaces around the name don't count.
    return 8 * gbk::byteLength(typeName.trimmed());
}

void DeviceProfitTable::readTypes()
{
    // Ordered by `bh`, so the columns built by `rebuild` follow the type keys.
    const ResultSet types =
        m_db.query(QStringLiteral("select bh,zflx from device_cflx order by bh"));
    // Cleared first so that reading again in `run` replaces the list instead of appending
    // duplicates.
    m_types.clear();
    for (int i = 0; i < types.rows.size(); ++i)
        m_types << ExpenseType{types.value(i, QStringLiteral("bh")).toInt(),
                               types.value(i, QStringLiteral("zflx")).toString()};
}

bool DeviceProfitTable::hasType(int key) const
{
    return std::any_of(m_types.cbegin(), m_types.cend(),
                       [key](const ExpenseType &t) { return t.bh == key; });
}

void DeviceProfitTable::rebuild()
{
    // A fresh table each time, because the fields are fixed once it is opened; the previous table
    // is released here.
    m_rows = std::make_unique<MemTable>();
    MemTable &rows = *m_rows;
    rows.addDataField(QStringLiteral("device_glh"), FieldType::Text, 40);
    rows.addDataField(QStringLiteral("device_clmc"), FieldType::Text, 40);
    rows.addDataField(QStringLiteral("device_lx"), FieldType::Text, 40);
    rows.addDataField(QStringLiteral("device_bh"), FieldType::Integer);
    // Money, to the fen and grouped, in the cells as in their footers and the printout.
    QStringList sums;
    for (const ExpenseType &t : m_types)
        sums << fieldOf(t.bh);
    // `hj` always comes last, after every type column.
    sums << kHj;
    for (const QString &sum : sums)
        GridColumn{sum}
            .holding(Figure::Money)
            .describe(*rows.addDataField(sum, FieldType::Decimal, 4));
    rows.open();
}

bool DeviceProfitTable::run(const QDate &from, const QDate &to, OperatorVoice &voice)
{
    // Emptied before any check, so both refusals below leave the table empty, as the header
    // promises.
    m_rows->emptyTable();
    if (from > to) {
        voice.tell(QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！"),
                   OperatorVoice::Tone::Error);
        return false;
    }
    // The end bound is the day after `to` with a strict `<`, so expenses at any time on the last
    // day count; `from == to` gives a one-day window.
    const BoundStatement summed{
        QStringLiteral("select cflx,device_bh,sum(fy) as fy from device_cf "
                       "where rq>=:kssj and rq<:jssj group by cflx,device_bh"),
        {{QStringLiteral("kssj"), from}, {QStringLiteral("jssj"), to.addDays(1)}}};
    // A sum over an expense the database reads as 0 would pass for the whole: nothing shows.
    if (const QStringList named =
            billfigures::unreadableBills(m_db, {billfigures::tablesReadBy(summed.sql)});
        !named.isEmpty()) {
        voice.tell(billfigures::unreadableMessage(named, billfigures::Stops::Count),
                   OperatorVoice::Tone::Error);
        return false;
    }
    // An inner join: a device without matching `clmc`/`clbz` rows gets no row, and its sums are
    // then not shown.
    const ResultSet devices = m_db.query(QStringLiteral(
        "select clmc,clgg,device_no,device_bh from clmc,clbz,device_hao "
        "where clmc.cl_bh=clbz.cl_bh and device_hao.cl_bh=clmc.cl_bh order by device_bh"));
    // Grouped by type and device, so each (`cflx`, `device_bh`) pair comes once.
    const ResultSet sums = m_db.query(summed.sql, summed.params);

    // A sum of a type without a column gets one: its figures would otherwise be lost. The
    // types are read again for its name; one deleted meanwhile is named by its key.
    QList<int> missing;
    // Collects each unknown type key once, however many devices have sums of it.
    for (int i = 0; i < sums.rows.size(); ++i) {
        const int type = sums.value(i, QStringLiteral("cflx")).toInt();
        if (!hasType(type) && !missing.contains(type))
            missing << type;
    }
    if (!missing.isEmpty()) {
        // Read again to get the name of a type added since the constructor ran; a key still absent
        // gets a name built from the key.
        readTypes();
        for (int type : std::as_const(missing))
            if (!hasType(type))
                m_types << ExpenseType{type, QStringLiteral("杂费类型%1").arg(type)};
        // The new table has the added columns and no rows, which matches the emptied state that
        // the fill below expects.
        rebuild();
    }

    // Maps device → type → sum. The `+=` starts from a default Decimal for each new pair.
    QHash<int, QHash<int, Decimal>> byDevice;
    for (int i = 0; i < sums.rows.size(); ++i)
        byDevice[sums.value(i, QStringLiteral("device_bh")).toInt()]
                [sums.value(i, QStringLiteral("cflx")).toInt()] +=
            decimalOf(sums.value(i, QStringLiteral("fy")));

    // Paired with `enableControls` after the loop, around the whole bulk append.
    m_rows->disableControls();
    for (int i = 0; i < devices.rows.size(); ++i) {
        const int device = devices.value(i, QStringLiteral("device_bh")).toInt();
        m_rows->append();
        m_rows->fieldByName(QStringLiteral("device_glh"))
            ->setString(devices.value(i, QStringLiteral("device_no")).toString());
        m_rows->fieldByName(QStringLiteral("device_clmc"))
            ->setString(devices.value(i, QStringLiteral("clmc")).toString());
        m_rows->fieldByName(QStringLiteral("device_lx"))
            ->setString(devices.value(i, QStringLiteral("clgg")).toString());
        m_rows->fieldByName(QStringLiteral("device_bh"))->setInteger(device);
        Decimal total;
        // A device with no sums gets an empty hash: its type cells stay unset, and `hj` receives
        // the untouched `total`.
        const QHash<int, Decimal> cells = byDevice.value(device);
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            // Every key has a field here: it was either in the types read at first or was added
            // and rebuilt above.
            m_rows->fieldByName(fieldOf(it.key()))->setDecimal(it.value());
            total += it.value();
        }
        m_rows->fieldByName(kHj)->setDecimal(total);
        m_rows->post();
    }
    m_rows->enableControls();
    // `first` is called only when there is at least one row.
    if (!m_rows->isEmpty())
        m_rows->first();
    return true;
}
