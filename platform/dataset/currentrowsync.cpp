/*
 * Keeps a selection model's current row and a data set's current record in step in both
 * directions. A move in the view goes through viewMoved to setRecNo, which may post or cancel an
 * edit first. A move of the data set goes through showRecord to setCurrentIndex. The shared m_busy
 * flag, held by Busy for one move, stops each side's echo from starting a second move.
 */
#include "currentrowsync.h"

#include "dataset.h"
#include "dataseterror.h"
#include "datasetmodel.h"

#include <QItemSelectionModel>

namespace
{

// Sets the flag for its own lifetime and clears it however the scope is left, an exception
// included.
class Busy
{
public:
    explicit Busy(bool &flag) : m_flag(flag) { m_flag = true; }
    ~Busy() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

CurrentRowSync::CurrentRowSync(DataSetModel *model, QItemSelectionModel *selection, QObject *parent)
    : QObject(parent), m_model(model), m_selection(selection)
{
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { viewMoved(current); });
    connect(model, &DataSetModel::currentRecordChanged, this, [this] {
        if (!m_busy)
            showRecord();
    });
    showRecord();
}

void CurrentRowSync::viewMoved(const QModelIndex &current)
{
    DataSet *dataSet = m_model->dataSet();
    if (m_busy || !dataSet || !dataSet->active() || !current.isValid())
        return;
    {
        Busy busy(m_busy);
        try {
            dataSet->setRecNo(current.row());
        } catch (const DataSetError &e) {
            emit moveRefused(e.message());
        }
    }
    // Runs after a refused move too: the data set still sits on its old record, so the view is put
    // back on that row.
    showRecord();
}

void CurrentRowSync::showRecord()
{
    DataSet *dataSet = m_model->dataSet();
    if (!dataSet || !dataSet->active())
        return;
    const int row = dataSet->recNo();
    const QModelIndex now = m_selection->currentIndex();
    if (row < 0 || row >= m_model->rowCount() || (now.isValid() && now.row() == row))
        return;
    Busy busy(m_busy);
    m_selection->setCurrentIndex(m_model->index(row, now.isValid() ? now.column() : 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
