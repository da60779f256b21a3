#include "billfigures.h"

#include "operatorerror.h"
#include "receiptkinds.h"
#include "remoteconnection.h"
#include "rentvalues.h"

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
    bool onContract = true; // the header names a contract (`ht_bh`)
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

// Figures an operator knows by their contract, not by a bill number: the query of those of
// one contract (or of all) whose figure is not a finite number, with the contract's number,
// and how such a row is named.
struct ContractFigures {
    const char *table;
    bool rent;
    const char *alias; // of `table` in the query
    const char *figure;
    QString (*query)(const QString &test, const QString &where);
    QString (*name)(const QString &htbh, const QVariantList &row);
};

QString contractText(const QString &htbh)
{
    return QStringLiteral("合同") + htbh + QStringLiteral("的");
}

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

const QList<ContractFigures> &contractKinds()
{
    static const QList<ContractFigures> kinds{
        {"ptdmxz", true, "m", "ptfy",
         [](const QString &test, const QString &where) {
             return QStringLiteral("select h.htbh,z.rq,z.kssj,z.jssj from ptdzz z inner join "
                                   "ptdmxz m on m.dj_bh=z.dj_bh left join htkzb h on "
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
        {"jf", false, "z", "fy",
         [](const QString &test, const QString &where) {
             return QStringLiteral("select h.htbh,z.jfrq,z.fy_lx from jf z left join htkzb h on "
                                   "h.ht_bh=z.ht_bh where %1%2 order by h.htbh,z.jfrq,z.jf_bh")
                 .arg(test, where);
         },
         [](const QString &htbh, const QVariantList &row) {
             return contractText(htbh) +
                    receiptkinds::names().value(rentvalues::intOf(row[2]) - 1) +
                    QStringLiteral("收付款（") + dayText(rentvalues::dateOf(row[1])) +
                    QStringLiteral("）");
         }},
    };
    return kinds;
}

} // namespace

QStringList rentTables(bool withReceipts)
{
    QStringList tables;
    for (const BillFigures &kind : billKinds()) {
        if (!kind.headerFigures.isEmpty())
            tables << QLatin1String(kind.header);
        for (const FigureLines &lines : kind.lines)
            if (lines.rent)
                tables << QLatin1String(lines.table);
    }
    for (const ContractFigures &kind : contractKinds())
        if (kind.rent || withReceipts)
            tables << QLatin1String(kind.table);
    return tables;
}

QStringList unreadableBills(RemoteConnection &connection, const Scope &scope)
{
    return unreadableBills(
        [&connection](const QString &sql, const SqlParams &params) {
            return connection.query(sql, params);
        },
        scope);
}

QStringList unreadableBills(const Query &query, const Scope &scope)
{
    QStringList selects;
    SqlParams params;
    const auto bound = [&params](const QVariant &value) {
        const QString name = QStringLiteral("b%1").arg(params.size());
        params.insert(name, value);
        return QLatin1Char(':') + name;
    };
    const auto read = [&scope](const char *table, bool rent) {
        return scope.tables.isEmpty() ? rent : scope.tables.contains(QLatin1String(table));
    };
    for (const BillFigures &kind : billKinds()) {
        if (scope.contract && !kind.onContract)
            continue;
        QString where;
        if (scope.contract)
            where += QStringLiteral(" and z.ht_bh=") + bound(scope.contract);
        if (scope.warehouse)
            where += QStringLiteral(" and z.ck_bh=") + bound(scope.warehouse);
        const QString order = QString::number(selects.size());
        const QString number = QLatin1String(kind.number);
        const QString header = QLatin1String(kind.header);
        if (!kind.headerFigures.isEmpty() && read(kind.header, true))
            selects << QStringLiteral("select %1 as k,z.%2 as djbh from %3 z where %4%5")
                           .arg(order, number, header,
                                notANumber(QStringLiteral("z"), kind.headerFigures), where);
        for (const FigureLines &lines : kind.lines)
            if (read(lines.table, lines.rent))
                selects << QStringLiteral("select %1 as k,z.%2 as djbh from %3 z,%4 m where "
                                          "z.dj_bh=m.dj_bh and %5%6")
                               .arg(order, number, header, QLatin1String(lines.table),
                                    notANumber(QStringLiteral("m"), lines.figures), where);
    }
    QStringList numbers;
    const auto add = [&numbers](const QString &number) {
        if (!numbers.contains(number))
            numbers << number;
    };
    if (!selects.isEmpty()) {
        const ResultSet r = query(QStringLiteral("select k,djbh from (") +
                                      selects.join(QStringLiteral(" union all ")) +
                                      QStringLiteral(") bad group by k,djbh order by k,djbh"),
                                  params);
        for (const QVariantList &row : r.rows)
            add(rentvalues::textOf(row[1]).trimmed());
    }
    // Suspensions and receipts lie in no warehouse.
    if (scope.warehouse)
        return numbers;
    for (const ContractFigures &kind : contractKinds()) {
        if (!read(kind.table, kind.rent))
            continue;
        SqlParams own;
        QString where;
        if (scope.contract) {
            where = QStringLiteral(" and z.ht_bh=:b0");
            own.insert(QStringLiteral("b0"), scope.contract);
        }
        const QString test = notANumber(QLatin1String(kind.alias), {QLatin1String(kind.figure)});
        const ResultSet r = query(kind.query(test, where), own);
        for (const QVariantList &row : r.rows)
            add(kind.name(rentvalues::textOf(row[0]).trimmed(), row));
    }
    return numbers;
}

QStringList unreadableBills(RemoteConnection &connection, int ht_bh)
{
    return unreadableBills(connection, Scope{{}, ht_bh, 0});
}

QString suspensionSpan(const QDate &start, const QDate &end)
{
    const QString format = QStringLiteral("yy/MM/dd");
    return start.toString(format) + QStringLiteral(" - ") + end.toString(format);
}

QString unreadableMessage(const QStringList &numbers, Stops stops)
{
    return QStringLiteral("对不起，单据 %1 中有不是数字的数量或金额，%2，请先改正这些单据！")
        .arg(numbers.join(QStringLiteral("、")),
             stops == Stops::Rent ? QStringLiteral("无法计算租费") : QStringLiteral("无法统计"));
}

void requireReadable(RemoteConnection &connection, int ht_bh, bool withReceipts)
{
    const QStringList numbers =
        unreadableBills(connection, Scope{rentTables(withReceipts), ht_bh, 0});
    if (!numbers.isEmpty())
        throw OperatorError(unreadableMessage(numbers));
}

} // namespace billfigures
