/*
 * Writes test records through the connection as parameterised inserts. insert turns a map of
 * column values into one insert statement and returns the new row's id. The other methods build
 * those maps for customers, materials, contracts, prices, bills and charges. tablesOf tells bill
 * and setWarehouse which header and line tables a kind of bill uses, and which optional columns
 * those tables take. Methods that need an id take it from an earlier call, so a contract comes
 * before its prices and a bill header before its lines.
 */
#include "rentcompany.h"

#include "remoteconnection.h"

#include <QStringList>

namespace
{

struct BillTables {
    const char *header;
    const char *lines;
    const char *number; // the header's bill-number column
    bool hasKind;       // the header has dj_lx
    bool numberedLines; // the lines need their position bh
    bool pricedLines;   // the lines carry dj
};

// Each kind names its header table, line table and number column. The flags say which of dj_lx, bh
// and dj its tables take.
BillTables tablesOf(StatementBill kind)
{
    switch (kind) {
    case StatementBill::Issue:
        return {"fldzz", "fldmxz", "fldzbh", true, false, false};
    case StatementBill::Return:
        return {"sldzz", "sldmxz", "sldbh", true, true, false};
    case StatementBill::Storage:
        return {"zcdzz", "zcdmxz", "zcdbh", false, true, false};
    case StatementBill::StorageReturn:
        return {"zcthdzz", "zcthdmxz", "zcthdbh", true, false, false};
    case StatementBill::SubleaseIn:
        return {"zrdzz", "zrdmxz", "zrdbh", true, true, false};
    case StatementBill::SubleaseReturn:
        return {"zrghdzz", "zrghdmxz", "zrghdbh", true, true, false};
    case StatementBill::Purchase:
        return {"gmrkd", "gmrkdmxz", "rkdbh", false, false, true};
    case StatementBill::Sale:
        return {"csdzz", "csdmxz", "csdbh", false, false, true};
    }
    return {};
}

QVariant money(const Decimal &d)
{
    return QVariant::fromValue(d);
}

} // namespace

int RentCompany::insert(const QString &table, const QVariantMap &values)
{
    QStringList names;
    QStringList marks;
    // The column list and placeholders come from the map keys in QVariantMap's sorted order, and
    // the same map binds the values. For example, {khqc, khdm} gives insert into khda (khdm,khqc)
    // values (:khdm,:khqc). Table and key names are placed into the text, not bound.
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << it.key();
        marks << u':' + it.key();
    }
    const ExecResult r = m_c.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(table, names.join(u','), marks.join(u',')),
                                  values);
    // Answers 0 when the server reports no new id.
    return r.newId.isValid() ? r.newId.toInt() : 0;
}

int RentCompany::customer(const QString &khqc)
{
    // khdm is the first four characters of the full name; shorter names are used whole.
    return insert(QStringLiteral("khda"), {{"khqc", khqc}, {"khdm", khqc.left(4)}});
}

int RentCompany::material(const QString &clmc, const QString &jsdw)
{
    // fldw takes the same unit as jsdw.
    return insert(QStringLiteral("clmc"), {{"clmc", clmc}, {"jsdw", jsdw}, {"fldw", jsdw}});
}

int RentCompany::specification(int cl_bh, const QString &clgg, const Decimal &cs)
{
    return insert(QStringLiteral("clbz"), {{"cl_bh", cl_bh}, {"clgg", clgg}, {"cs", money(cs)}});
}

int RentCompany::contract(int kh_bh, const QString &htbh, bool sublease, int jsfs,
                          const Decimal &bagPrice)
{
    // htlx is 0 for a sublease and 1 otherwise; zjs is always 0.
    const int ht_bh =
        insert(QStringLiteral("htkzb"), {{"htbh", htbh},
                                         {"khdabh", kh_bh},
                                         {"gcmc", QStringLiteral("滨江花园二期")},
                                         {"gcdz", QStringLiteral("杭州市滨江区江南大道1号")},
                                         {"htlx", sublease ? 0 : 1},
                                         {"jsfs", jsfs},
                                         {"df", money(bagPrice)},
                                         {"zjs", 0}});
    // Each contract also gets an htzl row with a fixed jssj; the id returned is the htkzb one.
    insert(QStringLiteral("htzl"), {{"ht_bh", ht_bh}, {"jssj", QDate(2030, 12, 31)}});
    return ht_bh;
}

int RentCompany::price(int ht_bh, int cl_bh, const Decimal &zjjg)
{
    return insert(QStringLiteral("zfbz"),
                  {{"ht_bh", ht_bh}, {"cl_bh", cl_bh}, {"zjjg", money(zjjg)}});
}

