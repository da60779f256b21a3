/*
 * Writes the rows of a query back to one table identified by a single key field. In cached mode
 * (m_cached), posts collect in m_pending under the row's bookmark id and deletions collect in
 * m_deleted until applyUpdates sends them; otherwise each post or delete goes out at once. When an
 * m_saving handler is set, each write is handed to it as a RowWrite whose write callback performs
 * the SQL; without one, the SQL runs directly on the connection. Database refusals are mapped to
 * operator messages by refusalText. After saving, the stored row is read back so the record shows
 * values the database filled in.
 */
#include "editablequery.h"

#include "dataseterror.h"
#include "remoteconnection.h"
#include "tabledefs.h"
#include "transaction.h"

#include <QScopedValueRollback>

namespace
{

enum class Refusal { Other, InUse, MissingValue, Duplicate };

// How the two backends word the refusals the windows explain.
struct RefusalPattern {
    const char *text;
    Refusal refusal;
};

// Checked in order as case-insensitive substrings, and the first hit decides. Each refusal is
// listed in both backends' wording.
const RefusalPattern RefusalPatterns[] = {
    {"FOREIGN KEY constraint failed", Refusal::InUse},
    {"violates foreign key constraint", Refusal::InUse},
    {"NOT NULL constraint failed", Refusal::MissingValue},
    {"violates not-null constraint", Refusal::MissingValue},
    {"UNIQUE constraint failed", Refusal::Duplicate},
    {"violates unique constraint", Refusal::Duplicate},
};

Refusal refusalOf(const QString &serverText)
{
    for (const RefusalPattern &p : RefusalPatterns)
        if (serverText.contains(QLatin1String(p.text), Qt::CaseInsensitive))
            return p.refusal;
    return Refusal::Other;
}

// The column a not-null refusal names: "…failed: table.column" or "…column "name" of…".
QString refusedColumn(const QString &serverText)
{
    // A quoted name wins: text such as `column "code" violates not-null constraint` gives "code".
    // Otherwise the text after the last ':' is taken, minus any table prefix: "failed: items.code"
    // gives "code".
    const qsizetype quote = serverText.indexOf(u'"');
    if (quote >= 0) {
        const qsizetype end = serverText.indexOf(u'"', quote + 1);
        return end > quote ? serverText.mid(quote + 1, end - quote - 1) : QString();
    }
    const qsizetype colon = serverText.lastIndexOf(u':');
    const QString named = colon >= 0 ? serverText.mid(colon + 1).trimmed() : QString();
    return named.section(u'.', -1);
}

// A refusal the operator can act on, told in the operator's words; anything else (the server
// away, a conflict the save may run again) goes on as it came.
bool actionable(const RemoteError &error)
{
    // Reads the same text that refusalText reads; callers rethrow unchanged any error this
    // rejects.
    return refusalOf(error.detail().isEmpty() ? error.message() : error.detail()) != Refusal::Other;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // An invalid value equals only another invalid one.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a == b;
}

} // namespace

EditableQuery::EditableQuery(RemoteConnection *connection) : Query(connection) {}

void EditableQuery::setUpdateTable(const QString &table, const QString &keyField)
{
    m_table = table;
    m_keyField = keyField;
}

QString EditableQuery::refusalText(const RemoteError &error, bool deleting, const DataSet &rows,
                                   const QString &inUseMessage)
{
    // The operator's message is already in our words; the database's own text, kept as the
    // detail, tells which refusal it was.
    const QString serverText = error.detail().isEmpty() ? error.message() : error.detail();
    // An InUse refusal means different things by direction: when saving, a referenced row is
    // missing; when deleting, the row is still referenced, and the caller's message is used if one
    // was given.
    switch (refusalOf(serverText)) {
    case Refusal::InUse:
        if (!deleting)
            return QStringLiteral("所选的关联数据不存在，不能保存。");
        return inUseMessage.isEmpty() ? QStringLiteral("该数据已经被使用，不能删除。")
                                      : inUseMessage;
    case Refusal::MissingValue: {
        const QString column = refusedColumn(serverText);
        // The field's display label is used when the query has a field by that name; otherwise the
        // raw column name is shown.
        const Field *field = rows.findField(column);
        return QStringLiteral("%1不能为空！").arg(field ? field->displayLabel() : column);
    }
    case Refusal::Duplicate:
        return QStringLiteral("数据与已有的记录重复，不能保存。");
    case Refusal::Other:
        break;
    }
    return (deleting ? QStringLiteral("数据删除失败：%1") : QStringLiteral("数据保存失败：%1"))
        .arg(error.message());
}

