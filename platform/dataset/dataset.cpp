/*
 * Keeps a table of rows for fields of three kinds: data, lookup and calculated. Data fields live
 * in a column store, while a visible list says which store positions filter and master link let
 * through. Opening loads rows through openData. Edit copies the current row's data values into
 * m_buffer, and post writes them through writeRecord and then into the store; cancel drops the
 * buffer or removes the pending inserted row. Views hear each change through m_views, mostly in
 * about-to/done pairs, and events fire around each step. Lookup and calculated values are cached
 * per active position and worked out again whenever the global change stamp moves.
 */
#include "dataset.h"

#include "dataseterror.h"
#include "datasetsupport.h"
#include "fieldvalue.h"
#include "filterexpression.h"
#include "keyindex.h"
#include "masterlink.h"
#include "resultset.h"

#include <algorithm>

using namespace datasetsupport;

namespace
{

// Moves on with every change of any data set. Lookup and calculated values read
// before it moved are worked out again, so they follow their sources wherever
// those live.
quint64 g_changeStamp = 1;

// Maps a result column's type to the field type it is stored in; anything outside the switch falls
// back to Text. No case here gives Money.
FieldType fieldTypeOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
        return FieldType::Integer;
    case ColumnType::Decimal:
        return FieldType::Decimal;
    case ColumnType::Float:
        return FieldType::Float;
    case ColumnType::Text:
        return FieldType::Text;
    case ColumnType::Date:
        return FieldType::Date;
    case ColumnType::DateTime:
        return FieldType::DateTime;
    case ColumnType::Boolean:
        return FieldType::Boolean;
    case ColumnType::Blob:
        return FieldType::Blob;
    }
    return FieldType::Text;
}

// Whether a value already has the form a field of `type` holds.
bool hasFieldForm(const QVariant &v, FieldType type)
{
    // Compares the exact metatype, so an int, or a QString holding digits, does not count as an
    // Integer value, and loadResultSet sends such values through Field::converted.
    switch (type) {
    case FieldType::Integer:
        return v.metaType().id() == QMetaType::LongLong;
    case FieldType::Decimal:
        return v.metaType() == QMetaType::fromType<Decimal>();
    case FieldType::Money:
        return v.metaType() == QMetaType::fromType<Money>();
    case FieldType::Float:
        return v.metaType().id() == QMetaType::Double;
    case FieldType::Text:
        return v.metaType().id() == QMetaType::QString;
    case FieldType::Date:
        return v.metaType().id() == QMetaType::QDate;
    case FieldType::DateTime:
        return v.metaType().id() == QMetaType::QDateTime;
    case FieldType::Boolean:
        return v.metaType().id() == QMetaType::Bool;
    case FieldType::Blob:
        return v.metaType().id() == QMetaType::QByteArray;
    }
    return false;
}

} // namespace

// Follows a list data set that lookup fields read, so that views of this data
// set repaint when the list changes.
class DataSet::LookupWatcher : public DataSetView
{
public:
    // Attaches as a view of the list. The destructor detaches only while m_list is still set.
    LookupWatcher(DataSet &owner, DataSet &list) : m_owner(owner), m_list(&list)
    {
        list.attachView(this);
    }
    ~LookupWatcher() override
    {
        if (m_list)
            m_list->detachView(this);
    }
    DataSet *list() const { return m_list; }

    void reset() override { changed(); }
    void rowInserted(int) override { changed(); }
    void rowRemoved(int) override { changed(); }
    void rowChanged(int) override { changed(); }
    void valuesChanged() override { changed(); }
    // Clears m_list before telling the owner, so the destructor does not detach from a list that
    // is gone. forgetList then nulls the list in every lookup field that used it.
    void dataSetDestroyed() override
    {
        DataSet *gone = m_list;
        m_list = nullptr;
        m_owner.forgetList(gone);
    }

private:
    void changed()
    {
        // Lists that look each other up must not pass the news round for ever.
        if (m_forwarding)
            return;
        // Every change of the list, whatever its kind, reaches the owner's views as valuesChanged,
        // since any looked-up value may now differ.
        m_forwarding = true;
        m_owner.m_views.notify([](DataSetView &v) { v.valuesChanged(); });
        m_forwarding = false;
    }

    DataSet &m_owner;
    DataSet *m_list;
    bool m_forwarding = false;
};

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    // Views hear of the destruction first; then the watchers detach from their lists and the
    // master link is dropped.
    m_views.notifyDestroyed();
    m_lookupWatchers.clear();
    m_masterLink.reset();
}

