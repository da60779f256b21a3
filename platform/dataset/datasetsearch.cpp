/*
 * Implements the bookmark, locate and lookup parts of DataSet. A bookmark holds a store id.
 * m_store turns that id into a stored position, and m_visible turns the position into an index
 * among the shown records; the row still being inserted (m_pendingPosition) is left out
 * throughout. Locate and lookup read fields on other rows by pointing m_activePosition there with
 * an ActivePosition for a moment. Locate then moves the current record, with beforeScroll and
 * afterScroll around the move. Lookup leaves the current record alone and searches a KeyIndex
 * cached per field list, rebuilt whenever m_version has moved on.
 */
#include "dataset.h"

#include "dataseterror.h"
#include "datasetsupport.h"
#include "fieldvalue.h"
#include "keyindex.h"

using namespace datasetsupport;

// ---- bookmarks ----

Bookmark DataSet::bookmark() const
{
    // With no current record, or with the current one still pending insertion, the bookmark is
    // empty: such a row has nothing that identifies it yet.
    const int position = currentPosition();
    if (position < 0 || position == m_pendingPosition)
        return {};
    return Bookmark{m_store.idAt(position)};
}

// Only asks whether the row is still in the store, so this is also true for a row hidden by a
// filter and for the pending row.
bool DataSet::bookmarkStored(const Bookmark &bookmark) const
{
    return active() && bookmark.isValid() && m_store.positionOf(bookmark.id) >= 0;
}

// The stricter test that gotoBookmark relies on: the row is stored, is not the pending row, and is
// among the shown records.
bool DataSet::bookmarkValid(const Bookmark &bookmark) const
{
    if (!active() || !bookmark.isValid())
        return false;
    const int position = m_store.positionOf(bookmark.id);
    return position >= 0 && position != m_pendingPosition && m_visible.indexOf(position) >= 0;
}

void DataSet::gotoBookmark(const Bookmark &bookmark)
{
    requireActive();
    checkBrowseMode();
    if (!bookmarkValid(bookmark))
        throw DataSetError(QStringLiteral("记录未找到"));
    m_events.beforeScroll.fire(*this);
    // The stored position is translated into an index among the shown records, because moveTo
    // works with shown indexes; bof and eof are cleared because a real record is now current.
    moveTo(m_visible.indexOf(m_store.positionOf(bookmark.id)));
    m_bof = m_eof = false;
    m_events.afterScroll.fire(*this);
}

// Orders by stored position, not by shown index. An invalid bookmark counts as -1 and an unstored
// one takes positionOf's negative result, so either ranks before every stored row.
int DataSet::compareBookmarks(const Bookmark &a, const Bookmark &b) const
{
    const int pa = a.isValid() ? m_store.positionOf(a.id) : -1;
    const int pb = b.isValid() ? m_store.positionOf(b.id) : -1;
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ---- searching ----

namespace
{

// A null target matches only a null field, and a null field matches nothing else. Text honours the
// case and partial options: with partialKey, "ab" matches "abc". Numeric types compare as
// decimals, so 1 and 1.00 match. Any other type compares by keyText.
bool matches(const Field &field, const QVariant &target, const LocateOptions &options)
{
    if (!target.isValid())
        return field.isNull();
    if (field.isNull())
        return false;
    if (field.type() == FieldType::Text) {
        QString holder;
        const QStringView have = field.textView(holder);
        const QString want = target.toString();
        const auto cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return options.partialKey ? have.startsWith(want, cs) : have.compare(want, cs) == 0;
    }
    if (fieldvalue::isNumericType(field.type()))
        return field.asDecimal() == fieldvalue::toDecimal(target);
    return fieldvalue::keyText(field.value()) == fieldvalue::keyText(target);
}

} // namespace

bool DataSet::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    requireActive();
    checkBrowseMode();
    const QList<Field *> fields = resolveFields(fieldNames);
    // Names and values pair up by order, so their counts must agree.
    if (fields.size() != values.size())
        throw DataSetError(QStringLiteral("定位的字段与值的个数不同"));
    QVariantList targets;
    for (int i = 0; i < fields.size(); ++i) {
        // Each value is converted to its field's type before the scan, so the comparison in
        // matches() is like for like; a text field takes the value's text as it is.
        try {
            targets.append(
                fields[i]->type() == FieldType::Text
                    ? QVariant(fieldvalue::toText(values[i]))
                    : fieldvalue::convert(values[i], fields[i]->type(), fields[i]->scale()));
        } catch (const DataSetError &) {
            return false; // a value the field cannot hold matches no record
        }
    }
    int found = -1;
    {
        const int count = m_visible.count();
        for (int index = 0; index < count && found < 0; ++index) {
            // The fields read the row at this shown index only for this one iteration; the saved
            // position comes back at the end of the block, so the current record is unchanged
            // until a match is found.
            ActivePosition reading(m_activePosition, m_visible.positionAt(index));
            bool all = true;
            for (int i = 0; i < fields.size() && all; ++i)
                all = matches(*fields[i], targets[i], options);
            if (all)
                found = index;
        }
    }
    // No match leaves the current record where it was, and no scroll events fire.
    if (found < 0)
        return false;
    m_events.beforeScroll.fire(*this);
    moveTo(found);
    m_bof = m_eof = false;
    m_events.afterScroll.fire(*this);
    return true;
}

