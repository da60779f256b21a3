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
};

struct BillFigures {
    const char *header;
    const char *number;
    QStringList headerFigures;
    QList<FigureLines> lines;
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
        {"clzsgl", "zsdbh", {}, {{"clzsglFlb", {QStringLiteral("fy")}}}},
    };
    return kinds;
}

// A figure that is not a number differs from itself plus 0: SQLite keeps a text it cannot
// take as a number as the text it was given, and adds it as 0. A number, or an empty figure,
// never does.
QString notANumber(const QString &alias, const QStringList &figures)
{
    QStringList tests;
    for (const QString &f : figures)
        tests << QStringLiteral("%1.%2<>%1.%2+0").arg(alias, f);
    return QStringLiteral("(") + tests.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

} // namespace

QStringList unreadableBills(RemoteConnection &connection, int ht_bh)
{
    QStringList selects;
    SqlParams params;
    for (const BillFigures &kind : billKinds()) {
        const QString header = QLatin1String(kind.header);
        const QString number = QLatin1String(kind.number);
        const int order = int(selects.size());
        auto contract = [&] {
            const QString name = QStringLiteral("h%1").arg(params.size());
            params.insert(name, ht_bh);
            return QLatin1Char(':') + name;
        };
        if (!kind.headerFigures.isEmpty())
            selects << QStringLiteral("select %1 as k,z.%2 as djbh from %3 z where z.ht_bh=%4 "
                                      "and %5")
                           .arg(order)
                           .arg(number, header, contract(),
                                notANumber(QStringLiteral("z"), kind.headerFigures));
        for (const FigureLines &lines : kind.lines)
            selects << QStringLiteral("select %1 as k,z.%2 as djbh from %3 z,%4 m where "
                                      "z.dj_bh=m.dj_bh and z.ht_bh=%5 and %6")
                           .arg(order)
                           .arg(number, header, QLatin1String(lines.table), contract(),
                                notANumber(QStringLiteral("m"), lines.figures));
    }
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

QString unreadableMessage(const QStringList &numbers)
{
    return QStringLiteral("对不起，单据 %1 中有不是数字的数量或金额，无法计算租费，"
                          "请先改正这些单据！")
        .arg(numbers.join(QStringLiteral("、")));
}

void requireReadable(RemoteConnection &connection, int ht_bh)
{
    const QStringList numbers = unreadableBills(connection, ht_bh);
    if (!numbers.isEmpty())
        throw OperatorError(unreadableMessage(numbers));
}

} // namespace billfigures