// ---- fields ----

Field *DataSet::addDataField(const QString &name, FieldType type, int scaleOrSize)
{
    return addField(
        std::unique_ptr<Field>(new Field(this, name, type, FieldKind::Data, scaleOrSize)));
}

Field *DataSet::addLookupField(const QString &name, FieldType type, const QString &keyFields,
                               DataSet *list, const QString &listKeyFields,
                               const QString &resultField)
{
    // A looked-up decimal keeps the places the list gives it.
    const int scale = type == FieldType::Decimal ? int(Decimal::MaxScale) : 0;
    auto field = std::unique_ptr<Field>(new Field(this, name, type, FieldKind::Lookup, scale));
    field->m_lookup = {splitNames(keyFields), list, splitNames(listKeyFields), resultField};
    // Keys are matched by position, so both lists must be non-empty and equally long; "A;B"
    // against "X" throws, and the field is never added.
    if (field->m_lookup.keyFields.size() != field->m_lookup.listKeyFields.size() ||
        field->m_lookup.keyFields.isEmpty())
        throw DataSetError(QStringLiteral("查找字段'%1'的键字段不匹配").arg(name));
    return addField(std::move(field));
}

Field *DataSet::addCalculatedField(const QString &name, FieldType type, int scaleOrSize)
{
    return addField(
        std::unique_ptr<Field>(new Field(this, name, type, FieldKind::Calculated, scaleOrSize)));
}

Field *DataSet::addField(std::unique_ptr<Field> field)
{
    // Fields change only while inactive, since each open data field has a store column. Names
    // clash regardless of case, because findField lowers them.
    requireInactive();
    if (findField(field->name()))
        throw DataSetError(QStringLiteral("字段'%1'重复").arg(field->name()));
    Field *added = field.get();
    m_fields.push_back(std::move(field));
    reindexFields();
    return added;
}

// Gives each field its index in m_fields and a slot. Data fields count up through the store's
// columns, lookup and calculated fields through m_calculated; with D1, L, D2, C the slots are 0,
// 0, 1, 1. m_hasCalculated is set by calculated fields only, so lookups alone never fire
// calcFields. The position of -1 forces the next read to recompute.
void DataSet::reindexFields()
{
    m_fieldsByName.clear();
    m_calculatedSlots = 0;
    m_hasCalculated = false;
    int dataSlot = 0;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        Field *f = m_fields[i].get();
        f->m_index = int(i);
        m_fieldsByName.insert(f->name().toLower(), f);
        if (f->kind() == FieldKind::Data) {
            f->m_slot = dataSlot++;
        } else {
            f->m_slot = m_calculatedSlots++;
            m_hasCalculated = m_hasCalculated || f->isCalculated();
        }
    }
    m_calculatedPosition = -1;
}

Field *DataSet::findField(const QString &name) const
{
    // " Name " finds "name"; an unknown name gives null here, where fieldByName throws.
    return m_fieldsByName.value(name.trimmed().toLower());
}

Field *DataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw DataSetError(QStringLiteral("字段'%1'未找到").arg(name));
    return f;
}

QList<Field *> DataSet::resolveFields(const QString &names) const
{
    QList<Field *> out;
    for (const QString &name : splitNames(names))
        out.append(fieldByName(name));
    return out;
}

void DataSet::forgetList(DataSet *list)
{
    for (auto &f : m_fields)
        if (f->m_lookup.list == list)
            f->m_lookup.list = nullptr;
}

void DataSet::watchLookupLists(bool watch)
{
    // Makes one watcher per distinct list, so a list read by several lookup fields is watched
    // once; a field looking up in this same data set needs none.
    m_lookupWatchers.clear();
    if (!watch)
        return;
    for (auto &f : m_fields) {
        DataSet *list = f->m_lookup.list;
        if (!f->isLookup() || !list || list == this)
            continue;
        bool known = false;
        for (auto &w : m_lookupWatchers)
            known = known || w->list() == list;
        if (!known)
            m_lookupWatchers.push_back(std::make_unique<LookupWatcher>(*this, *list));
    }
}

// ---- life cycle ----

void DataSet::requireActive() const
{
    if (!active())
        throw DataSetError(QStringLiteral("数据集未打开"));
}

void DataSet::requireInactive() const
{
    if (active())
        throw DataSetError(QStringLiteral("数据集打开时不能改变字段"));
}

