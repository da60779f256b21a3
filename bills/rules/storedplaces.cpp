/*
 * Finds, column by column, the rows of one document whose stored figure differs from its own
 * rounding to the column's scale. Only figures that a save would cut come back. Each one carries
 * its stored text, the value rounded to that scale and its figure kind. word() gives the
 * operator's name for the kind. question() pairs a description supplied by the caller with each
 * cut figure to build the confirmation text.
 */
#include "storedplaces.h"

#include "remoteconnection.h"
#include "rentvalues.h"
#include "tabledefs.h"

namespace storedplaces
{

QList<CutFigure> cutFigures(RemoteConnection &connection, const QString &table,
                            const QString &documentColumn, int id, const QString &rowKey,
                            const QStringList &columns)
{
    QList<CutFigure> found;
    for (const QString &column : columns) {
        const ColumnDef *def = schema::findColumn(table, column);
        // A column the schema does not know, or one that is not decimal, is skipped.
        if (!def || def->kind != ColumnKind::Decimal)
            continue;
        // A column that keeps its places (PostgreSQL's) never differs from its rounding.
        const ResultSet rows = connection.query(
            QStringLiteral("select %1 as row_key,cast(%2 as varchar(60)) as stored from %3 "
                           "where %4=:_id and %2<>round(%2,%5) order by %1")
                .arg(rowKey, column, table, documentColumn)
                .arg(def->scale),
            {{QStringLiteral("_id"), id}});
        // The second arg() fills %5 with the column's scale, because the first call fills only %1
        // to %4. With scale 2, a stored 3.456 differs from round(3.456,2)=3.46 and comes back,
        // while a stored 3.45 does not.
        for (int r = 0; r < rows.rows.size(); ++r) {
            const QString stored = rentvalues::textOf(rows.value(r, QStringLiteral("stored")));
            const std::optional<Decimal> exact = Decimal::parse(stored.trimmed());
            if (!exact)
                continue; // not a number at all: the check of unreadable figures tells it
            // kept is the figure rounded to the column's places: stored "3.456" in a column of
            // scale 2 becomes 3.46.
            found.append({rentvalues::intOf(rows.value(r, QStringLiteral("row_key"))), column,
                          stored.trimmed(), exact->rounded(def->scale), def->figure});
        }
    }
    return found;
}

QString CutFigure::word() const
{
    switch (figure) {
    case Figure::Quantity:
        return QStringLiteral("数量");
    case Figure::Price:
        return QStringLiteral("单价");
    case Figure::Money:
        return QStringLiteral("金额");
    case Figure::Weight:
        return QStringLiteral("重量");
    default:
        // A figure of any other kind gets the general word.
        return QStringLiteral("数");
    }
}

QString question(const QStringList &described, const QList<CutFigure> &figures)
{
    QStringList lines;
    // The loop stops at the shorter list, so a figure without a description, or a description
    // without a figure, is left out of the question.
    for (qsizetype i = 0; i < figures.size() && i < described.size(); ++i)
        lines << QStringLiteral("%1 %2 将存为 %3")
                     .arg(described[i], figures[i].stored, figures[i].kept.toGeneralString());
    return QStringLiteral("这份单据中有小数位多于数据库所存位数的数：\n%1\n"
                          "这些数不是你修改的，保存会改变它们。确实要保存吗？")
        .arg(lines.join(u'\n'));
}

} // namespace storedplaces