void EditableQuery::openData()
{
    // Changes still pending from the previous open are dropped before reading, so they never apply
    // to the new rows.
    m_pending.clear();
    m_deleted.clear();
    Query::openData();
    takeSchemaFigures(*this, m_table);
}

void takeSchemaFigures(DataSet &rows, const QString &table)
{
    // Only fields still at Figure::None take the schema's figure; figures already set are kept.
    for (int i = 0; i < rows.fieldCount(); ++i)
        if (Field *f = rows.field(i); f->figure() == Figure::None)
            f->setFigure(schema::figureOf({table}, f->name()));
}

void EditableQuery::requireTable() const
{
    if (m_table.isEmpty() || m_keyField.isEmpty() || !connection())
        throw DataSetError(QStringLiteral("数据集没有可写的表"));
}

QStringList EditableQuery::writtenFields() const
{
    // An explicit m_updateFields list wins. Otherwise every data field except the key is written;
    // compare() is nonzero for a different name. Calculated and lookup fields are never written.
    if (!m_updateFields.isEmpty())
        return m_updateFields;
    QStringList names;
    for (int i = 0; i < fieldCount(); ++i) {
        const Field *f = field(i);
        if (f->kind() == FieldKind::Data && f->name().compare(m_keyField, Qt::CaseInsensitive))
            names << f->name();
    }
    return names;
}

QVariantMap EditableQuery::currentValues() const
{
    QVariantMap values;
    for (const QString &name : writtenFields())
        values.insert(name, fieldByName(name)->value());
    return values;
}

QVariantMap EditableQuery::storedValues() const
{
    QVariantMap values;
    for (const QString &name : writtenFields())
        values.insert(name, fieldByName(name)->oldValue());
    // The key is taken as it was read, so an update finds its row even after the key itself was
    // edited.
    values.insert(m_keyField, fieldByName(m_keyField)->oldValue());
    return values;
}

QVariant EditableQuery::write(const RowChange &change)
{
    RemoteConnection &db = *connection();
    QStringList columns;
    SqlParams params;
    for (auto it = change.current.cbegin(); it != change.current.cend(); ++it) {
        // An insert sends only values that are present, leaving the rest to the table's defaults.
        // A whole update sends every column. A normal update sends only the columns that differ
        // from the original.
        const bool wanted = change.inserted ? it.value().isValid()
                            : change.whole
                                ? true
                                : !sameValue(it.value(), change.original.value(it.key()));
        if (wanted) {
            columns << it.key();
            params.insert(it.key(), it.value());
        }
    }
    if (change.inserted) {
        // With columns a and b, the joins give "(a, b) values (:a, :b)". With no columns at all,
        // the row gets default values.
        const QString sql = columns.isEmpty()
                                ? QStringLiteral("insert into %1 default values").arg(m_table)
                                : QStringLiteral("insert into %1 (%2) values (:%3)")
                                      .arg(m_table, columns.join(QStringLiteral(", ")),
                                           columns.join(QStringLiteral(", :")));
        return db.exec(sql, params).newId;
    }
    // An update with nothing changed sends no statement and returns invalid.
    if (columns.isEmpty())
        return {};
    QStringList assignments;
    for (const QString &c : std::as_const(columns))
        assignments << QStringLiteral("%1 = :%1").arg(c);
    params.insert(QStringLiteral("row_key_"), change.original.value(m_keyField));
    const QString sql = QStringLiteral("update %1 set %2 where %3 = :row_key_")
                            .arg(m_table, assignments.join(QStringLiteral(", ")), m_keyField);
    // No affected row means the row is gone from the table, so the refusal is flagged as gone.
    if (db.exec(sql, params).rowsAffected == 0)
        throw RowRefused(QStringLiteral("该记录已被其他操作员删除，不能保存。"), true);
    return {};
}

QVariant EditableQuery::saved(const RowChange &change, quint32 row)
{
    RowWrite rowWrite;
    rowWrite.kind = change.inserted ? RowWrite::Kind::Insert : RowWrite::Kind::Update;
    rowWrite.row = row;
    rowWrite.key = change.original.value(m_keyField);
    rowWrite.values = change.current;
    // A valid storedKey turns the change into a whole update of the row stored under that key,
    // even if it began as an insert. The callback returns the new id of an insert, or the key the
    // update used.
    rowWrite.write = [this, change](const QVariant &storedKey) {
        RowChange writing = change;
        if (storedKey.isValid()) {
            writing.inserted = false;
            writing.whole = true;
            writing.original = {{m_keyField, storedKey}};
        }
        try {
            const QVariant key = write(writing);
            return writing.inserted ? key : writing.original.value(m_keyField);
        } catch (const RemoteError &e) {
            // Errors the operator cannot act on propagate as they came; actionable refusals become
            // a DataSetError in the operator's words.
            if (!actionable(e))
                throw;
            throw DataSetError(refusalText(e, false, *this, m_inUseMessage));
        }
    };
    return m_saving(rowWrite);
}

