#pragma once

#include "dataseterror.h"
#include "query.h"
#include "remoteconnection.h"

#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <vector>

// A row refused on its own: a list that keeps its changes goes on with its other rows. `gone`
// where another operator deleted the row meanwhile, so that nothing is left to store of it.
class RowRefused : public DataSetError
{
public:
    explicit RowRefused(const QString &message = {}, bool gone = false)
        : DataSetError(message), m_gone(gone)
    {
    }
    bool gone() const { return m_gone; }

private:
    bool m_gone;
};

// A query whose rows are written back to one table of the server: each posted row
// with an insert or an update of the columns it changed, each deleted row with a
// delete by its key, every value bound. A write the database refuses comes back as a
// DataSetError in the operator's words and leaves the row as it was: a refused post
// stays in edit with what was typed, a refused deletion keeps the row.
//
// Rows are written as they are posted, or, with cached updates, kept until
// applyUpdates() writes them all in one transaction. A program whose writes all go through one
// save of its own hands each row's write to it (setRowSaving()): the save then runs the write
// inside its transaction and decides what a row an earlier try stored becomes; applyUpdates()
// then saves row after row: a row the save refused (RowRefused) keeps waiting while the others
// are stored, one deleted meanwhile leaves the list, and a failure of the save itself (the
// server away) stops there, the rows not saved yet waiting.
//
//     EditableQuery units(&data.RADO());
//     units.setSql("select * from dw where is_delete=0");
//     units.setUpdateTable("dw", "bh");
//     units.open();
class EditableQuery : public Query
{
public:
    explicit EditableQuery(RemoteConnection *connection = nullptr);

    // The table written to and its key, an identity column the server fills on insert.
    void setUpdateTable(const QString &table, const QString &keyField);
    const QString &updateTable() const { return m_table; }
    const QString &keyField() const { return m_keyField; }
    // The columns written; empty (the default) writes every data field but the key.
    void setUpdateFields(const QStringList &fields) { m_updateFields = fields; }

    // The message of a deletion that another table's rows prevent.
    void setInUseMessage(const QString &message) { m_inUseMessage = message; }
    const QString &inUseMessage() const { return m_inUseMessage; }

    // One row's write, as the query hands it to the save that carries it.
    struct RowWrite {
        enum class Kind { Insert, Update, Delete };
        Kind kind = Kind::Insert;
        quint32 row = 0;    // the row's bookmark: one row keeps it across every try
        QVariant key;       // the stored row an update or a deletion writes
        QVariantMap values; // what the row holds now (empty for a deletion)
        // Inside the save's transaction: writes the row, or, given the key of a row an earlier
        // try of this insert stored, rewrites that row whole from the row's values; answers
        // the key an insert got. A refusal the operator can act on (a missing value, a row in
        // use, a duplicate, a row deleted meanwhile) is a DataSetError in the operator's words.
        std::function<QVariant(const QVariant &storedKey)> write;
    };
    // Saves one posted row or deletion; answers the key of the row as stored. Throws a
    // DataSetError (empty once the operator was told) when it is not saved.
    using RowSaving = std::function<QVariant(const RowWrite &)>;
    void setRowSaving(RowSaving saving) { m_saving = std::move(saving); }

    // Cached updates: posts and deletions wait for applyUpdates().
    void setCachedUpdates(bool cached) { m_cached = cached; }
    bool cachedUpdates() const { return m_cached; }
    bool updatesPending() const { return !m_pending.empty() || !m_deleted.empty(); }
    // Writes the waiting changes in one transaction; on a refusal nothing is written, the
    // changes keep waiting and a DataSetError says why. With a row saving each change is a
    // save of its own (see above); a DataSetError then says some change is still waiting.
    void applyUpdates();
    // Drops the waiting changes and reads the rows again.
    void cancelUpdates();

    // The operator's words for a failure of the database while writing `table`:
    // a missing value, a row in use, a reference to a missing row, a duplicate.
    static QString refusalText(const RemoteError &error, bool deleting, const DataSet &rows,
                               const QString &inUseMessage);

protected:
    void openData() override;
    void writeRecord(bool inserting) override;
    void writeDeletion() override;

private:
    // A posted row waiting to be written: its values when read and now.
    struct RowChange {
        bool inserted = false;
        bool whole = false; // an update of every written column, whatever the row held
        QVariantMap original;
        QVariantMap current;
    };

    QStringList writtenFields() const;
    QVariantMap currentValues() const;
    QVariantMap storedValues() const;
    // Writes one change; answers the new key of an inserted row.
    QVariant write(const RowChange &change);
    void remove(const QVariant &key);
    // The write of one change handed to the save; answers the key it stored.
    QVariant saved(const RowChange &change, quint32 row);
    QVariant savedDeletion(const QVariant &key, quint32 row);
    // applyUpdates() through the row saving, one save a change.
    void applySaved();
    // Takes a row out of the list without writing anything: its stored row is gone.
    void dropRow(Bookmark row);
    // The row as stored after its save; its key alone when it cannot be read.
    QVariantMap rereadSaved(const QVariant &key);
    // The row as the database holds it after an insert, with its defaults.
    QVariantMap reread(const QVariant &key);
    void requireTable() const;

    QString m_table;
    QString m_keyField;
    QStringList m_updateFields;
    QString m_inUseMessage;
    bool m_cached = false;
    bool m_dropping = false;
    RowSaving m_saving;
    std::map<quint32, RowChange> m_pending; // by the row's bookmark
    std::vector<QVariant> m_deleted;        // keys of stored rows deleted since reading
};

// Gives each field of `rows` that holds a stored column of `table` the figure the schema
// declares for it, where the field declares none of its own: rows read from a table show their
// figures as the table's columns say.
void takeSchemaFigures(DataSet &rows, const QString &table);
