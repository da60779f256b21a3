/*
 * Builds statements of account into a CrossTab. Queries turns one member and the by-bill choice
 * into SQL text, and build() runs those queries and fills the table. build() declares every column
 * first: the key columns and one column per material, then the loss charge types, then each fee
 * whose period sum is not zero. Only after that does it add the figures per date or bill, so every
 * add lands in a declared column. All queries bind the same three values, and figuresRead() names
 * the tables the statements read.
 */
#include "billstatementqueries.h"

#include "billfigures.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "reportrows.h"

// This is a static table built once; each entry follows the BillStatement field order. The null
// loss table of the two issue-type bills leaves out their loss columns.
const QList<BillStatement> &billStatements()
{
    using C = ReportContracts;
    static const QList<BillStatement> statements = {
        {"TFormFlddzd", "发料对帐单", C::LeaseOut, "fldzz", "fldmxz", nullptr, "fldzbh", "单据编号",
         true},
        {"TFormSlddzd", "收料对帐单", C::LeaseOut, "sldzz", "sldmxz", "sldxlclmx", "sldbh", "单据",
         true},
        {"TFormZcddzd", "暂存对帐单", C::LeaseOut, "zcdzz", "zcdmxz", "zcdxlclmx", "zcdbh", "单据",
         true},
        {"TFormZcghddzd", "暂存退回对帐单", C::LeaseOut, "zcthdzz", "zcthdmxz", nullptr, "zcthdbh",
         "单据编号", true},
        {"TFormZrddzd", "转租业务-材料入库对帐单", C::Sublease, "zrdzz", "zrdmxz", "zrdxlclmx",
         "zrdbh", "单据", false},
        {"TFormZrGhddzd", "转租业务-材料出库对帐单", C::Sublease, "zrghdzz", "zrghdmxz",
         "zrghdxlclmx", "zrghdbh", "单据", false},
    };
    return statements;
}

