/*
 * Checks a return bill's quantities at save by its contract's return rule `sl_clxt`, choosing one
 * of four SQL texts. The per-specification text runs through `m_check`, and a false result leaves
 * it open so the frame can list the rows. The other texts run as one-off queries, and any row they
 * return throws SaveRefused with a message built by `refusal()`. The bill also names its freight
 * fee, its picker texts and the notice given when an empty line is skipped.
 */
#include "returnbill.h"

#include "fieldvalue.h"
#include "tdata.h"

namespace
{

// Rule 0: per specification in pieces, what the contract issued, what its other return bills
// took back, this bill and the rest, kept to the specifications of this bill taken back over
// what was issued. Specifications this bill does not return never stop it.
const char *overReturnBySpecification =
    "select clgg_bh,sum(flsl) as fl,sum(yhsl) as ys,sum(sl) as bcs,sum(flsl-yhsl-sl) as cz from ("
    "select clgg_bh,0 as flsl,0 as yhsl,sum(coalesce(sl,0)) as sl from sldmxz sm "
    "where dj_bh=:djbh group by clgg_bh "
    "union all select clgg_bh,sum(coalesce(sl,0)),0,0 from fldmxz fm,"
    "(select dj_bh from fldzz where ht_bh=:htbh) fz where fz.dj_bh=fm.dj_bh group by clgg_bh "
    "union all select clgg_bh,0,sum(coalesce(sl,0)),0 from sldmxz sm,"
    "(select dj_bh from sldzz where ht_bh=:htbh) sz where sz.dj_bh=sm.dj_bh and sz.dj_bh<>:djbh "
    "group by clgg_bh) dj group by clgg_bh having sum(flsl-yhsl-sl)<0 and sum(sl)>0 "
    "order by clgg_bh";

// Rule 1: the specifications of this bill never issued under the contract.
const char *specificationsNeverIssued =
    "select clmc,clgg from sldmxz,clbz,clmc where not exists "
    "(select 1 from fldmxz,fldzz where fldmxz.dj_bh=fldzz.dj_bh and "
    "sldmxz.clgg_bh=fldmxz.clgg_bh and fldzz.ht_bh=:_ht_bh) "
    "and sldmxz.dj_bh=:_dj_bh and sldmxz.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh "
    "group by clmc,clgg order by clmc,clgg";

// Rule 3: the material names of this bill never issued under the contract.
const char *namesNeverIssued =
    "select clmc from sldmxz,clbz b,clmc where not exists "
    "(select 1 from fldmxz,fldzz,clbz where fldmxz.dj_bh=fldzz.dj_bh and "
    "fldmxz.clgg_bh=clbz.clgg_bh and b.cl_bh=clbz.cl_bh and fldzz.ht_bh=:_ht_bh) "
    "and sldmxz.clgg_bh=b.clgg_bh and b.cl_bh=clmc.cl_bh and sldmxz.dj_bh=:_dj_bh "
    "group by clmc order by clmc";

// Rules 2 and 4: per material name in settlement units, what is left after this bill, kept
// to the names of this bill taken back over what was issued.
const char *overReturnByName =
    "select clmc,sum(flsl-yhsl-cz) as sl from clmc,("
    "select cl_bh,sum(coalesce(sl,0)*cs) as flsl,0 as yhsl,0 as cz from fldmxz fm,clbz,"
    "(select dj_bh from fldzz where ht_bh=:htbh) fz where fz.dj_bh=fm.dj_bh and "
    "fm.clgg_bh=clbz.clgg_bh group by cl_bh "
    "union all select cl_bh,0,0,sum(coalesce(sl,0)*cs) from sldmxz sm,clbz "
    "where sm.clgg_bh=clbz.clgg_bh and dj_bh=:djbh group by cl_bh "
    "union all select cl_bh,0,sum(coalesce(sl,0)*cs),0 from sldmxz sm,clbz,"
    "(select dj_bh from sldzz where ht_bh=:htbh) sz where sz.dj_bh=sm.dj_bh and "
    "sz.dj_bh<>:djbh and sm.clgg_bh=clbz.clgg_bh group by cl_bh"
    ") dj where clmc.cl_bh=dj.cl_bh group by clmc having sum(flsl-yhsl-cz)<0 and sum(cz)>0 "
    "order by clmc";

// Reads one cell as text with its padding trimmed, so a name stored as "钢管  " is listed as "钢管".
QString text(const ResultSet &rows, int row, const char *column)
{
    return fieldvalue::toText(rows.value(row, QLatin1String(column))).trimmed();
}

} // namespace

// `m_check` holds the per-specification text from the start, so checkQuantities only needs to bind
// the bill and the contract before each open.
ReturnBill::ReturnBill(Tdata &data) : FeeBill(data, BillKind::Return)
{
    m_check.setSql(QLatin1String(overReturnBySpecification));
    const QString clggBh = QStringLiteral("clgg_bh");
    // The query returns only `clgg_bh`. These three lookups take the name, the specification and
    // the piece unit from the material list by that key, so the over-return list can show them.
    for (const auto &[field, column] :
         {std::pair{"F_clmc", "clmc"}, {"F_clgg", "clgg"}, {"F_dw", "fldw"}})
        m_check.addLookupField(QLatin1String(field), FieldType::Text, clggBh, &m_materials, clggBh,
                               QLatin1String(column));
}

