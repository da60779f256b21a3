#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DataSet;
class RemoteConnection;
namespace billfigures
{
struct UnreadableFigure;
}

// The figures of a document shown that reached the window as none because the stored one is
// not a finite number (a text, an infinity, PostgreSQL's NaN), each by the rows showing it,
// the row's key and the figure's column, with the documents they belong to as the check names
// them. Saved as it stands, the document would put none (or 0) in the place of a figure the
// operator never saw: its save waits until each is typed.
class UnreadableShown
{
public:
    struct Figure {
        DataSet *rows;
        QString table;
        QString key; // the column of `rows` holding the row's key
        qint64 row;
        QString figure;
    };

    void clear();
    // Adds those of the rows of `table` making up `document` (as the check's scope names one)
    // that `rows` show, each row by its column `key`.
    void find(RemoteConnection &connection, DataSet &rows, const QString &table, const QString &key,
              qint64 document);

    // Adds those of every row of `table` that `rows` show, each row its own document (a
    // catalogue's), by its key column `key`.
    void findEach(RemoteConnection &connection, DataSet &rows, const QString &table,
                  const QString &key);

    bool isEmpty() const { return m_figures.isEmpty(); }
    const QStringList &named() const { return m_named; }
    // What the operator is told when the document is shown; empty when it holds none.
    QString shownText() const;
    // Those still empty in their rows: not typed yet.
    QList<Figure> unreplaced() const;
    // The save's refusal while one is not typed; empty once each is.
    QString refusal() const;
    // The refusal of the post of the current row of `rows` (a row of its own, `key` holding
    // it) while one found of that row is empty there, naming the row; empty once each is typed.
    QString rowRefusal(RemoteConnection &connection, const DataSet &rows) const;

private:
    // Adds the figures `found` in `rows`, and the names of `documents` they belong to.
    void add(RemoteConnection &connection, DataSet &rows, const QString &table, const QString &key,
             const QList<billfigures::UnreadableFigure> &found, const QList<qint64> &documents);
    // Whether the current record of `rows` is the row of `f` and shows it empty.
    static bool emptyHere(const Figure &f, const DataSet &rows);

    QList<Figure> m_figures;
    QStringList m_named;
};
