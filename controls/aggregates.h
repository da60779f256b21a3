#pragma once

#include "dataset.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QObject;
class TQLAggregateListProducer;
class TQLAggregates;

// Column totals and record counts of a data set, kept up to date from the data
// set's events instead of walking every record on each change. Values are held
// as 64-bit fixed point with eight decimals (value × 10^8), so that a long run of
// edits never drifts and a quantity of five places or a weight adds as exactly as
// an amount.

enum TAggregateType { atSum, atCount };

class TQLAggregate
{
public:
    // The decimals of Total and EditValue, and one whole unit in them.
    static constexpr int Scale = 8;
    static constexpr qint64 One = 100000000;

    TQLAggregate(const TQLAggregate &) = delete;
    TQLAggregate &operator=(const TQLAggregate &) = delete;

    TAggregateType AggregateType() const { return m_type; }
    void SetAggregateType(TAggregateType type);
    // The field an atSum adds up; empty for atCount.
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);

    // Copies the type, the field name and both values, without a recalculation.
    void Assign(const TQLAggregate &source);
    TQLAggregates *Collection() const { return m_collection; }
    int Index() const;

    // The part of the current record that is in Total while the record is being
    // edited or inserted (× One).
    qint64 EditValue = 0;
    // The running sum, or for atCount the number of records × One.
    qint64 Total = 0;

private:
    friend class TQLAggregates;
    explicit TQLAggregate(TQLAggregates *collection) : m_collection(collection) {}
    void Changed();

    TQLAggregates *m_collection;
    TAggregateType m_type = atSum;
    QString m_fieldName;
};

// The aggregates of one producer. Every change (an item added, deleted or
// changed, the end of a batch) makes the producer recalculate.
class TQLAggregates
{
public:
    explicit TQLAggregates(TQLAggregateListProducer *owner) : m_owner(owner) {}
    TQLAggregates(const TQLAggregates &) = delete;
    TQLAggregates &operator=(const TQLAggregates &) = delete;

    TQLAggregate *Add();
    // The first aggregate of `type` whose field name is exactly `fieldName`
    // (case-sensitive), or null.
    TQLAggregate *Find(TAggregateType type, const QString &fieldName) const;
    int Count() const { return int(m_items.size()); }
    TQLAggregate *Items(int index) const { return m_items.at(std::size_t(index)).get(); }
    int IndexOf(const TQLAggregate *item) const;
    void Delete(int index);
    void Remove(TQLAggregate *item); // frees it
    void Clear();
    void Assign(const TQLAggregates &source);

    void BeginUpdate() { ++m_updating; }
    void EndUpdate();

    TQLAggregateListProducer *Owner() const { return m_owner; }

private:
    friend class TQLAggregate;
    void Changed();

    TQLAggregateListProducer *m_owner;
    std::vector<std::unique_ptr<TQLAggregate>> m_items;
    int m_updating = 0;
};

// Keeps the totals of its aggregates over one data set. It chains itself into
// the data set's events while active: a full walk on open, on Recalc(), when
// the filter or the master record changes; one field read per aggregate for
// every insert, edit, post or delete.
//
// Listeners that the windows added before the producer hooked itself keep
// their place: those of after-edit, after-cancel, before-delete and the scrolls
// run before the producer's work, and those of after-open, after-close,
// after-insert and after-post see the totals already updated.
class TQLAggregateListProducer
{
public:
    explicit TQLAggregateListProducer(QObject *owner);
    virtual ~TQLAggregateListProducer();
    TQLAggregateListProducer(const TQLAggregateListProducer &) = delete;
    TQLAggregateListProducer &operator=(const TQLAggregateListProducer &) = delete;

    bool Active() const { return m_active; }
    void SetActive(bool active);
    bool ExternalRecalc() const { return m_externalRecalc; }
    void SetExternalRecalc(bool external);
    bool VirtualRecords() const { return m_virtualRecords; }
    void SetVirtualRecords(bool virtualRecords);

    TQLAggregates &Aggregates() { return m_aggregates; }
    const TQLAggregates &Aggregates() const { return m_aggregates; }

