#pragma once

#include "formrecord.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

class DataSet;
class QWidget;

// The edits of one record: made from a table of fields, filled from a row's values and read
// back into values for the statements. It tells when the operator changes a field, so the
// window knows its record is being edited; filling it does not count as an edit.
class RecordForm : public QObject
{
    Q_OBJECT
public:
    explicit RecordForm(std::vector<FormField> fields, QObject *parent = nullptr);

    const std::vector<FormField> &fields() const { return m_fields; }
    QWidget *editor(const QString &column) const;
    // A page laying out the fields from `first` to `last` (columns) in `pairs` caption and
    // editor pairs per row.
    QWidget *page(const QString &first, const QString &last, int pairs) const;

    // Shows the values (missing ones empty) and forgets the edit.
    void fill(const QVariantMap &values);
    // Shows the current record of `record`; an empty form without one.
    void fill(DataSet &record);
    QVariantMap values() const;
    bool edited() const { return m_edited; }
    void setEdited(bool edited) { m_edited = edited; }

signals:
    void changedByOperator();

private:
    void connectEditor(QWidget *editor);
    std::size_t indexOf(const QString &column) const;

    std::vector<FormField> m_fields;
    std::vector<QWidget *> m_editors;
    bool m_filling = false;
    bool m_edited = false;
};
