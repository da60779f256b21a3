/*
 * Reads a document's stored figures, one decimal column at a time, and pairs each with its parsed
 * value, its column's scale and its figure kind. The caller compares them and decides which become
 * changes. word() names a figure for the operator, and question() turns the changes into the
 * confirmation text.
 */
#include "storedfigures.h"

#include "figureformat.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "tabledefs.h"

#include <optional>

namespace storedfigures
{

QList<StoredFigure> of(RemoteConnection &connection, const QString &table,
                       const QString &documentColumn, int id, const QString &rowKey,
                       const QStringList &columns)
{
    QList<StoredFigure> found;
    for (const QString &column : columns) {
        const ColumnDef *def = schema::findColumn(table, column);
        // A column the schema does not know, or one that is not decimal, is skipped and yields no
        // figures.
        if (!def || def->kind != ColumnKind::Decimal)
            continue;
        // As text: a number column is read cut to its places.
        const ResultSet rows = connection.query(
            QStringLiteral("select %1 as row_key,cast(%2 as varchar(60)) as stored from %3 "
                           "where %4=:_id and %2 is not null order by %1")
                .arg(rowKey, column, table, documentColumn),
            {{QStringLiteral("_id"), id}});
        for (int r = 0; r < rows.rows.size(); ++r) {
            const QString stored =
                rentvalues::textOf(rows.value(r, QStringLiteral("stored"))).trimmed();
            const std::optional<Decimal> exact = Decimal::parse(stored);
            // A stored text that does not parse makes no record at all.
            if (exact)
                found.append({rentvalues::intOf(rows.value(r, QStringLiteral("row_key"))), column,
                              stored, *exact, def->scale, def->figure});
        }
    }
    return found;
}

QString StoredFigure::word() const
{
    const QString caption = figureformat::captionOf(figure);
    // A figure whose kind has no caption falls back to the general word "数".
    return caption.isEmpty() ? QStringLiteral("数") : caption;
}

QString question(const QList<Change> &changes)
{
    QStringList lines;
    for (const Change &c : changes)
        lines << QStringLiteral("%1 %2 将存为 %3")
                     .arg(c.place, c.stored, c.written.normalized().toGeneralString());
    // Each change becomes one line of the form place, stored text, "将存为" and written value, and
    // the lines are joined with newlines inside the question.
    return QStringLiteral("这份单据中有你没有修改、保存后却会改变的数：\n%1\n确实要保存吗？")
        .arg(lines.join(u'\n'));
}

} // namespace storedfigures
