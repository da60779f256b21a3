/*
 * Records the listed fields of each row under that row's integer key, then writes them back after
 * the data set is read again. Rows whose key no longer appears are skipped, and rows with new keys
 * receive nothing.
 */
#include "keptentries.h"

#include "dataset.h"
#include "field.h"

KeptEntries::KeptEntries(DataSet &rows, const char *key, const QList<const char *> &fields)
    : m_key(key), m_fields(fields)
{
    rows.checkBrowseMode();
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope row(rows, i);
        QVariantList values;
        for (const char *name : m_fields)
            values << rows.fieldByName(QLatin1String(name))->value();
        // QHash::insert replaces an existing entry, so when two rows share a key, the later row's
        // values are kept.
        m_entered.insert(rows.fieldByName(QLatin1String(m_key))->asInteger(), values);
    }
}

void KeptEntries::putBack(DataSet &rows) const
{
    for (int i = 0; i < rows.recordCount(); ++i) {
        rows.setRecNo(i);
        const auto kept = m_entered.constFind(rows.fieldByName(QLatin1String(m_key))->asInteger());
        if (kept == m_entered.constEnd())
            continue;
        rows.edit();
        for (int f = 0; f < m_fields.size(); ++f)
            rows.fieldByName(QLatin1String(m_fields[f]))->setValue(kept->at(f));
        rows.post();
    }
    // Each matched row is posted inside the loop, so the data set is left in browse mode on its
    // first row.
    rows.first();
}
