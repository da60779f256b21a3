#include "billfigures.h"

#include "operatorerror.h"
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

} // namespace

QStringList unreadableBills(RemoteConnection &connection, const Scope &scope)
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
    if (selects.isEmpty())
        return {};
    const ResultSet r = connection.query(
        QStringLiteral("select k,djbh from (") + selects.join(QStringLiteral(" union all ")) +
            QStringLiteral(") bad group by k,djbh order by k,djbh"),
        params);
    QStringList numbers;
    for (const QVariantList &row : r.rows) {
        const QString number = rentvalues::textOf(row[1]).trimmed();
        if (!numbers.contains(number))
            numbers << number;
    }
    return numbers;
}

QStringList unreadableBills(RemoteConnection &connection, int ht_bh)
{
    return unreadableBills(connection, Scope{{}, ht_bh, 0});
}

QString unreadableMessage(const QStringList &numbers, Stops stops)
{
    return QStringLiteral("对不起，单据 %1 中有不是数字的数量或金额，%2，请先改正这些单据！")
        .arg(numbers.join(QStringLiteral("、")),
             stops == Stops::Rent ? QStringLiteral("无法计算租费") : QStringLiteral("无法统计"));
}

void requireReadable(RemoteConnection &connection, int ht_bh)
{
    const QStringList numbers = unreadableBills(connection, ht_bh);
    if (!numbers.isEmpty())
        throw OperatorError(unreadableMessage(numbers));
}

} // namespace billfigures