QVariant EditableQuery::savedDeletion(const QVariant &key, quint32 row)
{
    RowWrite rowWrite;
    rowWrite.kind = RowWrite::Kind::Delete;
    rowWrite.row = row;
    rowWrite.key = key;
    // The callback ignores its argument and returns the key it deleted.
    rowWrite.write = [this, key](const QVariant &) {
        try {
            remove(key);
        } catch (const RemoteError &e) {
            if (!actionable(e))
                throw;
            throw DataSetError(refusalText(e, true, *this, m_inUseMessage));
        }
        return key;
    };
    return m_saving(rowWrite);
}

void EditableQuery::remove(const QVariant &key)
{
    connection()->exec(
        QStringLiteral("delete from %1 where %2 = :row_key_").arg(m_table, m_keyField),
        {{QStringLiteral("row_key_"), key}});
}

QVariantMap EditableQuery::reread(const QVariant &key)
{
    const ResultSet row = connection()->query(
        QStringLiteral("select * from %1 where %2 = :row_key_").arg(m_table, m_keyField),
        {{QStringLiteral("row_key_"), key}});
    QVariantMap values;
    for (int c = 0; c < row.columns.size() && !row.rows.isEmpty(); ++c)
        values.insert(row.columns[c].name, row.rows.first().value(c));
    if (values.isEmpty())
        values.insert(m_keyField, key);
    return values;
}

void EditableQuery::writeRecord(bool inserting)
{
    requireTable();
    if (m_cached) {
        // Only the first post of a row records whether it is an insert and what was stored. Later
        // posts replace only the current values, so the original and the insert flag stay as first
        // taken.
        const auto [entry, added] = m_pending.try_emplace(rowBookmark().id);
        if (added) {
            entry->second.inserted = inserting;
            if (!inserting)
                entry->second.original = storedValues();
        }
        entry->second.current = currentValues();
        return;
    }
    QVariantMap written;
    if (m_saving) {
        const Bookmark row = rowBookmark();
        QVariant key;
        try {
            key = saved(
                {inserting, false, inserting ? QVariantMap() : storedValues(), currentValues()},
                row.id);
        } catch (const RowRefused &e) {
            // Deleted by another operator meanwhile: nothing is left to store of the row, and
            // the list no longer shows it, so that the next post is not refused for it again.
            if (e.gone()) {
                // The edit is cancelled before dropping, because the row is deleted locally and
                // the edit would otherwise remain open on it.
                cancel();
                dropRow(row);
            }
            throw;
        }
        written = rereadSaved(key);
    } else {
        try {
            const QVariant key = write(
                {inserting, false, inserting ? QVariantMap() : storedValues(), currentValues()});
            // Without a handler, only an insert is read back, by its new id; an update keeps the
            // buffer as edited.
            if (inserting && key.isValid())
                written = reread(key);
        } catch (const RemoteError &e) {
            throw DataSetError(refusalText(e, false, *this, m_inUseMessage));
        }
    }
    // Only data fields take the read-back values; the buffer then shows keys and defaults the
    // database filled in.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        if (const Field *f = findField(it.key()); f && f->kind() == FieldKind::Data)
            setBufferValue(*f, it.value());
}

void EditableQuery::writeDeletion()
{
    // Set by dropRow, so removing a vanished row locally never reaches the database.
    if (m_dropping)
        return;
    requireTable();
    const Bookmark row = rowBookmark();
    if (m_cached) {
        const auto pending = m_pending.find(row.id);
        // A pending insert was never stored, so deleting it only forgets it. Otherwise the key
        // comes from the original recorded at the first post, or from the field's old value.
        const bool inserted = pending != m_pending.end() && pending->second.inserted;
        const QVariant key = pending != m_pending.end() ? pending->second.original.value(m_keyField)
                                                        : fieldByName(m_keyField)->oldValue();
        if (pending != m_pending.end())
            m_pending.erase(pending);
        if (!inserted && key.isValid())
            m_deleted.push_back(key);
        return;
    }
    const QVariant key = fieldByName(m_keyField)->oldValue();
    // A record with no stored key has nothing to delete in the table.
    if (!key.isValid())
        return;
    if (m_saving) {
        savedDeletion(key, row.id);
        return;
    }
    try {
        remove(key);
    } catch (const RemoteError &e) {
        throw DataSetError(refusalText(e, true, *this, m_inUseMessage));
    }
}

