#include "billfigures.h"

#include "closingnumber.h"
#include "operatorerror.h"
#include "receiptkinds.h"
#include "remoteconnection.h"
#include "rentvalues.h"

#include <QRegularExpression>

namespace billfigures
{

namespace
{

// A bill kind as its statements read it: the header with its number column and the header's
// figures, and each table of its lines with the figures read there.
struct FigureLines {
    const char *table;
    QStringList figures;
    bool rent = true; // a rent statement reads them
};

struct BillFigures {
    const char *header;
    const char *number;
    QStringList headerFigures;
    QList<FigureLines> lines;
    bool onContract = true;    // the header names a contract (`ht_bh`)
    bool rent = true;          // a rent statement reads the header's figures
    const char *key = "dj_bh"; // of the header
};

const QStringList Fees{QStringLiteral("yf"), QStringLiteral("scf"), QStringLiteral("xcf"),
                       QStringLiteral("cld")};
const QStringList Pieces{QStringLiteral("sl")};
const QStringList PiecesAndPrice{QStringLiteral("sl"), QStringLiteral("dj")};

const QList<BillFigures> &billKinds()
{
    static const QList<BillFigures> kinds{
        {"fldzz", "fldzbh", Fees, {{"fldmxz", Pieces}}},
        {"sldzz", "sldbh", Fees, {{"sldmxz", Pieces}, {"sldxlclmx", Pieces}}},
        {"zcdzz", "zcdbh", Fees, {{"zcdmxz", Pieces}, {"zcdxlclmx", Pieces}}},
        {"zcthdzz", "zcthdbh", Fees, {{"zcthdmxz", Pieces}}},
        {"zrdzz", "zrdbh", Fees, {{"zrdmxz", Pieces}, {"zrdxlclmx", Pieces}}},
        {"zrghdzz", "zrghdbh", Fees, {{"zrghdmxz", Pieces}, {"zrghdxlclmx", Pieces}}},
        {"csdzz", "csdbh", {}, {{"csdmxz", PiecesAndPrice}}},
        {"gmrkd", "rkdbh", {}, {{"gmrkdmxz", PiecesAndPrice}}},
        {"tpdzz", "tpbh", {}, {{"tpdmxz", {QStringLiteral("js"), QStringLiteral("tpjg")}}}},
        {"clzsgl",
         "zsdbh",
         {},
         {{"clzsglFlb", {QStringLiteral("fy")}}, {"clzsglmxz", PiecesAndPrice, false}}},
        {"dbdzz", "dbdbh", {}, {{"dbdmxz", Pieces, false}}, false},
        {"pcdzz",
         "pcdbh",
         {},
         {{"pcdmxz",
           {QStringLiteral("zm_sl"), QStringLiteral("kc_sl"), QStringLiteral("sy_sl")},
           false}},
         false},
        // The internal accounts' documents, each one row of figures with its number: rewards
        // and penalties, salary and loan bills, trips of the company's vehicles, expenses of
        // the large devices.
        {"fkd", "fkdbh", {QStringLiteral("fkje")}, {}, false, false},
        {"jfk", "djbh", {QStringLiteral("jh")}, {}, false, false},
        {"nbys", "djbh", {QStringLiteral("yf"), QStringLiteral("zl")}, {}, false, false, "bh"},
        {"device_cf", "pzh", {QStringLiteral("fy")}, {}, false, false, "bh"},
    };
    return kinds;
}

// A figure that is not a finite number: a text (blank too), which SQLite keeps as given in a
// number column and adds as 0, differs from itself plus 0; infinity (SQLite's 9e999, either
// sign) and PostgreSQL's NaN, which its numeric columns hold and order above every number,
// reach 9e999 in size. An empty figure is none, as every statement reads it (SQLite keeps a
// NaN written to it as empty).
QString notANumber(const QString &alias, const QStringList &figures)
{
    QStringList tests;
    for (const QString &f : figures)
        tests << QStringLiteral("%1.%2<>%1.%2+0 or abs(%1.%2)>=9e999").arg(alias, f);
    return QStringLiteral("(") + tests.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

// Figures an operator knows by what they belong to, not by a bill number: a contract's
// suspensions, receipts and own prices, and the standing prices of the internal accounts (a
// labour contract's fee standards, a vehicle's own fees, a region's freight rate) and the
// standing loss and repair prices. The query of
// those of one contract (or of all) whose figure is not a finite number, with what names the owner
// (the contract's number) first and the row's key last, and how such a row is named.
struct ContractFigures {
    const char *table;
    QStringList rent;  // of `figures`, those a rent statement reads
    const char *alias; // of `table` in the query
    QStringList figures;
    const char *key; // the document's, of `z` in the query
    QString (*query)(const QString &test, const QString &where);
    QString (*name)(const QString &owner, const QVariantList &row);
    bool onContract = true; // the rows name a contract (`ht_bh`)
    // The select of the keys (`bh`) of the rows pricing the lines in table `lines` (aliased
    // `m`) of bills of `bill` (the header aliased `h`), to which the conditions on them are
    // added (" and ..."); none where the rows price no line.
    QString (*pricing)(const QString &lines, const BillFigures &bill) = nullptr;
    // The reading that sums `rent`: only one that says so where given, else every one.
    bool RentReads::*readBy = nullptr;
};

QString contractText(const QString &htbh)
{
    return QStringLiteral("合同") + htbh + QStringLiteral("的");
}

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// The query of a lease contract's price rows in `table` (`z`): the contract's number, the
// row's `shown` columns of `joins`, the contract's key; in the order the contract window lists
// them.
QString priceRowsQuery(const char *table, const char *shown, const char *joins, const QString &test,
                       const QString &where)
{
    return QStringLiteral("select h.htbh,%2,z.ht_bh from %1 z left join htkzb h on "
                          "h.ht_bh=z.ht_bh %3 where %4%5 order by h.htbh,z.bh")
        .arg(QLatin1String(table), QLatin1String(shown), QLatin1String(joins), test, where);
}

// A material's rent row and a charge's loss or repair price, by their names.
const char *const materialJoin = "left join clmc c on c.cl_bh=z.cl_bh";
const char *const chargeJoin = "left join xlbz x on x.bh=z.xl_bh left join clmc c on "
                               "c.cl_bh=x.cl_bh left join zflx t on t.bh=x.lx_bh";

// A price row as the contract window shows it: under its grid's heading, by what the row
// prices (the material, its charge, its period).
QString priceRowName(const QString &htbh, const char *grid, const QStringList &shown)
{
    return contractText(htbh) + QString::fromUtf8(grid) + QStringLiteral("（") +
           shown.join(QStringLiteral("，")) + QStringLiteral("）");
}

QString materialOf(const QVariantList &row)
{
    return rentvalues::textOf(row[1]).trimmed();
}

// The material and the charge type, as the loss grid shows them side by side.
QString chargeOf(const QVariantList &row)
{
    return materialOf(row) + QStringLiteral(" ") + rentvalues::textOf(row[2]).trimmed();
}

// A rent row prices a line by its bill's contract and the material name of its specification.
QString rentPricing(const QString &lines, const BillFigures &bill)
{
    return QStringLiteral("select %1 as bh from %2 m,%3 h,clbz c where h.dj_bh=m.dj_bh and "
                          "c.clgg_bh=m.clgg_bh")
        .arg(rentRowOf(QStringLiteral("h"), QStringLiteral("c")), lines,
             QLatin1String(bill.header));
}

// A standing loss price prices a loss line by its charge type and the material name of the
// specification of the bill's line it belongs to (in the bill's first table of lines).
QString lossPricing(const QString &lines, const BillFigures &bill)
{
    return QStringLiteral("select %1 as bh from %2 m,%3 h,%4 d,clbz c where h.dj_bh=m.dj_bh and "
                          "d.dj_bh=m.dj_bh and d.bh=m.mx_bh and c.clgg_bh=d.clgg_bh")
        .arg(lossStandardOf(QStringLiteral("c"), QStringLiteral("m")), lines,
             QLatin1String(bill.header), QLatin1String(bill.lines.first().table));
}

const QStringList RentFigures{QStringLiteral("zjjg"), QStringLiteral("yzlsl"), QStringLiteral("jz"),
                              QStringLiteral("mdsl")};
const QStringList LossFigures{QStringLiteral("xljg")};
// The day rent is what the statements price a material's days by; the dated rows price them
// within their period. The deposit figures (`yzlsl`, `jz`, `mdsl`) price no rent.
const QStringList DayRent{QStringLiteral("zjjg")};

const QList<ContractFigures> &contractKinds()
{
    static const QList<ContractFigures> kinds{
        {"ptdmxz",
         {QStringLiteral("ptfy")},
         "m",
         {QStringLiteral("ptfy")},
         "dj_bh",
         [](const QString &test, const QString &where) {
             return QStringLiteral("select h.htbh,z.rq,z.kssj,z.jssj,z.dj_bh from ptdzz z inner "
                                   "join ptdmxz m on m.dj_bh=z.dj_bh left join htkzb h on "
                                   "h.ht_bh=z.ht_bh where %1%2 group by z.dj_bh,h.htbh,z.rq,"
                                   "z.kssj,z.jssj order by h.htbh,z.rq,z.dj_bh")
                 .arg(test, where);
         },
         // By the day the statements count it on and the period the suspension window lists
         // it by, where it has one.
         [](const QString &htbh, const QVariantList &row) {
             QString text = contractText(htbh) + QStringLiteral("报停（") +
                            dayText(rentvalues::dateOf(row[1])) + QStringLiteral("记帐");
             const QDate start = rentvalues::dateOf(row[2]), end = rentvalues::dateOf(row[3]);
             if (start.isValid() && end.isValid())
                 text += QStringLiteral("，") + suspensionSpan(start, end);
             return text + QStringLiteral("）");
         }},
        {"jf",
         {},
         "z",
         {QStringLiteral("fy")},
         "jf_bh",
         [](const QString &test, const QString &where) {
             return QStringLiteral("select h.htbh,z.jfrq,z.fy_lx,z.bzh,z.jf_bh from jf z left "
                                   "join htkzb h on h.ht_bh=z.ht_bh where %1%2 order by h.htbh,"
                                   "z.jfrq,z.jf_bh")
                 .arg(test, where);
         },
         // By its voucher number, as the voucher window finds it; the rows a final settlement
         // wrote share one number and go by their contract, kind and day.
         [](const QString &htbh, const QVariantList &row) {
             const QString number = rentvalues::textOf(row[3]).trimmed();
             if (!number.isEmpty() && number != finalsettlement::ClosingNumber)
                 return number;
             return contractText(htbh) +
                    receiptkinds::names().value(rentvalues::intOf(row[2]) - 1) +
                    QStringLiteral("收付款（") + dayText(rentvalues::dateOf(row[1])) +
                    QStringLiteral("）");
         }},
        // A labour contract's fee standard prices its team's work by the material and fee
        // item; its contract's window shows the standards together, so they are one document.
        {"nblwfybz",
         {},
         "z",
         {QStringLiteral("fybz"), QStringLiteral("js_fybz")},
         "nbht_bh",
         [](const QString &test, const QString &where) {
             return QStringLiteral("select h.nblwhtbh,c.clmc,z.nbht_bh from nblwfybz z left join "
                                   "nblwhtzl h on h.nbht_bh=z.nbht_bh left join clmc c on "
                                   "c.cl_bh=z.cl_bh where %1%2 order by h.nblwhtbh,z.bh")
                 .arg(test, where);
         },
         [](const QString &nblwhtbh, const QVariantList &row) {
             return QStringLiteral("内部合同") + nblwhtbh + QStringLiteral("的") +
                    rentvalues::textOf(row[1]).trimmed() + QStringLiteral("收费标准");
         },
         false},
        {"yscl",
         {},
         "z",
         {QStringLiteral("ylf"), QStringLiteral("tcf"), QStringLiteral("fwfxj")},
         "cl_bh",
         [](const QString &test, const QString &where) {
             return QStringLiteral("select z.cph,z.cl_bh from yscl z where %1%2 order by z.cph,"
                                   "z.cl_bh")
                 .arg(test, where);
         },
         [](const QString &cph, const QVariantList &) {
             return QStringLiteral("车辆") + cph + QStringLiteral("的费用");
         },
         false},
        {"nbyfbz",
         {},
         "z",
         {QStringLiteral("yf")},
         "dq_bh",
         [](const QString &test, const QString &where) {
             return QStringLiteral("select z.qymc,z.dq_bh from nbyfbz z where %1%2 order by "
                                   "z.qymc,z.dq_bh")
                 .arg(test, where);
         },
         [](const QString &qymc, const QVariantList &) {
             return QStringLiteral("地区") + qymc + QStringLiteral("的运费标准");
         },
         false},
        // A lease contract's own prices, which its window shows and its save writes back: the
        // rent rows, the loss and repair prices and their dated copies, one document with the
        // contract (`ht_bh`), each row named as its grid shows it. The statements price by the
        // day rents and the undated loss and repair prices.
        {"zfbz", DayRent, "z", RentFigures, "ht_bh",
         [](const QString &test, const QString &where) {
             return priceRowsQuery("zfbz", "c.clmc", materialJoin, test, where);
         },
         [](const QString &htbh, const QVariantList &row) {
             return priceRowName(htbh, "租费标准", {materialOf(row)});
         },
         true, rentPricing},
        {"zxpcbz", LossFigures, "z", LossFigures, "ht_bh",
         [](const QString &test, const QString &where) {
             return priceRowsQuery("zxpcbz", "c.clmc,t.zflx", chargeJoin, test, where);
         },
         [](const QString &htbh, const QVariantList &row) {
             return priceRowName(htbh, "修理费及材料费标准", {chargeOf(row)});
         },
         true, nullptr, &RentReads::lossPrices},
        {"fdzfbz", DayRent, "z", RentFigures, "ht_bh",
         [](const QString &test, const QString &where) {
             return priceRowsQuery("fdzfbz", "c.clmc,z.ksrq,z.jsrq", materialJoin, test, where);
         },
         [](const QString &htbh, const QVariantList &row) {
             return priceRowName(htbh, "分段计费",
                                 {materialOf(row), dayText(rentvalues::dateOf(row[2])) +
                                                       QStringLiteral(" - ") +
                                                       dayText(rentvalues::dateOf(row[3]))});
         },
         true, nullptr, &RentReads::datedRents},
        {"fdzxpcbz",
         {},
         "z",
         LossFigures,
         "ht_bh",
         [](const QString &test, const QString &where) {
             return priceRowsQuery("fdzxpcbz", "c.clmc,t.zflx", chargeJoin, test, where);
         },
         [](const QString &htbh, const QVariantList &row) {
             return priceRowName(htbh, "分段计费的修理费及材料费标准", {chargeOf(row)});
         }},
        // The standing loss and repair prices, from which each new contract copies its own: the
        // warehouse's loss lists price their lines by them. A row is named as the catalogue's
        // tab lists it, by its material and charge type.
        {"xlbz",
         {},
         "z",
         LossFigures,
         "bh",
         [](const QString &test, const QString &where) {
             return QStringLiteral("select '' as o,c.clmc,t.zflx,z.bh from xlbz z left join clmc "
                                   "c on c.cl_bh=z.cl_bh left join zflx t on t.bh=z.lx_bh where "
                                   "%1%2 order by c.clmc,t.zflx,z.bh")
                 .arg(test, where);
         },
         [](const QString &, const QVariantList &row) {
             return QStringLiteral("材料丢损收费标准（") + chargeOf(row) + QStringLiteral("）");
         },
         false,
         lossPricing},
    };
    return kinds;
}

// Those of a table's `figures` that `names` holds, each as a scope names a figure: among
// tables (`Scope::tables`) as `table.figure`, among the figures of the tables named
// (`Scope::figures`) by itself. `in` is the table `names` names them of (none: by
// themselves), `as` that of the names given back.
QStringList namedFigures(const QStringList &figures, const QStringList &names,
                         const char *in = nullptr, const char *as = nullptr)
{
    const auto name = [](const char *table, const QString &figure) -> QString {
        return table ? QLatin1String(table) + QLatin1Char('.') + figure : figure;
    };
    QStringList named;
    for (const QString &figure : figures)
        if (names.contains(name(in, figure)))
            named << name(as, figure);
    return named;
}

// How a scope names `read` of a table's `figures`: the table when all, else each figure.
QStringList readNames(const char *table, const QStringList &read, const QStringList &figures)
{
    return read == figures ? QStringList{QLatin1String(table)}
                           : namedFigures(figures, read, nullptr, table);
}

} // namespace

void Scope::alsoRead(const QString &table, const QString &condition)
{
    QString &read = rows[table];
    read = read.isEmpty() ? condition : QStringLiteral("(%1) or (%2)").arg(read, condition);
}

QString rentRowOf(const QString &header, const QString &specification)
{
    return QStringLiteral("(select min(r.bh) from zfbz r where r.ht_bh=%1.ht_bh and "
                          "r.cl_bh=%2.cl_bh)")
        .arg(header, specification);
}

QString lossStandardOf(const QString &specification, const QString &lossLine)
{
    return QStringLiteral("(select min(s.bh) from xlbz s where s.cl_bh=%1.cl_bh and "
                          "s.lx_bh=%2.xlbz_bh)")
        .arg(specification, lossLine);
}

QStringList rentTables(const RentReads &reads)
{
    QStringList tables;
    for (const BillFigures &kind : billKinds()) {
        if (!kind.headerFigures.isEmpty() && kind.rent)
            tables << QLatin1String(kind.header);
        for (const FigureLines &lines : kind.lines)
            if (lines.rent)
                tables << QLatin1String(lines.table);
    }
    for (const ContractFigures &kind : contractKinds())
        if (!kind.readBy || reads.*kind.readBy)
            tables << readNames(kind.table, kind.rent, kind.figures);
    if (reads.receipts)
        tables << QStringLiteral("jf");
    return tables;
}

QStringList figuresOf(const QString &table)
{
    for (const BillFigures &kind : billKinds()) {
        if (table == QLatin1String(kind.header))
            return kind.headerFigures;
        for (const FigureLines &lines : kind.lines)
            if (table == QLatin1String(lines.table))
                return lines.figures;
    }
    for (const ContractFigures &kind : contractKinds())
        if (table == QLatin1String(kind.table))
            return kind.figures;
    return {};
}

namespace
{

// Whether `sql` holds `pattern` (a regular expression) with words whole, in any case.
bool holds(const QString &sql, const QString &pattern)
{
    return QRegularExpression(QStringLiteral("\\b%1\\b").arg(pattern),
                              QRegularExpression::CaseInsensitiveOption)
        .match(sql)
        .hasMatch();
}

// Whether `sql` reads every column through a star: of every table it names (`select *`), or of
// the table `qualifiers` names (`h.*`).
bool readsEveryColumn(const QString &sql, const QString &qualifiers)
{
    static const QRegularExpression everyTable(
        QStringLiteral("(?:\\bselect(?:\\s+distinct)?|,)\\s*\\*"),
        QRegularExpression::CaseInsensitiveOption);
    return everyTable.match(sql).hasMatch() ||
           QRegularExpression(QStringLiteral("\\b(?:%1)\\.\\*").arg(qualifiers),
                              QRegularExpression::CaseInsensitiveOption)
               .match(sql)
               .hasMatch();
}

// How `sql` reads `table`: the aliases it gives the table, and whether it names the table
// without one too.
struct TableNames {
    QStringList aliases;
    bool bare = false;
    bool named() const { return bare || !aliases.isEmpty(); }
};

TableNames namesOf(const QString &sql, const QString &table)
{
    static const QStringList words{
        QStringLiteral("where"), QStringLiteral("on"),     QStringLiteral("left"),
        QStringLiteral("right"), QStringLiteral("full"),   QStringLiteral("inner"),
        QStringLiteral("outer"), QStringLiteral("cross"),  QStringLiteral("join"),
        QStringLiteral("group"), QStringLiteral("order"),  QStringLiteral("having"),
        QStringLiteral("union"), QStringLiteral("limit"),  QStringLiteral("set"),
        QStringLiteral("and"),   QStringLiteral("or"),     QStringLiteral("select"),
        QStringLiteral("from"),  QStringLiteral("values"), QStringLiteral("using")};
    const QRegularExpression named(
        QStringLiteral("\\b%1\\b(?:\\s+(?:as\\s+)?([a-z_][a-z0-9_]*))?").arg(table),
        QRegularExpression::CaseInsensitiveOption);
    TableNames names;
    for (const QRegularExpressionMatch &m : named.globalMatch(sql)) {
        const QString alias = m.captured(1).toLower();
        if (alias.isEmpty() || words.contains(alias))
            names.bare = true;
        else if (!names.aliases.contains(alias))
            names.aliases << alias;
    }
    return names;
}

// Every table of figures with its figures, in the order of the kinds.
QList<QPair<const char *, QStringList>> figureTables()
{
    QList<QPair<const char *, QStringList>> tables;
    for (const BillFigures &kind : billKinds()) {
        if (!kind.headerFigures.isEmpty())
            tables.append({kind.header, kind.headerFigures});
        for (const FigureLines &lines : kind.lines)
            tables.append({lines.table, lines.figures});
    }
    for (const ContractFigures &kind : contractKinds())
        tables.append({kind.table, kind.figures});
    return tables;
}

} // namespace

QStringList tablesReadBy(const QString &sql)
{
    QStringList tables;
    for (const auto &[table, figures] : figureTables()) {
        const TableNames names = namesOf(sql, QLatin1String(table));
        if (!names.named())
            continue;
        // A figure read through the table's name or an alias of it, or unqualified where the
        // table is named without an alias.
        const QString qualifiers = (names.aliases + QStringList{QLatin1String(table)}).join(u'|');
        QStringList read;
        if (readsEveryColumn(sql, qualifiers))
            read = figures;
        else
            for (const QString &figure : figures)
                if (holds(sql, QStringLiteral("(?:%1)\\.%2").arg(qualifiers, figure)) ||
                    (names.bare && holds(sql, QStringLiteral("(?<!\\.)") + figure)))
                    read << figure;
        if (!read.isEmpty())
            tables << readNames(table, read, figures);
    }
    return tables;
}

namespace
{

// A document holding such a figure: its key and its name.
struct Unreadable {
    qint64 key;
    QString name;
};

Query queryOf(RemoteConnection &connection)
{
    return [&connection](const QString &sql, const SqlParams &params) {
        return connection.query(sql, params);
    };
}

// The selects of the rows of `kind` holding such a figure, in the figures `read` picks of each
// table (none: the table is not read) and with the conditions `where` gives each table over the
// header aliased `h` (and the line `m`): each with the kind's place `order`, the table, the
// number and the header's key.
QStringList selectsOf(const BillFigures &kind, int order,
                      const std::function<QString(const QString &table)> &where,
                      const std::function<QStringList(const char *table, const QStringList &rent,
                                                      const QStringList &figures)> &read)
{
    QStringList selects;
    const QString number = QLatin1String(kind.number);
    const QString header = QLatin1String(kind.header);
    const QStringList headerFigures =
        read(kind.header, kind.rent ? kind.headerFigures : QStringList(), kind.headerFigures);
    if (!headerFigures.isEmpty())
        selects << QStringLiteral("select %1 as k,'%2' as t,h.%3 as djbh,h.%4 as id from %2 h "
                                  "where %5%6")
                       .arg(QString::number(order), header, number, QLatin1String(kind.key),
                            notANumber(QStringLiteral("h"), headerFigures), where(header));
    for (const FigureLines &lines : kind.lines) {
        const QStringList figures =
            read(lines.table, lines.rent ? lines.figures : QStringList(), lines.figures);
        const QString table = QLatin1String(lines.table);
        if (!figures.isEmpty())
            selects << QStringLiteral("select %1 as k,'%2' as t,h.%3 as djbh,h.dj_bh as id "
                                      "from %4 h,%2 m where h.dj_bh=m.dj_bh and %5%6")
                           .arg(QString::number(order), table, number, header,
                                notANumber(QStringLiteral("m"), figures), where(table));
    }
    return selects;
}

const BillFigures *kindOf(const QString &header)
{
    for (const BillFigures &kind : billKinds())
        if (header == QLatin1String(kind.header))
            return &kind;
    return nullptr;
}

// The kind of bill whose lines are in `table`.
const BillFigures *kindOfLines(const QString &table)
{
    for (const BillFigures &kind : billKinds())
        for (const FigureLines &lines : kind.lines)
            if (table == QLatin1String(lines.table))
                return &kind;
    return nullptr;
}

// A parameter's place in a statement, `value` bound to it.
QString bind(SqlParams &params, const QVariant &value)
{
    const QString name = QStringLiteral("b%1").arg(params.size());
    params.insert(name, value);
    return QLatin1Char(':') + name;
}

QList<Unreadable> unreadableDocuments(const Query &query, const Scope &scope)
{
    QStringList selects;
    SqlParams params = scope.params;
    // The figures of a table the check reads: those of `scope.figures` among them where named.
    const auto readFigures = [&scope](const QStringList &figures) {
        return scope.figures.isEmpty() ? figures : namedFigures(figures, scope.figures);
    };
    // A table's figures the scope names: those a rent statement reads when it names none, all
    // where it names the table, those it names as `table.figure` else.
    const auto read = [&scope, &readFigures](const char *table, const QStringList &rent,
                                             const QStringList &figures) {
        if (scope.tables.isEmpty())
            return readFigures(rent);
        if (scope.tables.contains(QLatin1String(table)))
            return readFigures(figures);
        return readFigures(namedFigures(figures, scope.tables, table));
    };
    // The conditions on a bill of `kind` (its header aliased `h`) the scope reads, their
    // values bound in `bound`.
    const auto billsWhere = [&scope](const BillFigures &kind, SqlParams &bound) {
        QString where;
        if (scope.contract)
            where += QStringLiteral(" and h.ht_bh=") + bind(bound, scope.contract);
        if (scope.warehouse)
            where += QStringLiteral(" and h.ck_bh=") + bind(bound, scope.warehouse);
        if (scope.document)
            where += QStringLiteral(" and h.%1=").arg(QLatin1String(kind.key)) +
                     bind(bound, scope.document);
        if (scope.leftOut.key && scope.leftOut.header == QLatin1String(kind.header))
            where += QStringLiteral(" and h.%1<>").arg(QLatin1String(kind.key)) +
                     bind(bound, scope.leftOut.key);
        return [&scope, where](const QString &table) {
            const QString rows = scope.rows.value(table);
            return rows.isEmpty() ? where : where + QStringLiteral(" and (%1)").arg(rows);
        };
    };
    for (const BillFigures &kind : billKinds())
        if (!scope.contract || kind.onContract)
            selects << selectsOf(kind, int(selects.size()), billsWhere(kind, params), read);
    QList<Unreadable> found;
    if (!selects.isEmpty()) {
        const ResultSet r = query(QStringLiteral("select k,djbh,id from (") +
                                      selects.join(QStringLiteral(" union all ")) +
                                      QStringLiteral(") bad group by k,djbh,id order by k,djbh,id"),
                                  params);
        for (const QVariantList &row : r.rows)
            found << Unreadable{row[2].toLongLong(), rentvalues::textOf(row[1]).trimmed()};
    }
    // Suspensions and receipts lie in no warehouse, nor do the contracts' prices but those
    // pricing the lines read there.
    if (scope.warehouse && scope.pricedLines.isEmpty())
        return found;
    for (const ContractFigures &kind : contractKinds()) {
        const QStringList figures = read(kind.table, kind.rent, kind.figures);
        if (figures.isEmpty() || (scope.contract && !kind.onContract))
            continue;
        SqlParams own;
        QString where;
        if (!scope.pricedLines.isEmpty()) {
            if (!kind.pricing)
                continue;
            // The kind's rows pricing the lines the scope names.
            own = scope.params;
            QStringList priced;
            for (const QString &lines : scope.pricedLines) {
                const BillFigures *bill = kindOfLines(lines);
                if (bill && (!scope.contract || bill->onContract))
                    priced << kind.pricing(lines, *bill) + billsWhere(*bill, own)(lines);
            }
            if (priced.isEmpty())
                continue;
            where = QStringLiteral(" and z.bh in (%1)").arg(priced.join(QStringLiteral(" union ")));
        }
        if (scope.contract)
            where += QStringLiteral(" and z.ht_bh=") + bind(own, scope.contract);
        if (scope.document)
            where += QStringLiteral(" and z.%1=").arg(QLatin1String(kind.key)) +
                     bind(own, scope.document);
        const QString test = notANumber(QLatin1String(kind.alias), figures);
        const ResultSet r = query(kind.query(test, where), own);
        for (const QVariantList &row : r.rows)
            found << Unreadable{row.last().toLongLong(),
                                kind.name(rentvalues::textOf(row[0]).trimmed(), row)};
    }
    return found;
}

// The names of `documents`, of those among `keys` where given, each once.
QStringList namesOf(const QList<Unreadable> &documents, const QSet<qint64> *keys = nullptr)
{
    QStringList names;
    for (const Unreadable &document : documents)
        if ((!keys || keys->contains(document.key)) && !names.contains(document.name))
            names << document.name;
    return names;
}

} // namespace

QStringList unreadableAmong(RemoteConnection &connection, const Scope &scope,
                            const QSet<qint64> &keys)
{
    return keys.isEmpty() ? QStringList()
                          : namesOf(unreadableDocuments(queryOf(connection), scope), &keys);
}

QStringList unreadableBills(RemoteConnection &connection, const Scope &scope)
{
    return unreadableBills(queryOf(connection), scope);
}

QStringList unreadableBills(const Query &query, const Scope &scope)
{
    return namesOf(unreadableDocuments(query, scope));
}

BillFindings unreadableInBill(RemoteConnection &connection, const QString &header, qint64 djBh,
                              qint64 trip)
{
    BillFindings found;
    QStringList selects;
    SqlParams params;
    const auto all = [](const char *, const QStringList &, const QStringList &figures) {
        return figures;
    };
    const auto add = [&](const BillFigures *kind, int order, qint64 document) {
        if (kind && document > 0) {
            const QString where =
                QStringLiteral(" and h.%1=").arg(QLatin1String(kind->key)) + bind(params, document);
            selects << selectsOf(
                *kind, order, [&where](const QString &) { return where; }, all);
        }
    };
    add(kindOf(header), 0, djBh);
    add(kindOf(QStringLiteral("nbys")), 1, trip);
    if (selects.isEmpty())
        return found;
    const ResultSet r = connection.query(QStringLiteral("select k,t,djbh from (") +
                                             selects.join(QStringLiteral(" union all ")) +
                                             QStringLiteral(") bad group by k,t,djbh order by "
                                                            "k,djbh,t"),
                                         params);
    for (const QVariantList &row : r.rows) {
        const QString table = rentvalues::textOf(row[1]);
        const QString name = rentvalues::textOf(row[2]).trimmed();
        if (!found.tables.contains(table))
            found.tables << table;
        if (!found.named.contains(name))
            found.named << name;
    }
    return found;
}

QStringList unreadableBills(RemoteConnection &connection, int ht_bh)
{
    return unreadableBills(connection, Scope{{}, ht_bh, 0});
}

QList<UnreadableFigure> unreadableFigures(RemoteConnection &connection, const QString &table,
                                          const QString &rowKey, qint64 document)
{
    QString key;
    QStringList figures;
    for (const ContractFigures &kind : contractKinds())
        if (table == QLatin1String(kind.table)) {
            key = QLatin1String(kind.key);
            figures = kind.figures;
        }
    // A document of one row of figures is its own row, a bill's header its header's figures.
    if (const BillFigures *bill = kindOf(table); bill && !bill->headerFigures.isEmpty()) {
        key = QLatin1String(bill->key);
        figures = bill->headerFigures;
    }
    QList<UnreadableFigure> found;
    if (figures.isEmpty())
        return found;
    QStringList selects;
    const QString ofDocument = document ? QStringLiteral("z.%1=:d and ").arg(key) : QString();
    for (int f = 0; f < figures.size(); ++f)
        selects << QStringLiteral("select z.%1 as r,%2 as f from %3 z where %4%5")
                       .arg(rowKey, QString::number(f), table, ofDocument,
                            notANumber(QStringLiteral("z"), {figures[f]}));
    const ResultSet r = connection.query(
        selects.join(QStringLiteral(" union all ")) + QStringLiteral(" order by r,f"),
        document ? SqlParams{{QStringLiteral("d"), document}} : SqlParams());
    for (const QVariantList &row : r.rows)
        found << UnreadableFigure{rentvalues::intOf(row[0]),
                                  figures.value(rentvalues::intOf(row[1]))};
    return found;
}

QString suspensionSpan(const QDate &start, const QDate &end)
{
    return rentvalues::spanText(start, end);
}

QString unreadableMessage(const QStringList &numbers, Stops stops)
{
    return QStringLiteral("对不起，单据 %1 中有不是数字的数量或金额，%2，请先改正这些单据！")
        .arg(numbers.join(QStringLiteral("、")),
             stops == Stops::Rent    ? QStringLiteral("无法计算租费")
             : stops == Stops::Count ? QStringLiteral("无法统计")
             : stops == Stops::Show  ? QStringLiteral("无法显示")
                                     : QStringLiteral("无法保存"));
}

void requireReadable(RemoteConnection &connection, int ht_bh, const RentReads &reads)
{
    const QStringList numbers = unreadableBills(connection, Scope{rentTables(reads), ht_bh, 0});
    if (!numbers.isEmpty())
        throw OperatorError(unreadableMessage(numbers));
}

} // namespace billfigures