KeyIndex &DataSet::keyIndex(const QList<Field *> &fields) const
{
    // The cache key is the lowercased names, each followed by ';', so "Code;Name" and "code;name"
    // share one index.
    QString name;
    for (const Field *f : fields)
        name += f->name().toLower() + u';';
    std::unique_ptr<KeyIndex> &index = m_keyIndexes[name];
    if (!index)
        index = std::make_unique<KeyIndex>();
    if (index->builtFor() != m_version) {
        auto *self = const_cast<DataSet *>(this);
        // Built over every stored row, including hidden ones and the pending one; lookup() filters
        // those out when it reads the result.
        index->build(m_store.rowCount(), [&](int position) {
            QString key;
            for (const Field *f : fields) {
                QVariant v;
                // A data field is read straight from its store column. Any other kind computes its
                // value from the row, so the fields are pointed at that row for the read.
                if (f->kind() == FieldKind::Data) {
                    v = m_store.column(f->m_slot).value(position);
                } else {
                    ActivePosition reading(self->m_activePosition, position);
                    v = f->value();
                }
                // Parts are joined with the same separator that joinedKey uses, so lookup's key
                // text matches these keys exactly.
                key += fieldvalue::keyText(v) + u'\x1f';
            }
            return key;
        });
        index->setBuiltFor(m_version);
    }
    return *index;
}

QVariant DataSet::lookup(const QString &keyFields, const QVariantList &keyValues,
                         const QString &resultFields) const
{
    // Returns an invalid QVariant when inactive, when nothing matches, or when every match is
    // hidden or pending.
    if (!active())
        return {};
    const QList<Field *> keys = resolveFields(keyFields);
    if (keys.size() != keyValues.size())
        throw DataSetError(QStringLiteral("查找的字段与值的个数不同"));
    const std::vector<int> *positions = keyIndex(keys).positions(joinedKey(keyValues));
    if (!positions)
        return {};
    const QList<Field *> results = resolveFields(resultFields);
    // Takes the first match, in the order the index returns positions, that is stored, shown and
    // not pending.
    for (int position : *positions) {
        if (position == m_pendingPosition || m_visible.indexOf(position) < 0)
            continue;
        ActivePosition reading(const_cast<DataSet *>(this)->m_activePosition, position);
        // A single result field gives its value; several give a list in the order of resultFields.
        if (results.size() == 1)
            return results[0]->value();
        QVariantList out;
        for (const Field *r : results)
            out.append(r->value());
        return out;
    }
    return {};
}
