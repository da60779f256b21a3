#pragma once

#include "datasetview.h"

#include <QLineEdit>

class DataSet;

// A line edit that shows a field of a data set's current record and writes what the operator
// types into it, putting the record in edit first.
class TDBEdit : public QLineEdit, private DataSetView
{
    Q_OBJECT

public:
    explicit TDBEdit(QWidget *parent = nullptr);
    ~TDBEdit() override;

    void SetField(DataSet *dataSet, const QString &fieldName);

private:
    void showValue();
    void typed(const QString &text);

    void reset() override { showValue(); }
    void rowChanged(int) override { showValue(); }
    void valuesChanged() override { showValue(); }
    void currentChanged(int) override { showValue(); }
    void stateChanged() override { showValue(); }
    void dataSetDestroyed() override { m_dataSet = nullptr; }

    DataSet *m_dataSet = nullptr;
    QString m_fieldName;
    bool m_writing = false;
};