namespace billstatements
{

namespace
{

// The header fees: the period sum's column, the statement's field and caption, what its
// figures are.
struct Fee {
    const char *column;
    const char *field;
    const char *caption;
    Figure kind;
};
// The order here must match: build() reads the fee columns of values() into feeColumns with the
// same index f it uses for fees[f].field. The bag count `cld` is shown as a count, not as money.
constexpr Fee fees[] = {
    {"yf", "FFzf_yf", "运费", Figure::Money},
    {"xcf", "FFzf_xcf", "卸车费", Figure::Money},
    {"scf", "FFzf_scf", "上车费", Figure::Money},
    {"cld", "FFzf_df", "袋数", Figure::Count},
};

// Every figure cell is read as a decimal with this many places before it is compared or added.
constexpr int AmountScale = 4;

QString keyText(const QVariant &cell)
{
    return rentvalues::textOf(cell);
}

} // namespace

// This is the subquery `z`: the contract's headers dated in [kss, jssj). When byBill is false,
// djbh is the constant '', so all bills of one date share a single key and every grouping on
// rowKey() yields one row per date.
QString Queries::bills() const
{
    return QStringLiteral("(select rq,dj_bh,%1 as djbh from %2 "
                          "where ht_bh=:ht_bh and rq>=:kss and rq<:jssj) z")
        .arg(byBill ? QLatin1String(member.numberColumn) : QLatin1String("''"),
             QLatin1String(member.headerTable));
}

// By date every bill's number reads '': the rows' key is the date alone.
QString Queries::rowKey()
{
    return QStringLiteral("z.rq,z.djbh");
}

QString Queries::materials() const
{
    // Gives each material of the period's lines once. The grouping also includes the unit jsdw, so
    // one material with two units would give two rows.
    return QStringLiteral("select ltrim(rtrim(clmc.clmc)) as clmc,clbz.cl_bh from %1 m,%2,"
                          "clbz,clmc where z.dj_bh=m.dj_bh and m.clgg_bh=clbz.clgg_bh and "
                          "clbz.cl_bh=clmc.cl_bh group by clmc.clmc,clbz.cl_bh,clmc.jsdw "
                          "order by clbz.cl_bh,clmc.clmc")
        .arg(QLatin1String(member.lineTable), bills());
}

QString Queries::lossTypes() const
{
    return QStringLiteral("select zflx.bh,zflx.zflx from %1 x,zflx,%2 "
                          "where z.dj_bh=x.dj_bh and x.xlbz_bh=zflx.bh "
                          "group by zflx.bh,zflx.zflx order by zflx.bh")
        .arg(QLatin1String(member.lossTable), bills());
}

QString Queries::feeSums() const
{
    // Null fees count as 0. An aggregate with no group by always answers one row, which is why
    // build() reads row 0.
    return QStringLiteral("select sum(coalesce(yf,0)) as yf,sum(coalesce(xcf,0)) as xcf,"
                          "sum(coalesce(scf,0)) as scf,sum(coalesce(cld,0)) as cld from %1 "
                          "where ht_bh=:ht_bh and rq>=:kss and rq<:jssj")
        .arg(QLatin1String(member.headerTable));
}

QString Queries::values() const
{
    // The subquery `mx` sums the pieces per key, material and factor cs; `mz` sums the header fees
    // per key. The two are joined on the key, so the fees of a key repeat on each material row of
    // that key. %4 puts the number column (or '') into `mz` on its own, apart from bills().
    return QStringLiteral(
               "select mx.rq,mx.djbh,mx.cl_bh,mx.cs,mx.sl,mz.yf,mz.xcf,mz.scf,mz.cld from "
               "(select %1,clbz.cl_bh,clbz.cs,sum(coalesce(m.sl,0)) as sl from %2 m,clbz,%3 "
               "where m.dj_bh=z.dj_bh and clbz.clgg_bh=m.clgg_bh "
               "group by %1,clbz.cl_bh,clbz.cs) mx,"
               "(select %1,sum(coalesce(z.yf,0)) as yf,sum(coalesce(z.xcf,0)) as xcf,"
               "sum(coalesce(z.scf,0)) as scf,sum(coalesce(z.cld,0)) as cld from "
               "(select h.*,%4 as djbh from %5 h where ht_bh=:ht_bh and rq>=:kss "
               "and rq<:jssj) z group by %1) mz "
               "where mx.rq=mz.rq and mx.djbh=mz.djbh order by mx.rq,mx.djbh,mx.cl_bh,mx.cs")
        .arg(rowKey(), QLatin1String(member.lineTable), bills(),
             byBill ? QLatin1String(member.numberColumn) : QLatin1String("''"),
             QLatin1String(member.headerTable));
}

QString Queries::lossValues() const
{
    // The join with zflx keeps only the types that lossTypes() also lists, so every loss value has
    // a declared column.
    return QStringLiteral("select %1,x.xlbz_bh as bh,sum(x.sl) as sl from %2 x,zflx,%3 "
                          "where z.dj_bh=x.dj_bh and x.xlbz_bh=zflx.bh "
                          "group by %1,x.xlbz_bh order by %1,x.xlbz_bh")
        .arg(rowKey(), QLatin1String(member.lossTable), bills());
}

QStringList Queries::figuresRead() const
{
    // The loss statements are added whenever the member has a loss table, whatever the options
    // say.
    QStringList statements{materials(), feeSums(), values()};
    if (member.lossTable)
        statements << lossTypes() << lossValues();
    return billfigures::tablesReadBy(statements.join(u' '));
}

void build(RemoteConnection &rado, const BillStatement &member, const Options &options, int htBh,
           QDate start, QDate end, CrossTab &table)
{
    // The by-bill choice goes both into the SQL text and into table.clear(), so the key columns
    // and the rows' keys agree.
    const Queries sql{member, options.byBill};
    const SqlParams params{{QStringLiteral("ht_bh"), htBh},
                           {QStringLiteral("kss"), start},
                           {QStringLiteral("jssj"), end.addDays(1)}};
    table.clear(options.byBill);

    const ResultSet materials = rado.query(sql.materials(), params);
    // With no materials there are no key or material columns. Loss and fee columns are still
    // declared, and the function returns before reading values.
    if (!materials.rows.isEmpty()) {
        table.addKeyColumns(QString::fromUtf8(member.billCaption));
        QList<CrossTab::Heading> headings;
        for (int r = 0; r < materials.rows.size(); ++r)
            headings.append({keyText(materials.value(r, QStringLiteral("cl_bh"))),
                             keyText(materials.value(r, QStringLiteral("clmc")))});
        table.addFamily(QStringLiteral("FFclmc_"), headings, Figure::Quantity);
    }
    // Loss columns need both the fees option and a loss table.
    const bool losses = options.fees && member.lossTable;
    if (losses) {
        const ResultSet types = rado.query(sql.lossTypes(), params);
        QList<CrossTab::Heading> headings;
        for (int r = 0; r < types.rows.size(); ++r)
            headings.append({keyText(types.value(r, QStringLiteral("bh"))),
                             keyText(types.value(r, QStringLiteral("zflx")))});
        table.addFamily(QStringLiteral("FFxlmc_"), headings, Figure::Quantity);
    }
    if (options.fees) {
        const ResultSet sums = rado.query(sql.feeSums(), params);
        // A fee gets a column only when its period sum is not zero at AmountScale. For example, a
        // period without freight shows no 运费 column.
        for (const Fee &fee : fees)
            if (!rentvalues::decimalOf(sums.value(0, QLatin1String(fee.column)), AmountScale)
                     .isZero())
                table.addColumn(QLatin1String(fee.field), QString::fromUtf8(fee.caption), fee.kind);
    }
    if (materials.rows.isEmpty())
        return;

    ResultSet values = rado.query(sql.values(), params);
    // The indices are looked up after sumByFactor has worked on `sl` and `cs`, so the `sl` added
    // below is its result rather than the raw piece sum.
    reportrows::sumByFactor(values, QStringLiteral("sl"), QStringLiteral("cs"));
    const int rq = values.columnIndex(QStringLiteral("rq"));
    const int djbh = values.columnIndex(QStringLiteral("djbh"));
    const int clBh = values.columnIndex(QStringLiteral("cl_bh"));
    const int sl = values.columnIndex(QStringLiteral("sl"));
    QList<int> feeColumns;
    for (const Fee &fee : fees)
        feeColumns << values.columnIndex(QLatin1String(fee.column));
    const QString material = QStringLiteral("FFclmc_");
    // Each row adds its quantity to the cell of its key and material. The fees are passed on every
    // row of the key, and setNonZero handles each one.
    for (const QVariantList &row : std::as_const(values.rows)) {
        const QDate date = rentvalues::dateOf(row[rq]);
        const QString bill = keyText(row[djbh]);
        if (options.fees)
            for (int f = 0; f < feeColumns.size(); ++f)
                table.setNonZero(date, bill, QLatin1String(fees[f].field),
                                 rentvalues::decimalOf(row[feeColumns[f]], AmountScale));
        table.add(date, bill, material + keyText(row[clBh]),
                  rentvalues::decimalOf(row[sl], AmountScale));
    }
    if (!losses)
        return;
    // Loss rows go to the FFxlmc_ columns declared from lossTypes() earlier in this call.
    const ResultSet lossRows = rado.query(sql.lossValues(), params);
    for (int r = 0; r < lossRows.rows.size(); ++r)
        table.add(rentvalues::dateOf(lossRows.value(r, QStringLiteral("rq"))),
                  keyText(lossRows.value(r, QStringLiteral("djbh"))),
                  QStringLiteral("FFxlmc_") + keyText(lossRows.value(r, QStringLiteral("bh"))),
                  rentvalues::decimalOf(lossRows.value(r, QStringLiteral("sl")), AmountScale));
}

} // namespace billstatements