void DataSet::touch()
{
    // m_version counts this data set's own changes. The global stamp makes every data set's
    // calculated cache stale, including those whose lookups read this one.
    ++m_version;
    ++g_changeStamp;
}

void DataSet::open()
{
    if (active())
        return;
    m_events.beforeOpen.fire(*this);
    // If loading, compiling the filter or building the visible rows throws, the data set is left
    // inactive and empty and the error goes on; no after-open event fires.
    try {
        openData();
        m_state = DataSetState::Browse;
        m_buffer.clear();
        m_modified = false;
        m_pendingPosition = -1;
        touch();
        m_filterExpression = FilterExpression::compile(m_filterText, *this, m_filterOptions);
        rebuildVisible();
    } catch (...) {
        m_state = DataSetState::Inactive;
        m_store.clear();
        m_visible.showAll(0);
        throw;
    }
    // Lists are watched only after a successful open. The cursor starts on row 0, or on -1 with
    // eof set when nothing is visible.
    watchLookupLists(true);
    m_current = m_visible.count() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_current < 0;
    syncActive();
    resetViews();
    m_views.notify([](DataSetView &v) { v.stateChanged(); });
    m_events.stateChanged.fire(*this);
    m_events.afterOpen.fire(*this);
    if (!isEmpty())
        m_events.afterScroll.fire(*this);
}

void DataSet::close()
{
    if (!active())
        return;
    m_events.beforeClose.fire(*this);
    m_state = DataSetState::Inactive;
    m_store.clear();
    m_visible.showAll(0);
    m_current = -1;
    m_activePosition = -1;
    m_bof = m_eof = true;
    m_buffer.clear();
    m_modified = false;
    m_pendingPosition = -1;
    // Key indexes are built from the rows, so they go with the store.
    m_keyIndexes.clear();
    watchLookupLists(false);
    touch();
    resetViews();
    m_views.notify([](DataSetView &v) { v.stateChanged(); });
    m_events.stateChanged.fire(*this);
    m_events.afterClose.fire(*this);
}

void DataSet::createStore()
{
    // Columns are made in m_fields order, the same order reindexFields counts data slots in, so
    // store column c holds data slot c.
    std::vector<std::unique_ptr<Column>> columns;
    for (auto &f : m_fields)
        if (f->kind() == FieldKind::Data)
            columns.push_back(Column::create(f->type(), f->scale()));
    m_store.reset(std::move(columns));
}

