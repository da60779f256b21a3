/*
 * Presents a data set's shown rows and chosen fields as a Qt table model. An Adapter is attached
 * to the data set as its view and turns each notification into the model's reset, insert, remove
 * or dataChanged calls. The model keeps cached row and column counts for Qt, and m_changing counts
 * the changes that are in progress. Cells are read through RecordScope without moving the cursor.
 * Edits move the cursor, put the record in edit and set the field; a DataSetError refusal becomes
 * editRefused.
 */
#include "datasetmodel.h"

#include "dataset.h"
#include "dataseterror.h"

// Turns the data set's notifications into the model's begin/end calls.
class DataSetModel::Adapter : public DataSetView
{
public:
    explicit Adapter(DataSetModel &model) : m(model) {}

    void aboutToReset() override { m.beginChange(); }
    void reset() override
    {
        // The column list is rebuilt, because the fields may differ after a reset.
        m.refreshColumns();
        m.endChange();
        emit m.dataSetReset();
    }
    void rowAboutToBeInserted(int index) override
    {
        // m_changing stays raised from the begin call to the end call. m_rows grows before
        // endInsertRows because Qt reads the new count at that point.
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
        // Notifications for rows or columns the cached counts don't cover are dropped.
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
        // The data set is cleared before the columns are rebuilt, so the model ends with no
        // columns and, through endChange(), no rows. No detach is done, since the data set is
        // going away.
        m.beginChange();
        m.m_dataSet = nullptr;
        m.refreshColumns();
        m.endChange();
        emit m.dataSetGone();
    }

private:
    DataSetModel &m;
};

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), m_adapter(std::make_unique<Adapter>(*this))
{
    setDataSet(dataSet);
}

DataSetModel::~DataSetModel()
{
    // The adapter is detached here so the data set never notifies it after the model is gone.
    if (m_dataSet)
        m_dataSet->detachView(m_adapter.get());
}

void DataSetModel::setDataSet(DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // Detach, attach and the column rebuild all happen inside one reset bracket, so views never
    // see the old counts paired with the new data set.
    beginChange();
    if (m_dataSet)
        m_dataSet->detachView(m_adapter.get());
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->attachView(m_adapter.get());
    refreshColumns();
    endChange();
    emit dataSetReset();
}

void DataSetModel::setFieldNames(const QStringList &names)
{
    beginChange();
    m_names = names;
    refreshColumns();
    endChange();
}

void DataSetModel::beginChange()
{
    ++m_changing;
    beginResetModel();
}

void DataSetModel::endChange()
{
    // A closed data set or no data set shows no rows. The count includes a record being inserted.
    m_rows = m_dataSet && m_dataSet->active() ? m_dataSet->viewRowCount() : 0;
    m_columns = countColumns();
    endResetModel();
    --m_changing;
}

void DataSetModel::refreshColumns()
{
    m_fields.clear();
    if (!m_dataSet)
        return;
    // With no names given, every visible field is a column, in field order. Otherwise the names
    // are used in the given order, and names that findField() doesn't resolve are skipped.
    if (m_names.isEmpty()) {
        for (int i = 0; i < m_dataSet->fieldCount(); ++i)
            if (m_dataSet->field(i)->visible())
                m_fields.append(m_dataSet->field(i));
        return;
    }
    for (const QString &name : std::as_const(m_names))
        if (Field *f = m_dataSet->findField(name))
            m_fields.append(f);
}

int DataSetModel::countColumns() const
{
    return int(m_fields.size());
}

Field *DataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields[column] : nullptr;
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < m_columns; ++i)
        if (const Field *f = fieldAt(i);
            f && f->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataSet || !index.isValid() || !m_dataSet->active() ||
        index.row() >= m_dataSet->viewRowCount() || index.column() >= m_columns)
        return {};
    const Field *f = fieldAt(index.column());
    if (!f)
        return {};
    try {
        // Points the fields at the painted row for this call alone, then a DataSetError while
        // reading shows as an empty cell.
        DataSet::RecordScope reading(*m_dataSet, index.row());
        return cellData(*f, index.column(), role);
    } catch (const DataSetError &) {
        return {};
    }
}

QVariant DataSetModel::cellData(const Field &field, int, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return field.displayText();
    case Qt::EditRole:
        // Editors get typed values for dates, date-times and booleans, and the edit text for every
        // other type.
        switch (field.type()) {
        case FieldType::Date:
            return field.asDate();
        case FieldType::DateTime:
            return field.asDateTime();
        case FieldType::Boolean:
            return field.asBoolean();
        default:
            return field.editText();
        }
    case Qt::TextAlignmentRole:
        return QVariant(int(field.alignment() | Qt::AlignVCenter));
    case ValueRole:
        return field.value();
    default:
        return {};
    }
}

bool DataSetModel::fieldEditable(const DataSet &dataSet, const Field *field)
{
    if (!field || field->readOnly() || field->isCalculated())
        return false;
    if (!field->isLookup())
        return true;
    // A lookup cell is edited by changing its key fields, so each key field must exist and be
    // writable, and a list data set must be set.
    for (const QString &key : field->lookup().keyFields) {
        const Field *k = dataSet.findField(key);
        if (!k || k->readOnly())
            return false;
    }
    return field->lookup().list != nullptr;
}

bool DataSetModel::cellEditable(int column) const
{
    return m_dataSet && m_dataSet->canModify() && fieldEditable(*m_dataSet, fieldAt(column));
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (cellEditable(index.column()))
        result |= Qt::ItemIsEditable;
    return result;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !m_dataSet ||
        index.row() >= m_dataSet->viewRowCount())
        return false;
    Field *f = fieldAt(index.column());
    if (!f)
        return false;
    try {
        // Moving to the edited row posts or cancels the record the cursor was on before.
        m_dataSet->setRecNo(index.row());
        m_dataSet->edit();
        // A string goes through setText() so it is parsed as typed text. Other values are set as
        // they are.
        if (value.metaType().id() == QMetaType::QString)
            f->setText(value.toString());
        else
            f->setValue(value);
        m_lastError.clear();
        return true;
    } catch (const DataSetError &e) {
        // The refusal message is kept for later reading as well as emitted. An empty message
        // refuses silently.
        m_lastError = e.message();
        emit editRefused(m_lastError);
        return false;
    }
}

QVariant DataSetModel::columnTitle(int column) const
{
    const Field *f = fieldAt(column);
    return f ? f->displayLabel() : QVariant();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1 in the vertical header.
    if (orientation == Qt::Vertical)
        return section + 1;
    return columnTitle(section);
}
