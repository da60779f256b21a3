/*
 * Decides which stored rows the data set shows, from the filter expression, the filter handler and
 * the master link, and rebuilds that list when any of them changes. Each setter first brings the
 * data set back to browse, then swaps the setting and calls refilter() or masterChanged(). Both
 * fire beforeScroll, rebuild the shown rows and put the cursor on the first one. Rows are judged
 * through the fields, with the row under test made the active row. RecordScope lends a shown row
 * to the fields in the same way and restores the previous row when it ends.
 */
#include "dataset.h"

#include "dataseterror.h"
#include "datasetsupport.h"
#include "fieldvalue.h"
#include "filterexpression.h"
#include "keyindex.h"
#include "masterlink.h"

using namespace datasetsupport;

// ---- filtering and master-detail ----

bool DataSet::passesFilter(int position)
{
    // Makes the tested row the one the fields read, so both the expression and a handler given
    // *this see that row through its fields.
    ActivePosition reading(m_activePosition, position);
    if (m_filterExpression && !m_filterExpression->accepts())
        return false;
    return !m_filterHandler || m_filterHandler(*this);
}

bool DataSet::passesMaster(int position)
{
    if (!m_masterLink || !m_masterLink->filtersRows())
        return true;
    // An invalid master value, as from a master with no record, matches no row. Values are
    // compared by their key text, not as variants.
    const QVariantList values = m_masterLink->values();
    const QList<Field *> fields = resolveFields(m_masterLink->detailFields().join(u';'));
    if (values.size() != fields.size())
        return false;
    ActivePosition reading(m_activePosition, position);
    for (int i = 0; i < fields.size(); ++i) {
        if (!values[i].isValid() ||
            fieldvalue::keyText(fields[i]->value()) != fieldvalue::keyText(values[i]))
            return false;
    }
    return true;
}

void DataSet::rebuildVisible()
{
    // The filter counts only while filtered is on and there is a compiled expression or a handler
    // to apply.
    const bool restricted = m_masterLink && m_masterLink->filtersRows();
    const bool filtering = m_filtered && (m_filterExpression || m_filterHandler);
    if (!restricted && !filtering) {
        m_visible.showAll(m_store.rowCount());
        return;
    }
    std::vector<int> shown;
    if (restricted) {
        const QVariantList values = m_masterLink->values();
        const QList<Field *> fields = resolveFields(m_masterLink->detailFields().join(u';'));
        // The key index is asked only when every master value is present and valid. Otherwise, or
        // when no row has that key, the detail shows nothing. For candidates 4, 9 and 12 with 9
        // refused by the filter, rows 4 and 12 are shown.
        bool complete = values.size() == fields.size();
        for (const QVariant &v : values)
            complete = complete && v.isValid();
        const std::vector<int> *candidates =
            complete ? keyIndex(fields).positions(joinedKey(values)) : nullptr;
        if (candidates) {
            for (int position : *candidates)
                if (!filtering || passesFilter(position))
                    shown.push_back(position);
        }
    } else {
        const int count = m_store.rowCount();
        shown.reserve(std::size_t(count));
        for (int position = 0; position < count; ++position)
            if (passesFilter(position))
                shown.push_back(position);
        shown.shrink_to_fit();
    }
    m_visible.showOnly(std::move(shown));
}

void DataSet::showFromFirst()
{
    // With nothing shown, the cursor is -1 and both bof and eof are true.
    m_current = m_visible.count() > 0 ? 0 : -1;
    syncActive();
    m_bof = true;
    m_eof = m_current < 0;
    resetViews();
    const int current = m_current;
    // Views are reset before they learn the new current index, and afterScroll listeners run last,
    // so they see the final position.
    m_views.notify([current](DataSetView &v) { v.currentChanged(current); });
    m_events.afterScroll.fire(*this);
}

void DataSet::refilter()
{
    if (!active())
        return;
    // The data set is brought back to browse first, since the shown rows are about to be replaced.
    checkBrowseMode();
    m_events.beforeScroll.fire(*this);
    rebuildVisible();
    touch();
    showFromFirst();
}

void DataSet::setFilter(const QString &text)
{
    if (text == m_filterText)
        return;
    if (!active()) {
        m_filterText = text;
        return;
    }
    checkBrowseMode();
    // The text is compiled before anything is assigned, so text that fails to compile throws and
    // leaves the old text and expression in force.
    auto compiled = FilterExpression::compile(text, *this, m_filterOptions);
    m_filterText = text;
    m_filterExpression = std::move(compiled);
    if (m_filtered)
        refilter();
}

void DataSet::setFilterOptions(FilterOptions options)
{
    if (active()) {
        checkBrowseMode();
        m_filterExpression = FilterExpression::compile(m_filterText, *this, options);
    }
    m_filterOptions = options;
    if (m_filtered)
        refilter();
}

void DataSet::setFilterHandler(FilterHandler handler)
{
    if (active())
        checkBrowseMode();
    m_filterHandler = std::move(handler);
    if (m_filtered)
        refilter();
}

void DataSet::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    if (active())
        checkBrowseMode();
    m_filtered = filtered;
    refilter();
}

void DataSet::setMasterSource(DataSet *master, const QString &masterFields,
                              const QString &detailFields)
{
    if (!master) {
        setMasterLink(nullptr);
        return;
    }
    const QStringList from = splitNames(masterFields);
    // An empty detail list reuses the master names, so "ID;Kind" links ID to ID and Kind to Kind.
    // An empty list or unequal counts throw DataSetError.
    const QStringList to = splitNames(detailFields.isEmpty() ? masterFields : detailFields);
    if (from.isEmpty() || from.size() != to.size())
        throw DataSetError(QStringLiteral("主从关联的字段不匹配"));
    setMasterLink(std::make_unique<MasterLink>(*this, *master, from, to));
}

void DataSet::setMasterLink(std::unique_ptr<MasterLink> link)
{
    if (active())
        checkBrowseMode();
    m_masterLink = std::move(link);
    // Dropping the link calls masterChanged(), whose default rebuilds the rows with no master
    // restriction.
    if (m_masterLink)
        m_masterLink->reset();
    else
        masterChanged();
}

DataSet *DataSet::masterSource() const
{
    return m_masterLink ? m_masterLink->master() : nullptr;
}

void DataSet::masterChanged()
{
    if (!active())
        return;
    checkBrowseMode();
    m_events.beforeScroll.fire(*this);
    rebuildVisible();
    touch();
    showFromFirst();
}

// ---- reading other records ----

DataSet::RecordScope::RecordScope(DataSet &dataSet, int index)
    : m_dataSet(dataSet), m_saved(dataSet.m_activePosition)
{
    // An index outside the shown rows leaves no active row. The destructor puts the saved position
    // back, so nested scopes must end in reverse order.
    const bool valid = index >= 0 && index < dataSet.m_visible.count();
    dataSet.m_activePosition = valid ? dataSet.m_visible.positionAt(index) : -1;
}

DataSet::RecordScope::~RecordScope()
{
    m_dataSet.m_activePosition = m_saved;
}
