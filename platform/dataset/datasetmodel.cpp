#include "datasetmodel.h"

#include "dataset.h"
#include "dataseterror.h"

// Turns the data set's notifications into the model's begin/end calls.
class DataSetModel::Adapter : public DataSetView
{
public:
    explicit Adapter(DataSetModel &model) : m(model) {}

    void aboutToReset() override { m.beginResetModel(); }
    void reset() override
    {
        m.refreshColumns();
        m.m_rows = m.m_dataSet->active() ? m.m_dataSet->viewRowCount() : 0;
        m.endResetModel();
    }
    void rowAboutToBeInserted(int index) override { m.beginInsertRows({}, index, index); }
    void rowInserted(int) override
    {
        ++m.m_rows;
        m.endInsertRows();
    }
    void rowAboutToBeRemoved(int index) override { m.beginRemoveRows({}, index, index); }
    void rowRemoved(int) override
    {
        --m.m_rows;
        m.endRemoveRows();
    }
    void rowChanged(int index) override
    {
        if (index >= 0 && index < m.m_rows && !m.m_columns.isEmpty())
            emit m.dataChanged(m.index(index, 0), m.index(index, int(m.m_columns.size()) - 1));
    }
    void valuesChanged() override
    {
        if (m.m_rows > 0 && !m.m_columns.isEmpty())
            emit m.dataChanged(m.index(0, 0), m.index(m.m_rows - 1, int(m.m_columns.size()) - 1));
    }
    void currentChanged(int index) override { emit m.currentRecordChanged(index); }
    void dataSetDestroyed() override
    {
        m.beginResetModel();
        m.m_dataSet = nullptr;
        m.m_columns.clear();
        m.m_rows = 0;
        m.endResetModel();
    }

private:
    DataSetModel &m;
};

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet), m_adapter(std::make_unique<Adapter>(*this))
{
    if (m_dataSet) {
        m_dataSet->attachView(m_adapter.get());
        refreshColumns();
        m_rows = m_dataSet->active() ? m_dataSet->viewRowCount() : 0;
    }
}

DataSetModel::~DataSetModel()
{
    if (m_dataSet)
        m_dataSet->detachView(m_adapter.get());
}

void DataSetModel::setFieldNames(const QStringList &names)
{
    beginResetModel();
    m_names = names;
    refreshColumns();
    endResetModel();
}

void DataSetModel::refreshColumns()
{
    m_columns.clear();
    if (!m_dataSet)
        return;
    if (m_names.isEmpty()) {
        for (int i = 0; i < m_dataSet->fieldCount(); ++i)
            if (m_dataSet->field(i)->visible())
                m_columns.append(m_dataSet->field(i));
        return;
    }
    for (const QString &name : std::as_const(m_names))
        if (Field *f = m_dataSet->findField(name))
            m_columns.append(f);
}

Field *DataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : nullptr;
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataSet || !index.isValid() || !m_dataSet->active() ||
        index.row() >= m_dataSet->viewRowCount())
        return {};
    const Field *f = fieldAt(index.column());
    if (!f)
        return {};
    try {
        DataSet::RecordScope reading(*m_dataSet, index.row());
        switch (role) {
        case Qt::DisplayRole:
            return f->displayText();
        case Qt::EditRole: {
            switch (f->type()) {
            case FieldType::Date:
                return f->asDate();
            case FieldType::DateTime:
                return f->asDateTime();
            case FieldType::Boolean:
                return f->asBoolean();
            default:
                return f->editText();
            }
        }
        case Qt::TextAlignmentRole:
            return QVariant(int(f->alignment() | Qt::AlignVCenter));
        case ValueRole:
            return f->value();
        default:
            return {};
        }
    } catch (const DataSetError &) {
        return {};
    }
}

bool DataSetModel::editable(const Field *field) const
{
    if (!field || field->readOnly() || field->isCalculated())
        return false;
    if (!field->isLookup())
        return true;
    for (const QString &key : field->lookup().keyFields) {
        const Field *k = m_dataSet->findField(key);
        if (!k || k->readOnly())
            return false;
    }
    return field->lookup().list != nullptr;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_dataSet && m_dataSet->canModify() && editable(fieldAt(index.column())))
        result |= Qt::ItemIsEditable;
    return result;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) ||
        index.row() >= m_dataSet->viewRowCount())
        return false;
    Field *f = fieldAt(index.column());
    try {
        m_dataSet->setRecNo(index.row());
        m_dataSet->edit();
        if (value.metaType().id() == QMetaType::QString)
            f->setText(value.toString());
        else
            f->setValue(value);
        m_lastError.clear();
        return true;
    } catch (const DataSetError &e) {
        m_lastError = e.message();
        emit editRefused(m_lastError);
        return false;
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const Field *f = fieldAt(section);
    return f ? f->displayLabel() : QVariant();
}
