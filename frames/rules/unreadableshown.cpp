/*
 * Collects the figures that the billfigures check reports as unreadable for the documents a window
 * shows, keeping each with its dataset, table, key column, row key and figure column, together
 * with the bill names the check gives for those documents. find and findEach both feed add, which
 * only appends, so clear has to come before another document is loaded. The refusals look at the
 * datasets' current values: a figure counts as missing while its row shows it blank.
 */
#include "unreadableshown.h"

#include "billfigures.h"
#include "dataset.h"
#include "field.h"

void UnreadableShown::clear()
{
    m_figures.clear();
    m_named.clear();
}

void UnreadableShown::find(RemoteConnection &connection, DataSet &rows, const QString &table,
                           const QString &key, qint64 document)
{
    // A document key of 0 or less has nothing stored to check.
    if (document <= 0)
        return;
    const QList<billfigures::UnreadableFigure> found =
        billfigures::unreadableFigures(connection, table, key, document);
    if (!found.isEmpty())
        add(connection, rows, table, key, found, {document});
}

void UnreadableShown::findEach(RemoteConnection &connection, DataSet &rows, const QString &table,
                               const QString &key)
{
    // Key 0 asks the check for every row of the table; each distinct row key becomes its own
    // document, in the order first seen.
    const QList<billfigures::UnreadableFigure> found =
        billfigures::unreadableFigures(connection, table, key, 0);
    QList<qint64> documents;
    for (const billfigures::UnreadableFigure &f : found)
        if (!documents.contains(f.row))
            documents << f.row;
    add(connection, rows, table, key, found, documents);
}

void UnreadableShown::add(RemoteConnection &connection, DataSet &rows, const QString &table,
                          const QString &key, const QList<billfigures::UnreadableFigure> &found,
                          const QList<qint64> &documents)
{
    for (const billfigures::UnreadableFigure &f : found)
        m_figures << Figure{&rows, table, key, f.row, f.figure};
    for (qint64 document : documents)
        for (const QString &name :
             billfigures::unreadableBills(connection, {{table}, 0, 0, document}))
            if (!m_named.contains(name))
                m_named << name;
}

QString UnreadableShown::rowRefusal(RemoteConnection &connection, const DataSet &rows) const
{
    for (const Figure &f : m_figures)
        if (f.rows == &rows && emptyHere(f, rows))
            return billfigures::unreadableMessage(
                billfigures::unreadableBills(connection, {{f.table}, 0, 0, f.row}),
                billfigures::Stops::Save);
    return {};
}

QString UnreadableShown::shownText() const
{
    return m_named.isEmpty() ? QString()
                             : billfigures::unreadableMessage(m_named, billfigures::Stops::Show);
}

bool UnreadableShown::emptyHere(const Figure &f, const DataSet &rows)
{
    const Field *key = rows.findField(f.key);
    const Field *figure = rows.findField(f.figure);
    // A row counts only when both columns exist, the key is not null and equals the figure's row,
    // and the figure text is blank after trimming, so a typed 0 is not blank.
    return key && figure && !key->isNull() && key->asInteger() == f.row &&
           figure->asString().trimmed().isEmpty();
}

QList<UnreadableShown::Figure> UnreadableShown::unreplaced() const
{
    QList<Figure> left;
    for (const Figure &f : m_figures) {
        DataSet &rows = *f.rows;
        for (int i = 0; i < rows.recordCount(); ++i) {
            // Each record is made current in turn so that emptyHere sees row i; one blank row is
            // enough to keep the figure.
            const DataSet::RecordScope scope(rows, i);
            if (emptyHere(f, rows)) {
                left << f;
                break;
            }
        }
    }
    return left;
}

QString UnreadableShown::refusal() const
{
    // Any figure not yet typed refuses the save, and the message names every collected bill, not
    // only the bills still blank.
    return unreplaced().isEmpty()
               ? QString()
               : billfigures::unreadableMessage(m_named, billfigures::Stops::Save);
}