billpicker::Texts ReturnBill::pickerTexts()
{
    // The picker lists return bills by their date `rq`. The two flags are passed through to
    // billpicker::texts unchanged.
    return billpicker::texts(billkinds::of(BillKind::Return), "rq", true, true);
}

QList<BillFrame::FreightFee> ReturnBill::freightFees() const
{
    // The header's `xcf` is priced from the trip weight at the contract rate that the frame looks
    // up as `F_ht_xcf`.
    return {{"F_ht_xcf", "xcf"}};
}

QString ReturnBill::emptyLineNotice() const
{
    // postLines tells this after the save when the line being edited is empty, and the frame then
    // drops that line instead of refusing it.
    return QStringLiteral("空行跳过");
}

// Builds the heading, a newline, 51 dashes and a newline, then one line per result row. With two
// rows the message has four lines, each ending in a newline.
QString ReturnBill::refusal(const char *heading, const ResultSet &rows,
                            const std::function<QString(int)> &rowText) const
{
    QString message = QString::fromUtf8(heading) + u'\n' + QString(51, u'-') + u'\n';
    for (int i = 0; i < rows.rows.size(); ++i)
        message += rowText(i) + u'\n';
    return message;
}

bool ReturnBill::checkQuantities(int djBh, int htBh)
{
    // The rule is read afresh at each save, so a change to the contract's rule applies to the next
    // save of any of its bills.
    const ResultSet contract = m_data.RADO().query(
        QStringLiteral("select coalesce(sl_clxt,0) as sl_clxt from htkzb where ht_bh=:_ht_bh"),
        {{QStringLiteral("_ht_bh"), htBh}});
    // A missing contract row gives rule 0, and the coalesce turns an empty rule into 0 as well, so
    // either case is checked per specification.
    const qint64 rule =
        contract.rows.isEmpty() ? 0 : fieldvalue::toInteger(contract.value(0, "sl_clxt"));
    // The never-issued texts bind `_ht_bh` and `_dj_bh`. The by-name text binds `htbh` and `djbh`,
    // so it is given its own parameters below.
    const SqlParams byName{{QStringLiteral("_ht_bh"), htBh}, {QStringLiteral("_dj_bh"), djBh}};
    switch (rule) {
    // Returns false with `m_check` still open, so writeBill passes it to refuseOverQuantity, which
    // lists the over-returned specifications with their looked-up names.
    case SameSpecificationNoExcess:
        // Closed first so that the next open runs again with the new parameters rather than
        // keeping the rows of an earlier save.
        m_check.close();
        m_check.setParam(QStringLiteral("djbh"), djBh);
        m_check.setParam(QStringLiteral("htbh"), htBh);
        m_check.open();
        return m_check.isEmpty();
    // Any specification on the bill that was never issued under the contract refuses the save.
    // Quantities are not compared under this rule.
    case SameSpecification: {
        const ResultSet rows =
            m_data.RADO().query(QLatin1String(specificationsNeverIssued), byName);
        if (!rows.rows.isEmpty())
            throw SaveRefused(
                refusal("下列材料规格由于没有发生过发料，属于多收材料规格：", rows, [&rows](int i) {
                    return text(rows, i, "clmc") + u'(' + text(rows, i, "clgg") + u')';
                }));
        return true;
    }
    // Compares only material names: a specification never issued passes when some specification of
    // the same name was issued under the contract.
    case SameName: {
        const ResultSet rows = m_data.RADO().query(QLatin1String(namesNeverIssued), byName);
        if (!rows.rows.isEmpty())
            throw SaveRefused(refusal("下列材料由于没有发生过发料，属于多收材料：", rows,
                                      [&rows](int i) { return text(rows, i, "clmc"); }));
        return true;
    }
    // Every other rule value compares settlement quantities per material name, and the query keeps
    // only names whose remainder is below zero.
    default: {
        const ResultSet rows =
            m_data.RADO().query(QLatin1String(overReturnByName),
                                {{QStringLiteral("htbh"), htBh}, {QStringLiteral("djbh"), djBh}});
        if (!rows.rows.isEmpty())
            throw SaveRefused(
                refusal("下列材料收料数大于发料数，属于多收材料：", rows, [&rows](int i) {
                    // The figure is the remainder `sl`, which is negative. If the contract issued
                    // 20, other return bills took back 10 and this bill takes back 15, the
                    // remainder is 20 − 10 − 15 = −5 and the line ends "多收(-5)".
                    return text(rows, i, "clmc") + QStringLiteral("  多收(") +
                           fieldvalue::toDecimal(rows.value(i, QStringLiteral("sl")))
                               .normalized()
                               .toString() +
                           u')';
                }));
        return true;
    }
    }
}