void EditableQuery::applyUpdates()
{
    if (!updatesPending())
        return;
    requireTable();
    if (m_saving) {
        applySaved();
        return;
    }
    std::vector<std::pair<Bookmark, QVariantMap>> insertedRows;
    // Tracks the phase, so a refusal is worded as a deletion or as a save.
    bool deleting = true;
    // Records whether a transaction was already open before this call, which decides how
    // CommitUnanswered is reported below.
    const bool joined = connection()->inTransaction();
    try {
        Transaction transaction(*connection());
        // Deletions go before writes, all inside one Transaction.
        for (const QVariant &key : m_deleted)
            remove(key);
        deleting = false;
        for (const auto &[id, change] : m_pending) {
            const QVariant key = write(change);
            if (change.inserted && key.isValid())
                insertedRows.emplace_back(Bookmark{id}, reread(key));
        }
        transaction.commit();
    } catch (const CommitUnanswered &e) {
        // The save that opened the transaction looks its record up; the changes stay pending.
        if (joined)
            throw;
        throw DataSetError(e.message());
    } catch (const NoAnswerInTime &) {
        throw; // said in its own words, never as a refusal of the save
    } catch (const RemoteError &e) {
        throw DataSetError(refusalText(e, deleting, *this, m_inUseMessage));
    }
    // Reached only after commit. Any throw above leaves m_pending and m_deleted as they were, so
    // the apply can be run again.
    m_pending.clear();
    m_deleted.clear();
    // Read-back values of inserted rows go into the store only now, after the commit succeeded.
    for (const auto &[row, values] : insertedRows)
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (const Field *f = findField(it.key()); f && f->kind() == FieldKind::Data)
                setStoredValue(row, *f, it.value());
}

void EditableQuery::applySaved()
{
    bool refused = false;
    for (auto key = m_deleted.begin(); key != m_deleted.end();) {
        try {
            // Deletions carry row 0. A refused one stays in m_deleted for the next apply.
            savedDeletion(*key, 0);
            key = m_deleted.erase(key);
        } catch (const RowRefused &) {
            refused = true;
            ++key;
        }
    }
    std::vector<Bookmark> gone;
    for (auto pending = m_pending.begin(); pending != m_pending.end();) {
        const quint32 id = pending->first;
        try {
            // A saved row leaves m_pending, and its read-back values are stored into it.
            const QVariantMap values = rereadSaved(saved(pending->second, id));
            pending = m_pending.erase(pending);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                if (const Field *f = findField(it.key()); f && f->kind() == FieldKind::Data)
                    setStoredValue(Bookmark{id}, *f, it.value());
        } catch (const RowRefused &e) {
            refused = true;
            // A row gone from the table leaves m_pending and is dropped after the loop. Other
            // refusals stay pending. Any exception other than RowRefused stops the loop, leaving
            // the rest pending.
            if (e.gone()) {
                gone.push_back(Bookmark{id});
                pending = m_pending.erase(pending);
            } else {
                ++pending;
            }
        }
    }
    for (const Bookmark row : gone)
        dropRow(row);
    if (refused)
        throw DataSetError(); // each refusal was told by the save
}

void EditableQuery::dropRow(Bookmark row)
{
    // Rows that are hidden, pending or already gone are left alone.
    if (!bookmarkValid(row))
        return;
    const Bookmark here = bookmark();
    gotoBookmark(row);
    // The rollback restores m_dropping even if deleteRecord throws.
    const QScopedValueRollback dropping(m_dropping, true);
    deleteRecord();
    // Returns to the record that was current before, if it still exists.
    if (here != row && bookmarkValid(here))
        gotoBookmark(here);
}

QVariantMap EditableQuery::rereadSaved(const QVariant &key)
{
    // Saved: the row shows what is stored, or at least its key where it cannot be read now.
    try {
        return reread(key);
    } catch (const RemoteError &) {
        // Only RemoteError is caught here; anything else propagates.
        return {{m_keyField, key}};
    }
}

void EditableQuery::cancelUpdates()
{
    if (!active())
        return;
    // Cancels the open edit, then closes and reopens; openData clears the pending changes and the
    // records are read anew.
    cancel();
    close();
    open();
}
