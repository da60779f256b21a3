#pragma once

#include "decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

class DataSet;

// The records of a data set in groups of equal values of one field, with the sums of some
// fields per group: what a grid shows when its rows are grouped by a column. Texts group and
// order as the database compares them (pinyin order, case and trailing blanks aside),
// numbers and dates by value; inside a group the records keep the data set's order.
namespace gridgroups
{

struct Group {
    QString text;        // the group's value as the field shows it
    QList<int> records;  // indexes among the records the data set shows
    QList<Decimal> sums; // one per summed field, in the order asked, of the figures as shown
};

// The groups of the records `dataSet` shows, read in place (the current record stays);
// a field not found sums 0. Empty when the data set is closed or has no field `fieldName`.
QList<Group> groupsOf(DataSet &dataSet, const QString &fieldName, bool descending,
                      const QStringList &sumFields);

} // namespace gridgroups
