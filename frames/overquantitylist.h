#pragma once

#include "gridcolumn.h"

#include <QDialog>
#include <QList>
#include <utility>

class DataSet;
class QLabel;
class TQLDBGrid;

// "材料收入数量": the materials that fail a bill's quantity check, shown modally by the bill
// windows after the failed save has been rolled back. The caller sets the caption, the label
// and the columns for its kind, and points the list at its check query.
class TFormClhsdy : public QDialog
{
    Q_OBJECT
public:
    explicit TFormClhsdy(QWidget *parent = nullptr);

    // The grid's columns, field and title, in order.
    void setColumns(const QList<GridColumn> &columns);
    // The rows of `check`, columns fitted to their contents.
    void showRows(DataSet &check);

    QLabel *Label1 = nullptr;
    TQLDBGrid *QLDBGrid1 = nullptr;

private:
    QList<GridColumn> m_columns;
};
