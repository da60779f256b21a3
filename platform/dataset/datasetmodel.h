#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <memory>

class DataSet;
class Field;

// A Qt item model over any data set, for the grids: one row per shown record
// (with the one being inserted), one column per field. Display text follows
// the field's display format; editing a cell moves the data set to that record,
// puts it into edit and writes the field, so the data set's rules apply. A grid
// with columns of its own derives from it and says which field each column shows.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        ValueRole = Qt::UserRole + 1, // the field's value, null as an invalid QVariant
    };

    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);
    ~DataSetModel() override;

    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);
    // The fields shown, by name; empty shows every visible field.
    void setFieldNames(const QStringList &names);
    virtual Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;
    QString lastError() const { return m_lastError; }
    // True between the about-to and the done notices of a row change or a
    // reset, while a view's current index is not the data set's business.
    bool changing() const { return m_changing > 0; }

    // Whether a field of the data set can take a typed value: not read-only, not
    // calculated, and a lookup only with writable keys and a list to choose from.
    static bool fieldEditable(const DataSet &dataSet, const Field *field);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void currentRecordChanged(int row);
    void editRefused(const QString &message);
    void stateChanged();
    void dataSetReset(); // the records were read anew, or another data set was set
    void dataSetGone();  // the data set was destroyed

protected:
    // The columns: how many there are (after the data set or the columns changed),
    // what a cell shows of its field while the data set stands on the cell's record,
    // whether a cell takes edits, and a column's title.
    virtual int countColumns() const;
    virtual QVariant cellData(const Field &field, int column, int role) const;
    virtual bool cellEditable(int column) const;
    virtual QVariant columnTitle(int column) const;

    // A reset of the whole model, counted as a change.
    void beginChange();
    void endChange();

private:
    class Adapter;
    friend class Adapter;

    void refreshColumns();

    DataSet *m_dataSet = nullptr;
    std::unique_ptr<Adapter> m_adapter;
    QStringList m_names;
    QList<Field *> m_fields;
    int m_rows = 0;
    int m_columns = 0;
    int m_changing = 0;
    QString m_lastError;
};
