#include "gridmodel.h"

#include "dataset.h"
#include "dataseterror.h"
#include "grid.h"

// Turns the data set's notices into the model's begin/end calls.
class TQLDBGridModel::Adapter : public DataSetView
{
public:
    explicit Adapter(TQLDBGridModel &model) : m(model) {}

    void aboutToReset() override
    {
        ++m.m_changing;
        m.beginResetModel();
    }
    void reset() override
    {
        m.m_rows = m.m_dataSet && m.m_dataSet->active() ? m.m_dataSet->viewRowCount() : 0;
        m.endResetModel();
        --m.m_changing;
        emit m.dataSetReset();
    }
    void rowAboutToBeInserted(int index) override
    {
        ++m.m_changing;
        m.beginInsertRows({}, index, index);
    }
    void rowInserted(int) override
    {
        ++m.m_rows;
        m.endInsertRows();
        --m.m_changing;
    }
    void rowAboutToBeRemoved(int index) override
    {
        ++m.m_changing;
        m.beginRemoveRows({}, index, index);
    }
    void rowRemoved(int) override
    {
        --m.m_rows;
        m.endRemoveRows();
        --m.m_changing;
    }
    void rowChanged(int index) override
    {
        if (index >= 0 && index < m.m_rows && m.m_columns > 0)
            emit m.dataChanged(m.index(index, 0), m.index(index, m.m_columns - 1));
    }
    void valuesChanged() override
    {
        if (m.m_rows > 0 && m.m_columns > 0)
            emit m.dataChanged(m.index(0, 0), m.index(m.m_rows - 1, m.m_columns - 1));
    }
    void currentChanged(int index) override { emit m.currentRecordChanged(index); }
    void stateChanged() override { emit m.stateChanged(); }
    void dataSetDestroyed() override
    {
        ++m.m_changing;
        m.beginResetModel();
        m.m_dataSet = nullptr;
        m.m_rows = 0;
        m.endResetModel();
        --m.m_changing;
        emit m.dataSetGone();
    }

private:
    TQLDBGridModel &m;
};

TQLDBGridModel::TQLDBGridModel(TQLCustomDBGrid *grid)
    : QAbstractTableModel(grid), m_grid(grid), m_adapter(std::make_unique<Adapter>(*this))
{
}

TQLDBGridModel::~TQLDBGridModel()
{
    if (m_dataSet)
        m_dataSet->detachView(m_adapter.get());
}

void TQLDBGridModel::SetDataSet(DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    ++m_changing;
    beginResetModel();
    if (m_dataSet)
        m_dataSet->detachView(m_adapter.get());
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->attachView(m_adapter.get());
    m_rows = m_dataSet && m_dataSet->active() ? m_dataSet->viewRowCount() : 0;
    m_columns = m_grid->Columns().Count();
    endResetModel();
    --m_changing;
    emit dataSetReset();
}

void TQLDBGridModel::BeginColumnsChange()
{
    ++m_changing;
    beginResetModel();
}

void TQLDBGridModel::EndColumnsChange()
{
    m_columns = m_grid->Columns().Count();
    endResetModel();
    --m_changing;
}

void TQLDBGridModel::ColumnsChanged()
{
    if (m_columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    if (m_columns > 0 && m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

Field *TQLDBGridModel::FieldAt(int column) const
{
    if (column < 0 || column >= m_grid->Columns().Count() || column >= m_columns)
        return nullptr;
    return m_grid->Columns().GetColumn(column)->GetField();
}

int TQLDBGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TQLDBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TQLDBGridModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataSet || !index.isValid() || !m_dataSet->active() ||
        index.row() >= m_dataSet->viewRowCount() || index.column() >= m_columns ||
        index.column() >= m_grid->Columns().Count())
        return {};
    const TQLColumn *column = m_grid->Columns().GetColumn(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant(int(column->Alignment() | Qt::AlignVCenter));
    const Field *f = column->GetField();
    if (!f)
        return {};
    try {
        DataSet::RecordScope reading(*m_dataSet, index.row());
        switch (role) {
        case Qt::DisplayRole:
            return f->displayText();
        case Qt::EditRole:
            return f->editText();
        case ValueRole:
            return f->value();
        default:
            return {};
        }
    } catch (const DataSetError &) {
        return {};
    }
}

Qt::ItemFlags TQLDBGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_grid->CanEditColumn(index.column()))
        result |= Qt::ItemIsEditable;
    return result;
}

bool TQLDBGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !m_dataSet ||
        index.row() >= m_dataSet->viewRowCount())
        return false;
    Field *f = FieldAt(index.column());
    if (!f)
        return false;
    try {
        m_dataSet->setRecNo(index.row());
        m_dataSet->edit();
        if (value.metaType().id() == QMetaType::QString)
            f->setText(value.toString());
        else
            f->setValue(value);
        return true;
    } catch (const DataSetError &) {
        return false;
    }
}

QVariant TQLDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_grid->Columns().Count())
        return {};
    return m_grid->Columns().GetColumn(section)->TitleCaption();
}
