#pragma once

#include "datasetview.h"
#include "field.h"
#include "fieldtypes.h"
#include "listeners.h"
#include "rowstore.h"
#include "visiblerows.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class FilterExpression;
class KeyIndex;
class MasterLink;
struct ResultSet;

// A record of a data set that stays findable while rows come and go around it.
struct Bookmark {
    quint32 id = 0; // 0: no record
    bool isValid() const { return id != 0; }
    friend bool operator==(Bookmark, Bookmark) = default;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text value matches the fields that start with it
};

struct FilterOptions {
    bool caseInsensitive = false;
    bool noPartialCompare = false; // else 'ab*' in the filter text matches texts starting "ab"
};

class DataSet;
using FilterHandler = std::function<bool(DataSet &)>; // true keeps the record

// What happens to a data set, for the windows' rules and the footer totals. A
// listener of a before-event refuses the operation by throwing DataSetError; a
// refused post leaves the record in edit with the entered values.
struct DataSetEvents {
    Listeners<DataSet &> beforeOpen, afterOpen, beforeClose, afterClose;
    Listeners<DataSet &> beforeInsert, afterInsert, beforeEdit, afterEdit;
    Listeners<DataSet &> beforePost, afterPost, beforeCancel, afterCancel;
    Listeners<DataSet &> beforeDelete, afterDelete, beforeScroll, afterScroll;
    Listeners<DataSet &> newRecord;  // a new record may take its default values
    Listeners<DataSet &> calcFields; // set the calculated fields of the record read
    Listeners<DataSet &> stateChanged;
    Listeners<DataSet &, Field &> fieldChanged;
};

// A table of records with a current record, walked with first()/next()... and
// edited through the state machine browse → edit or insert → post or cancel.
// Lookup and calculated fields are worked out when read, for the record being
// read, so they always follow their sources. Subclasses say where rows come from.
class DataSet
{
public:
    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    // Fields. New fields are added while the data set is closed.
    Field *addDataField(const QString &name, FieldType type, int scaleOrSize = 0);
    Field *addLookupField(const QString &name, FieldType type, const QString &keyFields,
                          DataSet *list, const QString &listKeyFields, const QString &resultField);
    Field *addCalculatedField(const QString &name, FieldType type, int scaleOrSize = 0);
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const { return m_fields[std::size_t(index)].get(); }
    Field *findField(const QString &name) const;   // without regard to case; null if none
    Field *fieldByName(const QString &name) const; // throws DataSetError if none

    // Life cycle and state.
    void open();
    void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    // A record is being typed into: in edit or insert.
    bool editing() const
    {
        return m_state == DataSetState::Edit || m_state == DataSetState::Insert;
    }
    bool modified() const { return m_modified; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool canModify() const { return active() && !m_readOnly; }

    // Walking the records.
    void first();
    void last();
    void next() { moveBy(1); }
    void prior() { moveBy(-1); }
    int moveBy(int distance); // answers the distance moved
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const;                // records shown, not counting one being inserted
    int recNo() const { return m_current; } // 0-based; -1 without records
    void setRecNo(int index);

    // Editing. Moving to another record posts a modified record first and
    // cancels an unmodified one.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void checkBrowseMode();
    void appendRecord(const QVariantList &dataFieldValues);

    // Bookmarks.
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark &bookmark) const;  // stored and shown
    bool bookmarkStored(const Bookmark &bookmark) const; // stored, shown or not
    void gotoBookmark(const Bookmark &bookmark);         // throws when not shown
    int compareBookmarks(const Bookmark &a, const Bookmark &b) const;

    // Searching: field names separated by ';', one value per field.
    bool locate(const QString &fieldNames, const QVariantList &values, LocateOptions options = {});
    QVariant lookup(const QString &keyFields, const QVariantList &keyValues,
                    const QString &resultFields) const;

    // Filtering: the filter text and the handler both apply while filtered.
    void setFilter(const QString &text);
    QString filter() const { return m_filterText; }
    void setFilterOptions(FilterOptions options);
    FilterOptions filterOptions() const { return m_filterOptions; }
    void setFilterHandler(FilterHandler handler);
    FilterHandler filterHandler() const { return m_filterHandler; }
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }
    void refilter(); // evaluate the filter again, as when the handler's inputs changed

    // Master-detail: shows only the records whose detail fields equal the master's
    // current values; follows the master as it scrolls. Null master: no link.
    void setMasterSource(DataSet *master, const QString &masterFields, const QString &detailFields);
    DataSet *masterSource() const;

    // Views.
    void attachView(DataSetView *view) { m_views.attach(view); }
    void detachView(DataSetView *view) { m_views.detach(view); }
    void disableControls() { m_views.disable(); }
    void enableControls();
    bool controlsDisabled() const { return !m_views.enabled(); }
    int viewRowCount() const { return m_visible.count(); } // with a record being inserted

    DataSetEvents &events() { return m_events; }

    // Reads another shown record through the fields without moving the cursor
    // and without events: what a grid does to paint its rows.
    class RecordScope
    {
    public:
        RecordScope(DataSet &dataSet, int index);
        ~RecordScope();
        RecordScope(const RecordScope &) = delete;
        RecordScope &operator=(const RecordScope &) = delete;

    private:
        DataSet &m_dataSet;
        int m_saved;
    };

    // Memory held by the rows, for the measurements of the data set layer.
    std::size_t memoryUsage() const;

