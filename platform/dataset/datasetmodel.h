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
// puts it into edit and writes the field, so the data set's rules apply.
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
    // The fields shown, by name; empty shows every visible field.
    void setFieldNames(const QStringList &names);
    Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value,
                 int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void currentRecordChanged(int row);
    void editRefused(const QString &message);

private:
    class Adapter;
    friend class Adapter;

    void refreshColumns();
    bool editable(const Field *field) const;

    DataSet *m_dataSet;
    std::unique_ptr<Adapter> m_adapter;
    QStringList m_names;
    QList<Field *> m_columns;
    int m_rows = 0;
    QString m_lastError;
};
