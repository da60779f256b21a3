/*
 * Builds and runs the header query of one contract and copies its first row into a ContractHeader.
 * The SQL differs by variant only in the extra columns tzzf and zlztts. load reads those columns
 * only for the variants whose SQL selects them, so sql and load must change together.
 */
#include "contractheader.h"

#include "remoteconnection.h"
#include "rentvalues.h"

using namespace rentvalues;

// True for every contract whose htlx column is not 1, because the header query maps 1 to "租出" and
// anything else, null included, to "转租".
bool ContractHeader::isSublease() const
{
    return htlx == contractheader::sublease;
}

namespace contractheader
{

QString sql(HeaderVariant variant)
{
    static const QString base = QStringLiteral(
        "select htkzb.ht_bh,jsfs,htkzb.htbh,gcdz as sldd,htzl.jssj,htzl.czsj,khda.khqc,"
        "htkzb.gcmc,htkzb.gcdz,");
    static const QString withRaise = QStringLiteral(
        "select htkzb.ht_bh,jsfs,htkzb.htbh,gcdz as sldd,htzl.jssj, tzzf,htzl.czsj,khda.khqc,"
        "htkzb.gcmc,htkzb.gcdz,");
    QString first = variant == HeaderVariant::Base ? base : withRaise;
    if (variant == HeaderVariant::WithRaiseAndMinDays)
        first += QStringLiteral("htkzb.zlztts,");
    return QStringList{
        first,
        QStringLiteral(" (case when htkzb.htlx=1 then '租出' else '转租' end) as htlx,"
                       "htkzb.lxr,khda.khdm,khda.kh_bh "),
        QStringLiteral(" from htzl,khda,htkzb where htkzb.ht_bh=htzl.ht_bh and "
                       "htkzb.khdabh=khda.kh_bh "),
        QStringLiteral("  and htkzb.ht_bh=:_ht_bh "),
    }
        .join(u'\n');
}

std::optional<ContractHeader> load(RemoteConnection &connection, int ht_bh, HeaderVariant variant)
{
    const ResultSet r = connection.query(sql(variant), {{QStringLiteral("_ht_bh"), ht_bh}});
    if (r.rows.isEmpty())
        return std::nullopt;
    // Only the first row is read, because the query filters on a single ht_bh.
    auto at = [&](const char *column) { return r.value(0, QString::fromLatin1(column)); };
    ContractHeader h;
    static const std::pair<QString ContractHeader::*, const char *> texts[] = {
        {&ContractHeader::htbh, "htbh"}, {&ContractHeader::sldd, "sldd"},
        {&ContractHeader::khqc, "khqc"}, {&ContractHeader::gcmc, "gcmc"},
        {&ContractHeader::gcdz, "gcdz"}, {&ContractHeader::htlx, "htlx"},
        {&ContractHeader::lxr, "lxr"},   {&ContractHeader::khdm, "khdm"}};
    for (const auto &[field, column] : texts)
        h.*field = textOf(at(column));
    h.ht_bh = intOf(at("ht_bh"));
    h.jsfs = intOf(at("jsfs"));
    h.kh_bh = intOf(at("kh_bh"));
    h.jssj = dateOf(at("jssj"));
    h.czsj = dateOf(at("czsj"));
    // tzzf is read to 7 places and only when the variant selects it; a Base header keeps a default
    // Decimal.
    if (variant != HeaderVariant::Base)
        h.tzzf = decimalOf(at("tzzf"), 7);
    if (variant == HeaderVariant::WithRaiseAndMinDays)
        h.zlztts = intOf(at("zlztts"));
    return h;
}

} // namespace contractheader
