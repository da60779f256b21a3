/*
 * Keeps column totals and record counts over a data set's shown rows in 64-bit fixed point, and
 * adjusts them from the data set's events instead of re-reading every row on each change.
 * TQLAggregates owns the items and asks its producer to Recalc on each change, except inside a
 * BeginUpdate/EndUpdate batch or while the owner loads. While active, the producer hooks listeners
 * on the data set and its master, walks all rows on open, on Recalc, on a filter change, on a
 * views reset or on a master scroll, and otherwise moves one record's part in or out of each
 * Total. EditValue carries the current record's part from edit or insert to post, and a delete's
 * parts wait in m_pendingDelete until the record is really gone. A Watcher per data set reports
 * resets, removed rows and the data set's destruction.
 */
#include "aggregates.h"

#include "dataseterror.h"
#include "decimal.h"
#include "fieldvalue.h"

#include <algorithm>
#include <limits>

namespace
{

// What one record adds to an atCount Total, so that Total / One is the record count.
constexpr qint64 OneRecord = TQLAggregate::One;

// A figure in the aggregates' fixed point; DecimalOverflow beyond what it holds.
qint64 unitsOf(const Decimal &value)
{
    // Rescaled to Scale decimals, so 12.5 becomes 1250000000 units; a value outside qint64's range
    // throws instead of wrapping.
    const Decimal::Units units = value.withScale(TQLAggregate::Scale).units();
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        throw DecimalOverflow();
    return qint64(units);
}

// Clears a flag however the block is left.
class FlagScope
{
public:
    // The destructor runs on any exit, including an exception, so m_recalculating cannot stay set
    // after a walk that failed.
    explicit FlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

// ---- TQLAggregate ----

void TQLAggregate::SetAggregateType(TAggregateType type)
{
    // Setting the same type again does nothing, so no recalculation is started.
    if (type == m_type)
        return;
    m_type = type;
    Changed();
}

void TQLAggregate::SetFieldName(const QString &name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    Changed();
}

// Writes the members directly rather than through the setters, so the collection is not notified.
void TQLAggregate::Assign(const TQLAggregate &source)
{
    m_type = source.m_type;
    m_fieldName = source.m_fieldName;
    EditValue = source.EditValue;
    Total = source.Total;
}

int TQLAggregate::Index() const
{
    // An aggregate without a collection reports -1; otherwise this is a linear search of the
    // collection.
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TQLAggregate::Changed()
{
    if (m_collection)
        m_collection->Changed();
}

// ---- TQLAggregates ----

TQLAggregate *TQLAggregates::Add()
{
    // The new item starts as atSum with an empty field name, which the walks skip until a field is
    // set.
    m_items.push_back(std::unique_ptr<TQLAggregate>(new TQLAggregate(this)));
    TQLAggregate *added = m_items.back().get();
    Changed();
    return added;
}

TQLAggregate *TQLAggregates::Find(TAggregateType type, const QString &fieldName) const
{
    for (const auto &item : m_items)
        if (item->m_type == type && item->m_fieldName == fieldName)
            return item.get();
    return nullptr;
}

int TQLAggregates::IndexOf(const TQLAggregate *item) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

void TQLAggregates::Delete(int index)
{
    // index must lie in 0..Count()-1; erasing the unique_ptr frees the item, so a pointer kept to
    // it is no longer valid.
    m_items.erase(m_items.begin() + index);
    Changed();
}

void TQLAggregates::Remove(TQLAggregate *item)
{
    // An item that is not in this collection is ignored.
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
}

void TQLAggregates::Clear()
{
    // Clearing an empty collection fires no Changed.
    if (m_items.empty())
        return;
    m_items.clear();
    Changed();
}

void TQLAggregates::Assign(const TQLAggregates &source)
{
    // Neither the pushes nor the items' Assign notify, so the batch ends in a single Changed from
    // EndUpdate; each copy belongs to this collection, not to the source's.
    BeginUpdate();
    m_items.clear();
    for (const auto &item : source.m_items) {
        m_items.push_back(std::unique_ptr<TQLAggregate>(new TQLAggregate(this)));
        m_items.back()->Assign(*item);
    }
    EndUpdate();
}

void TQLAggregates::EndUpdate()
{
    // An EndUpdate with no open batch does nothing, and only the outermost of nested batches
    // notifies: after two BeginUpdate, the first EndUpdate goes from 2 to 1 silently and the
    // second, from 1 to 0, calls Changed.
    if (m_updating > 0 && --m_updating == 0)
        Changed();
}

void TQLAggregates::Changed()
{
    // Recalc itself also returns early while the producer is inactive, unhooked or on a closed
    // data set.
    if (m_updating == 0 && m_owner && !m_owner->OwnerLoading())
        m_owner->Recalc();
}

// ---- TQLAggregateListProducer ----

// Hears what the events do not tell: the data set going away, and the rows
// being shown anew (a filter handler re-applied, the table emptied, controls
// enabled again after changes made while they were disabled).
class TQLAggregateListProducer::Watcher : public DataSetView
{
public:
    // master tells whether this watches the master data set; only the detail's watcher passes
    // resets and removed rows on to the producer.
    Watcher(TQLAggregateListProducer &producer, DataSet &dataSet, bool master)
        : m_producer(producer), m_dataSet(&dataSet), m_master(master)
    {
        dataSet.attachView(this);
    }
    ~Watcher() override
    {
        if (m_dataSet)
            m_dataSet->detachView(this);
    }
    void reset() override
    {
        if (!m_master)
            m_producer.ViewsReset();
    }
    void rowRemoved(int) override
    {
        if (!m_master)
            m_producer.SettlePendingDelete();
    }
    void dataSetDestroyed() override
    {
        // Cleared first, so this watcher's destructor, whenever it runs, skips the detach from a
        // data set that no longer exists.
        DataSet *gone = m_dataSet;
        m_dataSet = nullptr;
        m_producer.Forget(gone);
    }

private:
    TQLAggregateListProducer &m_producer;
    DataSet *m_dataSet;
    bool m_master;
};

TQLAggregateListProducer::TQLAggregateListProducer(QObject *owner)
    : m_owner(owner), m_aggregates(this)
{
}

TQLAggregateListProducer::~TQLAggregateListProducer()
{
    // Listeners are removed while the data set pointers are still set; dropping the watchers
    // afterwards detaches their views.
    Unhook();
    m_watcher.reset();
    m_masterWatcher.reset();
}

void TQLAggregateListProducer::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // While the owner loads, only the flag changes; DataSetChanged hooks and recalculates once
    // loading is over. Switching off removes the listeners and zeroes every value.
    if (Idle())
        return;
    if (active) {
        Hook();
        Recalc();
    } else {
        Unhook();
        ResetAggregates();
    }
}

void TQLAggregateListProducer::SetExternalRecalc(bool external)
{
    if (external == m_externalRecalc)
        return;
    m_externalRecalc = external;
    Recalc();
}

void TQLAggregateListProducer::SetVirtualRecords(bool virtualRecords)
{
    // Only switching on recalculates; switching off leaves the bookmark list as it is.
    if (virtualRecords == m_virtualRecords)
        return;
    m_virtualRecords = virtualRecords;
    if (virtualRecords)
        Recalc();
}

void TQLAggregateListProducer::SetDataSet(DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // While loading, the new data set is stored and watched but not hooked.
    if (Idle()) {
        Unhook();
        m_dataSet = dataSet;
        m_watcher = dataSet ? std::make_unique<Watcher>(*this, *dataSet, false) : nullptr;
        return;
    }
    // An active producer leaves the old data set through SetActive(false), which removes its
    // listeners and zeroes the totals, and SetActive(true) then hooks the new one and
    // recalculates; for an inactive producer both calls change nothing.
    const bool wasActive = m_active;
    SetActive(false);
    m_watcher.reset();
    m_dataSet = dataSet;
    if (dataSet)
        m_watcher = std::make_unique<Watcher>(*this, *dataSet, false);
    if (wasActive)
        SetActive(true);
}

void TQLAggregateListProducer::DataSetChanged()
{
    // Hook is skipped when already hooked, so calling this twice is harmless. OwnerLoading must be
    // cleared first: Hook would still run, but Recalc would return at Idle and leave the totals at
    // zero.
    if (!m_dataSet || !m_active)
        return;
    Hook();
    Recalc();
}

void TQLAggregateListProducer::Hook()
{
    // The m_hooked check keeps every listener from being added a second time.
    if (!m_dataSet || m_hooked)
        return;
    // The master is read only here; a master link set later is seen only after Unhook and a new
    // Hook.
    m_master = m_dataSet->masterSource();
    DataSetEvents &e = m_dataSet->events();
    // Each id is kept with its event, so Unhook removes exactly these listeners.
    auto add = [this](Listeners<DataSet &> &event, std::function<void(DataSet &)> handler) {
        m_listeners.emplace_back(&event, event.add(std::move(handler)));
    };
    // The state change comes just before after-open, after-close, after-insert
    // and after-post, so the totals are right by the time any of their
    // listeners runs, whenever that listener was added.
    add(e.stateChanged, [this](DataSet &ds) { StateChanged(ds); });
    add(e.beforePost, [this](DataSet &ds) {
        m_posting = true;
        // The row count before the post lets AfterPost see whether the posted record left the
        // view.
        m_rowsBeforePost = ds.viewRowCount();
    });
    // Edit, insert, cancel and delete clear m_posting, so a later return to Browse is not mistaken
    // for a finished post.
    add(e.beforeEdit, [this](DataSet &) { m_posting = false; });
    add(e.beforeInsert, [this](DataSet &) { m_posting = false; });
    add(e.beforeCancel, [this](DataSet &) { m_posting = false; });
    add(e.afterEdit, [this](DataSet &) { AfterEdit(); });
    add(e.afterCancel, [this](DataSet &) { AfterCancel(); });
    add(e.beforeDelete, [this](DataSet &) {
        m_posting = false;
        BeforeDelete();
    });
    add(e.afterDelete, [this](DataSet &) { SettlePendingDelete(); });
    add(e.afterScroll, [this](DataSet &) { AfterScroll(); });
    // The master's before-scroll records the walk count; MasterAfterScroll recalculates only if no
    // walk came in between.
    if (m_master) {
        m_masterScroll =
            m_master->events().afterScroll.add([this](DataSet &) { MasterAfterScroll(); });
        m_masterBeforeScroll = m_master->events().beforeScroll.add(
            [this](DataSet &) { m_walksBeforeMasterScroll = m_walks; });
        m_masterWatcher = std::make_unique<Watcher>(*this, *m_master, true);
    }
    // The state at hooking is the baseline StateChanged compares against; a data set that is
    // already open gets no AfterOpen, so the walk must come from the caller's Recalc.
    m_lastState = m_dataSet->state();
    m_posting = false;
    m_hooked = true;
}

void TQLAggregateListProducer::Unhook()
{
    if (!m_hooked)
        return;
    for (auto &[event, id] : m_listeners)
        event->remove(id);
    m_listeners.clear();
    // A master listener id of 0 means none was added.
    if (m_master && m_masterScroll) {
        m_master->events().afterScroll.remove(m_masterScroll);
        m_master->events().beforeScroll.remove(m_masterBeforeScroll);
    }
    m_masterScroll = m_masterBeforeScroll = 0;
    m_masterWatcher.reset();
    m_master = nullptr;
    m_hooked = false;
    // The bookmark list and a pending delete belong to the hooked data set and are dropped with
    // it.
    m_bookmarks.clear();
    m_bookmarkCursor = -1;
    m_pendingDelete.reset();
}

void TQLAggregateListProducer::Forget(DataSet *gone)
{
    // Only the master pointer goes; the producer stays hooked to its detail, and m_masterWatcher
    // remains until the next Unhook, its pointer already cleared.
    if (gone == m_master) {
        // Its listeners went with it.
        m_masterScroll = m_masterBeforeScroll = 0;
        m_master = nullptr;
        return;
    }
    if (gone != m_dataSet)
        return;
    // The ids are dropped without calling remove, because their lists went with the data set.
    m_listeners.clear();
    if (m_master && m_masterScroll) {
        m_master->events().afterScroll.remove(m_masterScroll);
        m_master->events().beforeScroll.remove(m_masterBeforeScroll);
    }
    m_masterScroll = m_masterBeforeScroll = 0;
    m_masterWatcher.reset();
    m_master = nullptr;
    m_hooked = false;
    m_dataSet = nullptr;
    m_bookmarks.clear();
    m_pendingDelete.reset();
    // The totals are zeroed and OnChanged fires, so footers stop showing figures of a data set
    // that is gone.
    for (int i = 0; i < m_aggregates.Count(); ++i) {
        m_aggregates.Items(i)->Total = 0;
        m_aggregates.Items(i)->EditValue = 0;
    }
    Changed();
}

void TQLAggregateListProducer::Changed()
{
    // OnChanged is optional.
    if (OnChanged)
        OnChanged(*this);
}

void TQLAggregateListProducer::ResetAggregates()
{
    for (int i = 0; i < m_aggregates.Count(); ++i) {
        m_aggregates.Items(i)->Total = 0;
        m_aggregates.Items(i)->EditValue = 0;
    }
    Changed();
}

// What a record's field adds to a sum: its value rounded half to even onto
// four decimals, each record on its own, so a total never depends on the order
// in which records were added. Null adds nothing. `stored` reads the value the
// record had before its edit began.
qint64 TQLAggregateListProducer::SumPart(const Field &field, bool stored) const
{
    // A footer adds the figures as the cells show them, so that a column adds up by hand.
    if (stored) {
        // The old value is converted from its variant; an invalid one adds nothing, like null.
        const QVariant old = field.oldValue();
        return old.isValid() ? unitsOf(field.shownNumber(fieldvalue::toDecimal(old))) : 0;
    }
    if (field.isNull())
        return 0;
    // Uses the same shownNumber rounding as the stored branch, so the part an edit takes out and
    // the part its post puts back are rounded alike.
    return unitsOf(field.shownNumber(field.asDecimal()));
}

void TQLAggregateListProducer::Recalc()
{
    // Returns with the totals untouched while loading, inactive, unhooked or on a closed data set.
    if (Idle() || !m_active)
        return;
    if (!m_dataSet || !m_dataSet->active() || !m_hooked)
        return;
    // A delete still pending is dropped unsettled, since the walk counts whatever rows remain.
    m_pendingDelete.reset();
    // Counts every walk that gets this far, external ones included; MasterAfterScroll compares
    // against it.
    ++m_walks;
    ResetAggregates();
    m_bookmarkCursor = -1;
    if (OnRecalcAll)
        OnRecalcAll(*this);
    // The filter state of this walk; AfterScroll walks again when the data set's filter differs
    // from it.
    const auto remember = [this] {
        m_rememberedFiltered = m_dataSet->filtered();
        m_rememberedFilter = m_dataSet->filter();
    };
    // With ExternalRecalc the OnRecalcAll handler has filled the totals; the producer only
    // remembers the filter and notifies.
    if (m_externalRecalc) {
        remember();
        Changed();
        return;
    }
    // A walk is needed for the bookmark list or for any aggregate that reads rows; with only sums
    // that lack a field name on a sequenced data set, every Total stays 0 and no row is read.
    bool walk = !IsSequenced() && m_virtualRecords;
    for (int i = 0; i < m_aggregates.Count() && !walk; ++i) {
        const TQLAggregate *a = m_aggregates.Items(i);
        walk = a->AggregateType() == atCount || !a->FieldName().isEmpty();
    }
    try {
        if (walk) {
            // m_recalculating makes AfterScroll, MasterAfterScroll and ViewsReset return, so
            // scrolls and resets during the walk start no nested Recalc.
            FlagScope recalculating(m_recalculating);
            m_bookmarks.clear();
            if (!IsSequenced() && m_virtualRecords)
                WalkByCursor();
            else
                WalkRows();
        }
    } catch (...) {
        // On failure the filter is still remembered and listeners see the partial totals before
        // the exception goes on.
        remember();
        m_recalculating = false;
        Changed();
        throw;
    }
    remember();
    m_recalculating = false;
    Changed();
}

// Reads every shown record in place, without moving the cursor or firing
// events, so the record the operator was on stays current and the windows'
// scroll listeners do not run once per record. A record being inserted is not
// in the totals yet; one being edited is counted with its stored values, and
// its EditValue is set as at the start of the edit.
void TQLAggregateListProducer::WalkRows()
{
    DataSet &ds = *m_dataSet;
    struct Sum {
        TQLAggregate *aggregate;
        const Field *field;
    };
    std::vector<Sum> sums;
    std::vector<TQLAggregate *> counts;
    // Fields are looked up once per walk, not once per row.
    for (int i = 0; i < m_aggregates.Count(); ++i) {
        TQLAggregate *a = m_aggregates.Items(i);
        if (a->AggregateType() == atCount)
            counts.push_back(a);
        else if (!a->FieldName().isEmpty())
            sums.push_back({a, ds.fieldByName(a->FieldName())});
    }
    const int rows = ds.viewRowCount();
    const int current = ds.recNo();
    const DataSetState state = ds.state();
    for (int row = 0; row < rows; ++row) {
        // The record being inserted, at recNo, is skipped; AfterPost adds its part through
        // EditValue.
        if (state == DataSetState::Insert && row == current)
            continue;
        // For the record being edited, oldValue gives the figures before the edit, the same part
        // AfterPost will take out as EditValue.
        const bool stored = state == DataSetState::Edit && row == current;
        DataSet::RecordScope reading(ds, row);
        for (Sum &s : sums)
            s.aggregate->Total += SumPart(*s.field, stored);
        for (TQLAggregate *c : counts)
            c->Total += OneRecord;
    }
    // Counts keep EditValue 0 from the reset, because the edited record is already counted.
    if (state == DataSetState::Edit && current >= 0) {
        DataSet::RecordScope reading(ds, current);
        for (Sum &s : sums)
            s.aggregate->EditValue = SumPart(*s.field, true);
    } else if (state == DataSetState::Insert) {
        for (TQLAggregate *c : counts)
            c->EditValue = OneRecord;
    }
}

// The walk over a source without record numbers: the cursor visits every
// record to collect the bookmarks, and goes back where it was.
void TQLAggregateListProducer::WalkByCursor()
{
    DataSet &ds = *m_dataSet;
    const Bookmark back = ds.bookmark();
    // Controls are disabled so displays do not follow each step of the cursor.
    ds.disableControls();
    try {
        ds.first();
        while (!ds.eof()) {
            for (int i = 0; i < m_aggregates.Count(); ++i) {
                TQLAggregate *a = m_aggregates.Items(i);
                if (a->AggregateType() == atCount) {
                    a->Total += OneRecord;
                } else if (!a->FieldName().isEmpty()) {
                    a->Total += SumPart(*ds.fieldByName(a->FieldName()), false);
                }
            }
            // Bookmarks are appended in visiting order, which gives the list its data-set order.
            m_bookmarks.append(ds.bookmark());
            ds.next();
        }
        // The cursor returns only if the saved bookmark is still valid; otherwise it stays past
        // the last record.
        if (ds.bookmarkValid(back))
            ds.gotoBookmark(back);
    } catch (...) {
        // Controls are enabled again on every exit, so an exception does not leave them disabled.
        ds.enableControls();
        throw;
    }
    ds.enableControls();
}

// ---- incremental updates ----

void TQLAggregateListProducer::StateChanged(DataSet &dataSet)
{
    const DataSetState before = m_lastState;
    const DataSetState now = dataSet.state();
    // The baseline is updated even while inactive, so it is right when the producer becomes active
    // again.
    m_lastState = now;
    if (!m_active)
        return;
    SettlePendingDelete();
    // A close is tested first, then an open from Inactive, so Inactive to Insert counts as an open
    // and walks rather than as an insert.
    if (now == DataSetState::Inactive) {
        AfterClose();
    } else if (before == DataSetState::Inactive) {
        AfterOpen();
    } else if (now == DataSetState::Insert && before != DataSetState::Insert) {
        AfterInsert();
    } else if (now == DataSetState::Browse && m_posting) {
        m_posting = false;
        AfterPost();
    }
}

void TQLAggregateListProducer::AfterOpen()
{
    Recalc();
}

void TQLAggregateListProducer::AfterClose()
{
    m_posting = false;
    ResetAggregates();
    Changed();
    m_recalculating = false;
}

void TQLAggregateListProducer::AfterInsert()
{
    // The new record is not yet in Total; at post, counts add the One held here and sums add the
    // field values then read.
    for (int i = 0; i < m_aggregates.Count(); ++i) {
        TQLAggregate *a = m_aggregates.Items(i);
        if (a->AggregateType() == atCount)
            a->EditValue = OneRecord;
        else if (!a->FieldName().isEmpty())
            a->EditValue = 0;
    }
    // Without a valid bookmark yet, the record is put into the list at post instead.
    if (m_virtualRecords && !IsSequenced()) {
        const Bookmark b = m_dataSet->bookmark();
        if (b.isValid())
            m_bookmarks.append(b);
        else
            m_insertPending = true;
    }
}

void TQLAggregateListProducer::AfterEdit()
{
    if (!m_active)
        return;
    SettlePendingDelete();
    // At the start of an edit the fields still hold their stored values, so this part equals what
    // Total holds; counts get 0 because the record is already counted.
    for (int i = 0; i < m_aggregates.Count(); ++i) {
        TQLAggregate *a = m_aggregates.Items(i);
        if (a->AggregateType() == atCount)
            a->EditValue = 0;
        else if (!a->FieldName().isEmpty())
            a->EditValue = SumPart(*m_dataSet->fieldByName(a->FieldName()), false);
    }
}

void TQLAggregateListProducer::AfterPost()
{
    DataSet &ds = *m_dataSet;
    // A posted record that the filter or the master link no longer shows has
    // left the rows the totals are about.
    const bool left = ds.viewRowCount() < m_rowsBeforePost;
    for (int i = 0; i < m_aggregates.Count(); ++i) {
        TQLAggregate *a = m_aggregates.Items(i);
        // An insert adds One through EditValue and an edit adds 0; a record that left takes One
        // off, so an insert the filter hides leaves the count unchanged.
        if (a->AggregateType() == atCount) {
            a->Total += a->EditValue;
            if (left)
                a->Total -= OneRecord;
        } else if (!a->FieldName().isEmpty()) {
            const Field &f = *ds.fieldByName(a->FieldName());
            // The part Total held goes out; the posted value comes in unless the record left or is
            // null.
            a->Total -= a->EditValue;
            if (!left && !f.isNull())
                a->Total += SumPart(f, false);
        }
        a->EditValue = 0;
    }
    if (m_insertPending && m_virtualRecords && !IsSequenced()) {
        const Bookmark b = ds.bookmark();
        // Starting at the cursor, the position moves back while the previous bookmark is greater
        // and forward while the next is smaller. With b1, b3, b5, cursor 2 and new b4: b3 is not
        // greater and b5 is not smaller, so b4 goes in at 2.
        int at = std::clamp(m_bookmarkCursor, 0, int(m_bookmarks.size()));
        while (at > 0 && ds.compareBookmarks(m_bookmarks[at - 1], b) > 0)
            --at;
        while (at < m_bookmarks.size() && ds.compareBookmarks(m_bookmarks[at], b) < 0)
            ++at;
        m_bookmarks.insert(at, b);
        m_bookmarkCursor = at;
    }
    m_insertPending = false;
    Changed();
}

void TQLAggregateListProducer::AfterCancel()
{
    if (!m_active)
        return;
    // A cancelled insert or edit never changed Total, so only the pending insert is dropped.
    SettlePendingDelete();
    m_insertPending = false;
}

void TQLAggregateListProducer::BeforeDelete()
{
    if (!m_active)
        return;
    SettlePendingDelete();
    DataSet &ds = *m_dataSet;
    // While the record is being edited its stored value is what the total holds.
    const bool editing = ds.state() == DataSetState::Edit;
    // The parts are stored by aggregate index.
    auto pending = std::make_unique<PendingDelete>();
    pending->record = ds.bookmark();
    pending->parts.assign(std::size_t(m_aggregates.Count()), 0);
    for (int i = 0; i < m_aggregates.Count(); ++i) {
        TQLAggregate *a = m_aggregates.Items(i);
        if (a->AggregateType() == atCount)
            pending->parts[std::size_t(i)] = OneRecord;
        else if (!a->FieldName().isEmpty())
            pending->parts[std::size_t(i)] =
                editing ? a->EditValue : SumPart(*ds.fieldByName(a->FieldName()), false);
    }
    m_pendingDelete = std::move(pending);
}

// The parts of a record about to be deleted are taken out once the record is gone:
// a listener added after the producer may still refuse the delete, and the totals
// then never showed it missing.
void TQLAggregateListProducer::SettlePendingDelete()
{
    if (!m_pendingDelete)
        return;
    // Moved out first, so a re-entrant call finds nothing to settle.
    const std::unique_ptr<PendingDelete> pending = std::move(m_pendingDelete);
    // A bookmark that still names a stored record means the delete was refused, and the parts are
    // dropped unapplied.
    if (!m_dataSet || m_dataSet->bookmarkStored(pending->record))
        return;
    // Stops at the shorter of the aggregates and the stored parts.
    for (int i = 0; i < m_aggregates.Count() && i < int(pending->parts.size()); ++i)
        m_aggregates.Items(i)->Total -= pending->parts[std::size_t(i)];
    m_bookmarks.removeOne(pending->record);
    Changed();
}

void TQLAggregateListProducer::AfterScroll()
{
    // Scrolls caused by a walk are ignored.
    if (!m_active || m_recalculating)
        return;
    SettlePendingDelete();
    const DataSet &ds = *m_dataSet;
    // Switching the filter on or off, or changing its text while filtered, shows other rows; a
    // text change while unfiltered does not.
    if (ds.filtered() != m_rememberedFiltered ||
        (ds.filtered() && ds.filter() != m_rememberedFilter))
        Recalc();
}

void TQLAggregateListProducer::MasterAfterScroll()
{
    // The detail usually showed its new rows already, which recalculated.
    if (!m_active || m_recalculating || m_walks != m_walksBeforeMasterScroll)
        return;
    Recalc();
}

void TQLAggregateListProducer::ViewsReset()
{
    // The open's own reset comes before its state change, which recalculates.
    if (!m_active || !m_hooked || m_recalculating || !m_dataSet || !m_dataSet->active() ||
        m_lastState == DataSetState::Inactive)
        return;
    Recalc();
}

int TQLAggregateListProducer::IndexOfBookmark(const Bookmark &bookmark)
{
    if (m_bookmarks.isEmpty() || !m_dataSet)
        return -1;
    const int count = int(m_bookmarks.size());
    // A cursor out of range starts the search at 0.
    int at = m_bookmarkCursor < 0 || m_bookmarkCursor >= count ? 0 : m_bookmarkCursor;
    const int first = m_dataSet->compareBookmarks(m_bookmarks[at], bookmark);
    // The search walks one way, toward the bookmark, by the sign of the first comparison. With
    // b1..b5, cursor 3 and asked b2: b4 is greater, so it steps to 2 (b3), then 1 (b2), found, and
    // the cursor ends at 1.
    const int step = first > 0 ? -1 : 1;
    int found = -1;
    if (first == 0) {
        found = at;
    } else {
        for (at += step; at >= 0 && at < count; at += step) {
            // The cursor follows each step, so nearby lookups stay short; a miss leaves it at the
            // last bookmark checked.
            m_bookmarkCursor = at;
            if (m_dataSet->compareBookmarks(m_bookmarks[at], bookmark) == 0) {
                found = at;
                break;
            }
        }
    }
    if (found >= 0)
        m_bookmarkCursor = found;
    return found;
}

void TQLAggregateListProducer::Assign(const TQLAggregateListProducer &source)
{
    // Active comes first: with the source active, SetDataSet hooks the new data set and walks with
    // the aggregates just copied. ExternalRecalc is set directly, without a recalculation.
    SetActive(source.m_active);
    m_externalRecalc = source.m_externalRecalc;
    m_aggregates.Assign(source.m_aggregates);
    SetDataSet(source.m_dataSet);
    OnChanged = source.OnChanged;
    OnRecalcAll = source.OnRecalcAll;
}

TQLDBGridAggregateList::TQLDBGridAggregateList(QObject *owner) : TQLAggregateListProducer(owner)
{
    // Unlike the base's default of active; nothing is hooked yet, so this only clears the flag and
    // zeroes an empty list.
    SetActive(false);
}