void DataSet::loadResultSet(const ResultSet &result)
{
    std::vector<Field *> order;
    std::vector<std::unique_ptr<Field>> kept;
    for (const ColumnInfo &column : result.columns) {
        const FieldType type = fieldTypeOf(column.type);
        Field *f = findField(column.name);
        if (f && std::find(order.begin(), order.end(), f) != order.end())
            f = nullptr; // a second column of that name gets a field of its own
        if (f && f->kind() != FieldKind::Data)
            throw DataSetError(QStringLiteral("字段'%1'与结果的列同名").arg(column.name));
        if (!f) {
            QString name = column.name;
            // Two result columns named "id" give the fields "id" and "id_1".
            for (int n = 1; findField(name); ++n)
                name = QStringLiteral("%1_%2").arg(column.name).arg(n);
            auto made = std::unique_ptr<Field>(
                new Field(this, name, type, FieldKind::Data,
                          type == FieldType::Text ? column.size : column.scale));
            // A field made here is not defined by the program: its type follows the result on each
            // load, and a later result may leave it out without error.
            made->m_defined = false;
            f = made.get();
            m_fields.push_back(std::move(made));
            m_fieldsByName.insert(name.toLower(), f);
        } else if (!f->m_defined) {
            // An undefined field left from an earlier load takes this column's type and size
            // again; decimal places are clamped to 0..Decimal::MaxScale.
            f->m_type = type;
            f->m_scale = type == FieldType::Decimal
                             ? qBound(0, column.scale, int(Decimal::MaxScale))
                             : (type == FieldType::Money ? 4 : 0);
            f->m_size = type == FieldType::Text ? column.size : 0;
        }
        order.push_back(f);
    }
    // A defined data field that no column matches is an error. An undefined one is dropped below,
    // since it is never moved into kept.
    for (auto &f : m_fields) {
        if (f->kind() != FieldKind::Data ||
            std::find(order.begin(), order.end(), f.get()) != order.end())
            continue;
        if (f->m_defined)
            throw DataSetError(QStringLiteral("字段'%1'未找到").arg(f->name()));
    }
    // Data fields in column order, then the lookup and calculated fields.
    for (Field *f : order)
        for (auto &owned : m_fields)
            if (owned.get() == f)
                kept.push_back(std::move(owned));
    for (auto &owned : m_fields)
        if (owned && owned->kind() != FieldKind::Data)
            kept.push_back(std::move(owned));
    m_fields = std::move(kept);

    // Fields are reindexed before the store is made, so data slots follow column order and result
    // column c is store column c.
    const int rows = int(result.rows.size());
    reindexFields();
    createStore();
    m_store.appendRows(rows);
    std::vector<Column *> columns;
    for (std::size_t c = 0; c < order.size(); ++c)
        columns.push_back(&m_store.column(int(c)));
    // Row by row: each row of the result is one block of memory, read once.
    for (int r = 0; r < rows; ++r) {
        const QVariantList &row = result.rows[r];
        // A short row leaves its missing cells as the new rows were made; cells past the known
        // columns are ignored.
        const std::size_t width = std::min(order.size(), std::size_t(row.size()));
        for (std::size_t c = 0; c < width; ++c) {
            const QVariant &v = row[qsizetype(c)];
            if (!v.isValid())
                continue;
            Field *f = order[c];
            if (!hasFieldForm(v, f->type())) {
                columns[c]->setValue(r, f->converted(v));
                continue;
            }
            // A query may give more places than its column declares (an expression).
            if (!f->m_defined && f->type() == FieldType::Decimal) {
                // Only undefined decimal fields widen. A column declared with 2 places whose value
                // has 4 moves field and column to 4, and the rows already read keep their values.
                const int scale = static_cast<const Decimal *>(v.constData())->scale();
                if (scale > f->m_scale) {
                    f->m_scale = scale;
                    columns[c]->widenScale(scale);
                }
            }
            columns[c]->setValue(r, v);
        }
    }
    m_store.squeeze();
}

void DataSet::emptyRows()
{
    // Cancels any edit, then swaps every column for an empty one; the fields stay and the data set
    // stays open.
    requireActive();
    if (m_state != DataSetState::Browse)
        cancel();
    createStore();
    m_visible.showAll(0);
    m_keyIndexes.clear();
    m_current = -1;
    m_bof = m_eof = true;
    syncActive();
    touch();
    resetViews();
}

void DataSet::resetViews()
{
    m_views.notify([](DataSetView &v) { v.aboutToReset(); });
    m_views.notify([](DataSetView &v) { v.reset(); });
}

void DataSet::enableControls()
{
    // When enable() returns true, views are rebuilt from scratch and told the current row rather
    // than being given single changes.
    if (m_views.enable()) {
        resetViews();
        const int current = m_current;
        m_views.notify([current](DataSetView &v) { v.currentChanged(current); });
    }
}

std::size_t DataSet::memoryUsage() const
{
    // The visible list costs one int per row only while it does not show every row.
    return sizeof(*this) + m_store.bytes() +
           std::size_t(m_visible.showsAll() ? 0 : m_visible.count()) * sizeof(int);
}

// ---- walking ----

int DataSet::recordCount() const
{
    // A pending inserted row is already in the store and the visible list but is not counted: 5
    // visible rows, one of them being inserted, give 4.
    return m_visible.count() - (m_pendingPosition >= 0 ? 1 : 0);
}

void DataSet::syncActive()
{
    // m_activePosition is the store position that value reads use.
    m_activePosition = currentPosition();
}

void DataSet::moveTo(int index)
{
    m_current = index;
    syncActive();
    m_views.notify([index](DataSetView &v) { v.currentChanged(index); });
}

void DataSet::first()
{
    requireActive();
    checkBrowseMode();
    m_events.beforeScroll.fire(*this);
    moveTo(m_visible.count() > 0 ? 0 : -1);
    m_bof = true;
    m_eof = m_current < 0;
    m_events.afterScroll.fire(*this);
}

void DataSet::last()
{
    requireActive();
    checkBrowseMode();
    m_events.beforeScroll.fire(*this);
    moveTo(m_visible.count() - 1);
    m_eof = true;
    m_bof = m_current < 0;
    m_events.afterScroll.fire(*this);
}

