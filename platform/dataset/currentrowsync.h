#pragma once

#include <QObject>

class DataSetModel;
class QItemSelectionModel;
class QModelIndex;

// Keeps a view's current row and its data set's current record in step: moving
// in the view moves the data set (posting the record left, as a grid does), and
// a data set that moves, or refuses to let go of its record, moves the view.
class CurrentRowSync : public QObject
{
    Q_OBJECT

public:
    CurrentRowSync(DataSetModel *model, QItemSelectionModel *selection, QObject *parent = nullptr);

signals:
    void moveRefused(const QString &message);

private:
    void viewMoved(const QModelIndex &current);
    void showRecord();

    DataSetModel *m_model;
    QItemSelectionModel *m_selection;
    bool m_busy = false;
};