    DataSet *GetDataSet() const { return m_dataSet; }
    void SetDataSet(DataSet *dataSet);
    DataSet *MasterDataSet() const { return m_master; }
    // The owner has finished building: catch up on the data set set meanwhile.
    void DataSetChanged();

    // While the owner is being built, nothing is hooked or recalculated.
    void SetOwnerLoading(bool loading) { m_ownerLoading = loading; }
    bool OwnerLoading() const { return m_ownerLoading; }

    bool Hooked() const { return m_hooked; }
    bool Recalculating() const { return m_recalculating; }

    // Position of `bookmark` in the bookmark list, or -1.
    virtual int IndexOfBookmark(const Bookmark &bookmark);
    // Every Total and EditValue to 0; fires OnChanged.
    virtual void ResetAggregates();
    // Full recalculation. The current record stays where it was.
    virtual void Recalc();

    // Copies Active, ExternalRecalc, the aggregates, the data set and both events.
    void Assign(const TQLAggregateListProducer &source);
    QObject *GetOwner() const { return m_owner; }

    // The bookmark list kept with VirtualRecords on a data set that is not
    // sequenced: one bookmark per record, in data-set order.
    const QList<Bookmark> &Bookmarks() const { return m_bookmarks; }
    int BookmarkCursor() const { return m_bookmarkCursor; }

    // Fired at the start of every full recalculation; with ExternalRecalc the
    // handler fills the totals itself.
    std::function<void(TQLAggregateListProducer &)> OnRecalcAll;
    // Fired after every change of the totals.
    std::function<void(TQLAggregateListProducer &)> OnChanged;

protected:
    // Whether record numbers are meaningful; our data sets always number them,
    // so the bookmark list is needed only by producers over other sources.
    virtual bool IsSequenced() const { return true; }

private:
    class Watcher;

    bool Idle() const { return m_ownerLoading; }
    void Hook();
    void Unhook();
    void Forget(DataSet *gone);
    void Changed();
    void WalkRows();
    void WalkByCursor();
    qint64 SumPart(const Field &field, bool stored) const;

    // The data set's events, as the producer handles them.
    void StateChanged(DataSet &dataSet);
    void AfterOpen();
    void AfterClose();
    void AfterInsert();
    void AfterEdit();
    void AfterPost();
    void AfterCancel();
    void BeforeDelete();
    void AfterScroll();
    void MasterAfterScroll();
    void ViewsReset();
    void SettlePendingDelete();

    bool m_virtualRecords = false;
    QObject *m_owner;
    bool m_externalRecalc = false;
    TQLAggregates m_aggregates;
    DataSet *m_dataSet = nullptr;
    DataSet *m_master = nullptr;
    bool m_rememberedFiltered = false;
    QString m_rememberedFilter;
    bool m_recalculating = false;
    bool m_active = true;
    bool m_hooked = false;
    bool m_ownerLoading = false;
    QList<Bookmark> m_bookmarks;
    int m_bookmarkCursor = -1;
    bool m_insertPending = false;

    std::vector<std::pair<Listeners<DataSet &> *, ListenerId>> m_listeners;
    ListenerId m_masterScroll = 0;
    ListenerId m_masterBeforeScroll = 0;
    quint64 m_walks = 0; // full recalculations so far
    quint64 m_walksBeforeMasterScroll = 0;
    std::unique_ptr<Watcher> m_watcher;
    std::unique_ptr<Watcher> m_masterWatcher;

    DataSetState m_lastState = DataSetState::Inactive;
    bool m_posting = false;
    int m_rowsBeforePost = 0;
    // The parts of the record a delete is about to remove; a later listener may yet refuse.
    struct PendingDelete {
        Bookmark record;
        std::vector<qint64> parts;
    };
    std::unique_ptr<PendingDelete> m_pendingDelete;
};

// The producer a grid owns for its footers. The grid activates it.
class TQLDBGridAggregateList : public TQLAggregateListProducer
{
public:
    explicit TQLDBGridAggregateList(QObject *owner);
};
