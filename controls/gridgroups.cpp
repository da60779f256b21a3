/*
 * Splits the records a data set shows into groups of equal values of one field, and sums chosen
 * fields per group. keyOf turns the current record's field into a Key, and compare orders two
 * Keys. groupsOf reads each row once and adds it to the first group whose Key compares equal, or
 * starts a new group. It then reorders the groups by Key with a stable sort. Groups are found by a
 * linear search over the keys seen so far, so the work grows with rows times groups.
 */
#include "gridgroups.h"

#include "dataset.h"
#include "field.h"
#include "fieldvalue.h"
#include "gbk.h"

#include <algorithm>
#include <numeric>

namespace gridgroups
{

namespace
{

// What a group's value sorts and meets by.
struct Key {
    // Invalid for a null field, since keyOf returns a default Key then; compare puts such keys
    // first.
    QVariant value;
    // Null for every non-text field, which sends compare on to numbers and dates.
    QByteArray text; // the database's order of texts
};

Key keyOf(const Field &field)
{
    const QVariant value = field.value();
    if (field.isNull())
        return {};
    switch (field.type()) {
    case FieldType::Text: {
        QString t = field.asString();
        // Trailing blanks are dropped and the text lower-cased before encoding, so "Abc  " and
        // "abc" give the same bytes and meet in one group.
        while (t.endsWith(u' '))
            t.chop(1);
        return {value, gbk::encode(t.toLower())};
    }
    default:
        return {value, {}};
    }
}

// Nulls first, then by value.
int compare(const Key &a, const Key &b)
{
    // Nulls first: a null against a value gives 0 - 1 = -1, and two nulls give 0, so all null
    // records form one group.
    if (!a.value.isValid() || !b.value.isValid())
        return int(a.value.isValid()) - int(b.value.isValid());
    if (!a.text.isNull() || !b.text.isNull())
        return a.text < b.text ? -1 : (b.text < a.text ? 1 : 0);
    // Compared as numbers only when both values convert; otherwise both are compared as
    // date-times.
    if (const auto x = fieldvalue::toNumber(a.value)) {
        if (const auto y = fieldvalue::toNumber(b.value))
            return *x < *y ? -1 : (*y < *x ? 1 : 0);
    }
    const QDateTime x = fieldvalue::toDateTime(a.value), y = fieldvalue::toDateTime(b.value);
    return x < y ? -1 : (y < x ? 1 : 0);
}

} // namespace

QList<Group> groupsOf(DataSet &dataSet, const QString &fieldName, bool descending,
                      const QStringList &sumFields)
{
    if (!dataSet.active())
        return {};
    Field *field = dataSet.findField(fieldName);
    if (!field)
        return {};
    QList<Field *> summed;
    for (const QString &name : sumFields)
        summed.append(dataSet.findField(name));
    QList<Key> keys;
    QList<Group> groups;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        DataSet::RecordScope reading(dataSet, row);
        const Key key = keyOf(*field);
        auto at = std::find_if(keys.begin(), keys.end(),
                               [&key](const Key &k) { return compare(k, key) == 0; });
        if (at == keys.end()) {
            keys.append(key);
            // The group's text is the display text of its first record; sums start as one default
            // Decimal per requested field.
            groups.append({field->displayText(), {}, QList<Decimal>(summed.size())});
            at = keys.end() - 1;
        }
        Group &g = groups[at - keys.begin()];
        g.records.append(row);
        // A field not found (null pointer) or a null value adds nothing to its sum.
        for (qsizetype i = 0; i < summed.size(); ++i)
            if (summed[i] && !summed[i]->isNull())
                g.sums[i] += summed[i]->shownNumber(summed[i]->asDecimal());
    }
    // Sorting indexes keeps keys and groups paired; descending flips the comparison, so nulls come
    // last.
    QList<int> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compare(keys[a], keys[b]);
        return descending ? c > 0 : c < 0;
    });
    QList<Group> out;
    for (int i : order)
        out.append(groups[i]);
    return out;
}

} // namespace gridgroups
