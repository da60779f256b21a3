#pragma once

#include <QDate>
#include <QString>

class QDateEdit;

// The date box of the windows: the day written yyyy-MM-dd and a calendar that drops down to
// pick it from.
namespace datebox
{

// A box showing `day`, or QDateEdit's own first day when none is given; `format` only where a
// window writes its days otherwise.
QDateEdit *create(QDate day = QDate(), const QString &format = QStringLiteral("yyyy-MM-dd"));

// A box that may also hold no day: its lowest day stands for none and shows blank. Read and
// set it through day() and setDay().
QDateEdit *createOptional();
// The box's day, or a null date when an optional box is empty.
QDate day(const QDateEdit *box);
// Shows `day`, or empties an optional box for a null date.
void setDay(QDateEdit *box, QDate day);

} // namespace datebox