// Clamps to the ends and sets bof or eof there; returns the distance actually moved. At row 8 of
// 10, moveBy(5) lands on 9, sets eof and returns 1. An edit is left before the check, so it is
// posted or cancelled even when no move follows.
int DataSet::moveBy(int distance)
{
    requireActive();
    checkBrowseMode();
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    m_events.beforeScroll.fire(*this);
    const int count = m_visible.count();
    int target = m_current + distance;
    m_bof = m_eof = false;
    if (target >= count) {
        target = count - 1;
        m_eof = true;
    }
    if (target < 0) {
        target = count > 0 ? 0 : -1;
        m_bof = true;
    }
    const int moved = target - m_current;
    moveTo(target);
    m_events.afterScroll.fire(*this);
    return moved;
}

void DataSet::setRecNo(int index)
{
    requireActive();
    if (index < 0 || index >= m_visible.count() || index == m_current)
        return;
    // The target's row id is taken before checkBrowseMode, because posting may hide rows and shift
    // indexes; the index is found again from that id.
    const quint32 target = m_store.idAt(m_visible.positionAt(index));
    checkBrowseMode();
    const int at = m_visible.indexOf(m_store.positionOf(target));
    if (at < 0 || at == m_current)
        return;
    // bof and eof are cleared so that moveBy does not refuse to leave an end.
    m_bof = m_eof = false;
    moveBy(at - m_current);
}

// ---- editing ----

void DataSet::changeState(DataSetState state)
{
    m_state = state;
    touch();
    m_views.notify([](DataSetView &v) { v.stateChanged(); });
    m_events.stateChanged.fire(*this);
}