protected:
    // Gives the data fields and the rows: through loadResultSet() or by
    // setting up an empty store with createStore().
    virtual void openData() = 0;
    // The master moved; the default shows the records of the new master values.
    virtual void masterChanged();

    // Where the rows are written back, for data sets that keep a table: called by post()
    // after the before-post listeners and the required check, with the new values in the
    // record, and by deleteRecord() after the before-delete listeners. Throwing refuses the
    // post (the record stays in edit) or the deletion (the record stays).
    virtual void writeRecord(bool inserting) { Q_UNUSED(inserting); }
    virtual void writeDeletion() {}
    // The current record's identity, the record being inserted included.
    Bookmark rowBookmark() const;
    // Puts a value the database gave (a new key, a default) into the record being posted,
    // or into a stored record, without events or checks.
    void setBufferValue(const Field &field, const QVariant &value);
    void setStoredValue(Bookmark record, const Field &field, const QVariant &value);

    void loadResultSet(const ResultSet &result);
    void createStore();
    void setMasterLink(std::unique_ptr<MasterLink> link);
    MasterLink *masterLink() const { return m_masterLink.get(); }
    void emptyRows();

private:
    friend class Field;
    friend class MasterLink;
    class LookupWatcher;

    void requireInactive() const;
    void requireActive() const;
    void resetViews();
    Field *addField(std::unique_ptr<Field> field);
    void reindexFields();
    void watchLookupLists(bool watch);
    void forgetList(DataSet *list);

    int currentPosition() const { return m_current >= 0 ? m_visible.positionAt(m_current) : -1; }
    bool bufferActive() const
    {
        return editing() && m_activePosition >= 0 && m_activePosition == currentPosition() &&
               !m_readingStored;
    }
    void syncActive();
    void moveTo(int index);
    void changeState(DataSetState state);
    void beginInsert(bool atEnd);
    void undoInsert();
    void touch();

    QVariant readValue(const Field &field) const;
    QVariant storedValue(const Field &field) const;
    // The column to read a data field from directly, unless the value is in the
    // edit buffer; hot in every walk, so kept inline.
    const Column *directColumn(const Field &field, int &position) const
    {
        if (field.kind() != FieldKind::Data || m_activePosition < 0 || bufferActive())
            return nullptr;
        position = m_activePosition;
        return &m_store.column(field.m_slot);
    }
    void writeValue(Field &field, const QVariant &value);
    void writeLookup(Field &field, const QVariant &value);
    void ensureCalculated() const;
    QVariant lookupValue(const Field &field) const;
    void checkRequired() const;

    KeyIndex &keyIndex(const QList<Field *> &fields) const;
    QList<Field *> resolveFields(const QString &names) const;
    bool passesFilter(int position);
    bool passesMaster(int position);
    void rebuildVisible();
    void showFromFirst();
    void ensureFilterCompiled();

    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, Field *> m_fieldsByName;
    int m_calculatedSlots = 0;
    bool m_hasCalculated = false;

    RowStore m_store;
    VisibleRows m_visible;
    DataSetState m_state = DataSetState::Inactive;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_readOnly = false;
    quint64 m_version = 0;

    std::vector<QVariant> m_buffer;
    bool m_modified = false;
    int m_pendingPosition = -1;
    Bookmark m_beforeInsert;

    int m_activePosition = -1;
    mutable std::vector<QVariant> m_calculated;
    mutable int m_calculatedPosition = -1;
    mutable quint64 m_calculatedStamp = 0;
    mutable bool m_calculatedFromBuffer = false;
    mutable bool m_calculating = false;
    mutable bool m_readingStored = false; // oldValue() of a calculated or lookup field

    QString m_filterText;
    FilterOptions m_filterOptions;
    FilterHandler m_filterHandler;
    bool m_filtered = false;
    std::unique_ptr<FilterExpression> m_filterExpression;

    std::unique_ptr<MasterLink> m_masterLink;
    mutable std::map<QString, std::unique_ptr<KeyIndex>> m_keyIndexes;
    std::vector<std::unique_ptr<LookupWatcher>> m_lookupWatchers;

    ViewList m_views;
    DataSetEvents m_events;
};