int RentCompany::bill(StatementBill kind, int ht_bh, const QDate &rq, const QList<BillLine> &lines,
                      const BillFees &fees, int dj_lx)
{
    const BillTables t = tablesOf(kind);
    // Bill numbers are B plus a per-object counter (B1, B2 and so on). They are distinct across
    // every kind of bill this object writes, and restart with a new RentCompany. Fees are always
    // bound, and are zero unless given.
    QVariantMap header{{QString::fromLatin1(t.number), QStringLiteral("B%1").arg(++m_lineNo)},
                       {"rq", rq},
                       {"ht_bh", ht_bh},
                       {"yf", money(fees.yf)},
                       {"scf", money(fees.scf)},
                       {"xcf", money(fees.xcf)},
                       {"cld", fees.cld}};
    // dj_lx is written only where tablesOf says the header has it.
    if (t.hasKind)
        header.insert(QStringLiteral("dj_lx"), dj_lx);
    const int dj_bh = insert(QString::fromLatin1(t.header), header);
    int position = 0;
    for (const BillLine &line : lines) {
        QVariantMap values{{"dj_bh", dj_bh}, {"clgg_bh", line.clgg_bh}, {"sl", money(line.sl)}};
        // Positions count from 0 in list order and go only to tables that take bh. dj likewise
        // goes only to purchase and sale lines.
        if (t.numberedLines)
            values.insert(QStringLiteral("bh"), position++);
        if (t.pricedLines)
            values.insert(QStringLiteral("dj"), money(line.dj));
        insert(QString::fromLatin1(t.lines), values);
    }
    return dj_bh;
}

void RentCompany::setWarehouse(StatementBill kind, int dj_bh, int ck_bh)
{
    // The table comes from the kind, so dj_bh must be a header in that kind's table.
    m_c.exec(QStringLiteral("update %1 set ck_bh=:ck_bh where dj_bh=:dj_bh")
                 .arg(QLatin1String(tablesOf(kind).header)),
             {{"ck_bh", ck_bh}, {"dj_bh", dj_bh}});
}

int RentCompany::chargeType(const QString &category, const QString &type)
{
    const ResultSet r =
        m_c.query(QStringLiteral("select zflb_bh from zflb where zflb=:n"), {{"n", category}});
    // The category row is reused when zflb already holds the name. Each call still inserts a new
    // zflx row, so the same type given twice gets two ids.
    const int zflb_bh = r.rows.isEmpty() ? insert(QStringLiteral("zflb"), {{"zflb", category}})
                                         : r.rows[0][0].toInt();
    return insert(QStringLiteral("zflx"), {{"zflx", type}, {"zflb_bh", zflb_bh}});
}

void RentCompany::chargePrice(int ht_bh, int cl_bh, int chargeType, const Decimal &xljg)
{
    // The material's charge price goes into xlbz; the contract's own zxpcbz row then refers to it
    // with the same xljg.
    const int xl_bh = insert(QStringLiteral("xlbz"),
                             {{"cl_bh", cl_bh}, {"lx_bh", chargeType}, {"xljg", money(xljg)}});
    insert(QStringLiteral("zxpcbz"), {{"ht_bh", ht_bh}, {"xl_bh", xl_bh}, {"xljg", money(xljg)}});
}

void RentCompany::chargeLine(StatementBill kind, int dj_bh, int clgg_bh, int chargeType,
                             const Decimal &sl)
{
    // Every kind other than Return, Storage and SubleaseIn writes to zrghdxlclmx.
    const char *table = kind == StatementBill::Return       ? "sldxlclmx"
                        : kind == StatementBill::Storage    ? "zcdxlclmx"
                        : kind == StatementBill::SubleaseIn ? "zrdxlclmx"
                                                            : "zrghdxlclmx";
    insert(QString::fromLatin1(table),
           {{"dj_bh", dj_bh}, {"clgg_bh", clgg_bh}, {"xlbz_bh", chargeType}, {"sl", money(sl)}});
}

int RentCompany::lostMaterial(int ht_bh, const QDate &rq, int clgg_bh, int pieces,
                              const Decimal &tpjg)
{
    // Each of these last three methods writes a header and exactly one line, and returns the
    // header id.
    const int dj_bh = insert(QStringLiteral("tpdzz"), {{"ht_bh", ht_bh}, {"rq", rq}});
    insert(QStringLiteral("tpdmxz"),
           {{"dj_bh", dj_bh}, {"clgg_bh", clgg_bh}, {"js", pieces}, {"tpjg", money(tpjg)}});
    return dj_bh;
}

int RentCompany::writeOff(int ht_bh, const QDate &rq, const Decimal &fy)
{
    const int dj_bh = insert(QStringLiteral("clzsgl"), {{"ht_bh", ht_bh}, {"rq", rq}});
    insert(QStringLiteral("clzsglFlb"),
           {{"dj_bh", dj_bh}, {"fymc", QStringLiteral("折算")}, {"fy", money(fy)}});
    return dj_bh;
}

int RentCompany::suspension(int ht_bh, const QDate &rq, int cl_bh, const Decimal &ptfy)
{
    const int dj_bh = insert(QStringLiteral("ptdzz"), {{"ht_bh", ht_bh}, {"rq", rq}});
    insert(QStringLiteral("ptdmxz"), {{"dj_bh", dj_bh}, {"cl_bh", cl_bh}, {"ptfy", money(ptfy)}});
    return dj_bh;
}