void DataSet::checkBrowseMode()
{
    requireActive();
    // A written record is posted and an untouched one cancelled; a failing post throws, so the
    // move that asked for it does not happen.
    if (editing()) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void DataSet::edit()
{
    requireActive();
    if (editing())
        return;
    // An empty data set starts an append instead of an edit.
    if (isEmpty()) {
        append();
        return;
    }
    if (m_readOnly)
        throw DataSetError(QStringLiteral("数据集是只读的"));
    m_events.beforeEdit.fire(*this);
    const int position = currentPosition();
    // The buffer copies every store column at the current position, and reads in Edit state see it
    // instead of the store.
    m_buffer.resize(std::size_t(m_store.columnCount()));
    for (int c = 0; c < m_store.columnCount(); ++c)
        m_buffer[std::size_t(c)] = m_store.column(c).value(position);
    m_modified = false;
    changeState(DataSetState::Edit);
    m_events.afterEdit.fire(*this);
}

void DataSet::append()
{
    beginInsert(true);
}

void DataSet::insert()
{
    beginInsert(false);
}

void DataSet::beginInsert(bool atEnd)
{
    requireActive();
    checkBrowseMode();
    if (m_readOnly)
        throw DataSetError(QStringLiteral("数据集是只读的"));
    m_events.beforeInsert.fire(*this);
    m_events.beforeScroll.fire(*this);
    m_beforeInsert = bookmark();
    // With no current row the new row goes to the end. Otherwise it goes in at the current row's
    // store position and takes its index.
    const bool atTheEnd = atEnd || m_current < 0;
    const int position = atTheEnd ? m_store.rowCount() : m_visible.positionAt(m_current);
    const int index = atTheEnd ? m_visible.count() : m_current;
    m_views.notify([index](DataSetView &v) { v.rowAboutToBeInserted(index); });
    m_store.insertRow(position);
    m_visible.rowInserted(position);
    // The pending position keeps the row out of recordCount and makes storedValue read nothing for
    // it.
    m_pendingPosition = position;
    m_buffer.assign(std::size_t(m_store.columnCount()), QVariant());
    m_current = index;
    syncActive();
    m_bof = m_eof = false;
    m_state = DataSetState::Insert;
    touch();
    m_views.notify([index](DataSetView &v) { v.rowInserted(index); });
    try {
        // Under a master link that filters rows, the detail key fields start with the master's
        // values, matched by order, so the new row stays visible.
        if (m_masterLink && m_masterLink->filtersRows()) {
            const QVariantList values = m_masterLink->values();
            const QList<Field *> fields = resolveFields(m_masterLink->detailFields().join(u';'));
            for (int i = 0; i < fields.size() && i < values.size(); ++i)
                m_buffer[std::size_t(fields[i]->m_slot)] = fields[i]->converted(values[i]);
        }
        m_events.newRecord.fire(*this);
    } catch (...) {
        undoInsert();
        m_views.notify([](DataSetView &v) { v.stateChanged(); });
        throw;
    }
    // Cleared after the defaults are set, so a record holding only defaults is cancelled, not
    // posted, when it is left.
    m_modified = false;
    m_views.notify([](DataSetView &v) { v.stateChanged(); });
    m_views.notify([index](DataSetView &v) { v.currentChanged(index); });
    m_events.stateChanged.fire(*this);
    m_events.afterInsert.fire(*this);
    m_events.afterScroll.fire(*this);
}

// Goes back to the record that was current before the insert, found by its id. If it is gone or
// there was none, the cursor takes the same index clamped to the last row.
void DataSet::undoInsert()
{
    const int index = m_current;
    const int position = m_pendingPosition;
    m_views.notify([index](DataSetView &v) { v.rowAboutToBeRemoved(index); });
    m_store.removeRow(position);
    m_visible.rowRemoved(position);
    m_pendingPosition = -1;
    m_buffer.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    touch();
    const int count = m_visible.count();
    int back = -1;
    if (m_beforeInsert.isValid())
        back = m_visible.indexOf(m_store.positionOf(m_beforeInsert.id));
    if (back < 0)
        back = qMin(index, count - 1);
    m_current = back;
    syncActive();
    m_bof = m_eof = count == 0;
    m_views.notify([index](DataSetView &v) { v.rowRemoved(index); });
    m_views.notify([back](DataSetView &v) { v.currentChanged(back); });
}

void DataSet::checkRequired() const
{
    // Only data fields are checked, in the buffer; an invalid QVariant in a required field fails
    // with the field's display label.
    for (const auto &f : m_fields) {
        if (f->kind() == FieldKind::Data && f->required() &&
            !m_buffer[std::size_t(f->m_slot)].isValid())
            throw DataSetError(QStringLiteral("字段'%1'必须有值").arg(f->displayLabel()));
    }
}

void DataSet::post()
{
    requireActive();
    if (!editing())
        return;
    m_events.beforePost.fire(*this);
    checkRequired();
    // writeRecord runs before the store changes, so if it throws the buffer and the Edit or Insert
    // state stay as they were.
    writeRecord(m_state == DataSetState::Insert);
    const int position = currentPosition();
    for (int c = 0; c < m_store.columnCount(); ++c)
        m_store.column(c).setValue(position, m_buffer[std::size_t(c)]);
    m_pendingPosition = -1;
    m_buffer.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    touch();
    const int index = m_current;
    const bool filtering = m_filtered && (m_filterExpression || m_filterHandler);
    // Master link and filter are checked on the stored values. A row that fails is hidden from the
    // visible list but stays in the store.
    if (!passesMaster(position) || (filtering && !passesFilter(position))) {
        // The posted record no longer belongs to what the data set shows.
        m_views.notify([index](DataSetView &v) { v.rowAboutToBeRemoved(index); });
        m_visible.hide(position);
        const int count = m_visible.count();
        m_current = qMin(index, count - 1);
        syncActive();
        m_bof = m_eof = count == 0;
        const int current = m_current;
        m_views.notify([index](DataSetView &v) { v.rowRemoved(index); });
        m_views.notify([current](DataSetView &v) { v.currentChanged(current); });
    } else {
        m_views.notify([index](DataSetView &v) { v.rowChanged(index); });
    }
    m_views.notify([](DataSetView &v) { v.stateChanged(); });
    m_events.stateChanged.fire(*this);
    m_events.afterPost.fire(*this);
}

void DataSet::cancel()
{
    requireActive();
    if (!editing())
        return;
    m_events.beforeCancel.fire(*this);
    const bool inserting = m_state == DataSetState::Insert;
    // An insert is undone by removing its row, which moves the cursor, hence the scroll events. An
    // edit only drops the buffer, and the row repaints from the store.
    if (inserting) {
        m_events.beforeScroll.fire(*this);
        undoInsert();
    } else {
        m_buffer.clear();
        m_modified = false;
        m_state = DataSetState::Browse;
        touch();
        const int index = m_current;
        m_views.notify([index](DataSetView &v) { v.rowChanged(index); });
    }
    m_views.notify([](DataSetView &v) { v.stateChanged(); });
    m_events.stateChanged.fire(*this);
    m_events.afterCancel.fire(*this);
    if (inserting)
        m_events.afterScroll.fire(*this);
}

void DataSet::deleteRecord()
{
    requireActive();
    // A row still being inserted is cancelled rather than deleted.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw DataSetError(QStringLiteral("数据集为空，不能删除"));
    if (m_readOnly)
        throw DataSetError(QStringLiteral("数据集是只读的"));
    m_events.beforeDelete.fire(*this);
    // writeDeletion runs before anything changes, so if it throws the row and any edit stay in
    // place.
    writeDeletion();
    m_events.beforeScroll.fire(*this);
    const bool wasEditing = m_state == DataSetState::Edit;
    m_buffer.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    const int index = m_current;
    const int position = currentPosition();
    m_views.notify([index](DataSetView &v) { v.rowAboutToBeRemoved(index); });
    m_store.removeRow(position);
    m_visible.rowRemoved(position);
    touch();
    const int count = m_visible.count();
    // The cursor keeps its index, or takes the new last row: deleting row 4 of 5 gives count 4, so
    // row 3 becomes current.
    m_current = index < count ? index : count - 1;
    syncActive();
    m_bof = m_eof = count == 0;
    const int current = m_current;
    m_views.notify([index](DataSetView &v) { v.rowRemoved(index); });
    m_views.notify([current](DataSetView &v) { v.currentChanged(current); });
    if (wasEditing) {
        m_views.notify([](DataSetView &v) { v.stateChanged(); });
        m_events.stateChanged.fire(*this);
    }
    m_events.afterDelete.fire(*this);
    m_events.afterScroll.fire(*this);
}

// Values go to data fields in field order, skipping lookup and calculated fields. Fewer values
// leave the rest unset and extra values are ignored. Any failure cancels the new row and rethrows.
void DataSet::appendRecord(const QVariantList &dataFieldValues)
{
    append();
    try {
        int i = 0;
        for (auto &f : m_fields) {
            if (f->kind() != FieldKind::Data)
                continue;
            if (i >= dataFieldValues.size())
                break;
            f->setValue(dataFieldValues[i++]);
        }
        post();
    } catch (...) {
        if (m_state == DataSetState::Insert)
            cancel();
        throw;
    }
}

// ---- values ----

Bookmark DataSet::rowBookmark() const
{
    const int position = currentPosition();
    // A bookmark holds the store's row id, which still names the row after inserts and removals
    // shift positions.
    return position < 0 ? Bookmark{} : Bookmark{m_store.idAt(position)};
}

void DataSet::setBufferValue(const Field &field, const QVariant &value)
{
    // Writes straight into the buffer: no read-only check, no validating or changed events, and
    // m_modified stays as it was.
    if (field.kind() != FieldKind::Data || !bufferActive())
        return;
    m_buffer[std::size_t(field.m_slot)] = field.converted(value);
    touch();
}

void DataSet::setStoredValue(Bookmark record, const Field &field, const QVariant &value)
{
    // Changes the store outside any edit, for the record the bookmark names. Key indexes are
    // dropped because a key value may have changed.
    const int position = record.isValid() ? m_store.positionOf(record.id) : -1;
    if (field.kind() != FieldKind::Data || position < 0)
        return;
    m_store.column(field.m_slot).setValue(position, field.converted(value));
    m_keyIndexes.clear();
    touch();
    const int index = m_visible.indexOf(position);
    if (index >= 0)
        m_views.notify([index](DataSetView &v) { v.rowChanged(index); });
}

QVariant DataSet::readValue(const Field &field) const
{
    if (m_activePosition < 0)
        return {};
    // While an edit or insert is open, data fields read the buffer; lookup and calculated fields
    // come from the cache, rebuilt if stale.
    if (field.kind() == FieldKind::Data) {
        if (bufferActive())
            return m_buffer[std::size_t(field.m_slot)];
        return m_store.column(field.m_slot).value(m_activePosition);
    }
    ensureCalculated();
    return m_calculated[std::size_t(field.m_slot)];
}

QVariant DataSet::storedValue(const Field &field) const
{
    if (m_activePosition < 0 || m_activePosition == m_pendingPosition)
        return {};
    if (field.kind() == FieldKind::Data)
        return m_store.column(field.m_slot).value(m_activePosition);
    // A calculated or lookup field as the stored record gives it, not the edit.
    const bool saved = m_readingStored;
    // The previous flag is restored even when readValue throws, so nested reads keep the outer
    // setting.
    m_readingStored = true;
    QVariant value;
    try {
        value = readValue(field);
    } catch (...) {
        m_readingStored = saved;
        throw;
    }
    m_readingStored = saved;
    return value;
}

void DataSet::writeValue(Field &field, const QVariant &value)
{
    // Calculated fields can be written only while calcFields handlers run, when m_calculating is
    // set.
    if (field.isCalculated()) {
        if (!m_calculating)
            throw DataSetError(QStringLiteral("字段'%1'不能修改").arg(field.displayLabel()));
        m_calculated[std::size_t(field.m_slot)] = value;
        return;
    }
    requireActive();
    if (!bufferActive())
        throw DataSetError(QStringLiteral("数据集不在编辑或插入状态"));
    if (field.readOnly() || m_readOnly)
        throw DataSetError(QStringLiteral("字段'%1'不能修改").arg(field.displayLabel()));
    // A validating handler may throw to refuse the value before the buffer changes.
    field.validating.fire(field, value);
    m_buffer[std::size_t(field.m_slot)] = value;
    m_modified = true;
    touch();
    const int index = m_current;
    m_views.notify([index](DataSetView &v) { v.rowChanged(index); });
    field.changed.fire(field);
    m_events.fieldChanged.fire(*this, field);
}

// Sets the key fields from the list row whose result field equals the value: the list is searched
// by its result field and gives back its key values, one or a list. A null value clears every key
// field; a value not found throws.
void DataSet::writeLookup(Field &field, const QVariant &value)
{
    const Field::Lookup &def = field.lookup();
    if (!def.list || !def.list->active())
        throw DataSetError(QStringLiteral("查找字段'%1'的列表未打开").arg(field.displayLabel()));
    const QList<Field *> keys = resolveFields(def.keyFields.join(u';'));
    if (!value.isValid()) {
        for (Field *k : keys)
            k->clear();
        return;
    }
    const Field *result = def.list->fieldByName(def.resultField);
    const QVariant wanted = result->converted(value);
    const QVariant found =
        def.list->lookup(def.resultField, {wanted}, def.listKeyFields.join(u';'));
    if (!found.isValid())
        throw DataSetError(QStringLiteral("'%1'不在%2的列表中")
                               .arg(fieldvalue::toText(value), field.displayLabel()));
    const QVariantList values = keys.size() == 1 ? QVariantList{found} : found.toList();
    for (int i = 0; i < keys.size(); ++i)
        keys[i]->setValue(values.value(i));
}

void DataSet::ensureCalculated() const
{
    // The cache is reused only for the same active position, the same global stamp and the same
    // source, buffer or store.
    if (m_calculating || m_calculatedSlots == 0)
        return;
    const bool fromBuffer = bufferActive();
    if (m_calculatedPosition == m_activePosition && m_calculatedStamp == g_changeStamp &&
        m_calculatedFromBuffer == fromBuffer)
        return;
    // The stamp read before recalculating is the one kept, so any change made meanwhile makes the
    // next read recompute.
    const quint64 stamp = g_changeStamp;
    m_calculated.assign(std::size_t(m_calculatedSlots), QVariant());
    struct Calculating {
        // The flag stops reads made inside handlers from starting a new calculation, and is
        // cleared even if a handler throws.
        explicit Calculating(bool &f) : flag(f) { flag = true; }
        ~Calculating() { flag = false; }
        bool &flag;
    } calculating(m_calculating);
    // Lookups first: calculated fields are often worked out from them.
    for (const auto &f : m_fields)
        if (f->isLookup())
            m_calculated[std::size_t(f->m_slot)] = lookupValue(*f);
    if (m_hasCalculated)
        const_cast<DataSet *>(this)->m_events.calcFields.fire(const_cast<DataSet &>(*this));
    m_calculatedPosition = m_activePosition;
    m_calculatedStamp = stamp;
    m_calculatedFromBuffer = fromBuffer;
}

QVariant DataSet::lookupValue(const Field &field) const
{
    const Field::Lookup &def = field.lookup();
    // A missing or closed list, or any null key, gives null without searching; otherwise the list
    // is searched by its key fields for the local key values.
    if (!def.list || !def.list->active())
        return {};
    QVariantList keys;
    for (const QString &name : def.keyFields) {
        const Field *k = findField(name);
        QVariant v = k ? k->value() : QVariant();
        if (!v.isValid())
            return {};
        keys.append(v);
    }
    return def.list->lookup(def.listKeyFields.join(u';'), keys, def.resultField);
}
