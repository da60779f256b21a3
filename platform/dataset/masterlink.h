#pragma once

#include "datasetview.h"
#include "listeners.h"

#include <QStringList>
#include <QVariantList>

class DataSet;

// Ties a detail data set to its master: it follows the master's current record
// as a view of the master (so a master whose controls are disabled holds its
// details still) and tells the detail when the linked values change.
class MasterLink : public DataSetView
{
public:
    // With detail fields the detail shows the records whose detail fields equal
    // the master's fields; without, the detail reads the values itself (a query
    // taking them as parameters).
    MasterLink(DataSet &detail, DataSet &master, const QStringList &masterFields,
               const QStringList &detailFields);
    ~MasterLink() override;
    MasterLink(const MasterLink &) = delete;
    MasterLink &operator=(const MasterLink &) = delete;

    DataSet *master() const { return m_master; }
    const QStringList &masterFields() const { return m_masterFields; }
    const QStringList &detailFields() const { return m_detailFields; }
    bool filtersRows() const { return !m_detailFields.isEmpty(); }

    // The master's values of the linked fields in its current record (null for a
    // field it lacks); empty when the master has no current record.
    QVariantList values() const;

    void reset() override { check(); }
    void rowInserted(int) override { check(); }
    void rowRemoved(int) override { check(); }
    void rowChanged(int) override { check(); }
    void currentChanged(int) override { check(); }
    void dataSetDestroyed() override { m_master = nullptr; }

private:
    void check();

    DataSet &m_detail;
    DataSet *m_master;
    QStringList m_masterFields;
    QStringList m_detailFields;
    QVariantList m_applied;
    bool m_hasApplied = false;
    ListenerId m_beforeScroll = 0;
};
