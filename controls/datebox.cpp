#include "datebox.h"

#include <QDateEdit>

namespace datebox
{

namespace
{

// The day an optional box holds when it holds none: the zero day of the stored dates.
const QDate None(1899, 12, 30);

} // namespace

QDateEdit *create(QDate day, const QString &format)
{
    auto *box = new QDateEdit;
    box->setCalendarPopup(true);
    box->setDisplayFormat(format);
    if (day.isValid())
        box->setDate(day);
    return box;
}

QDateEdit *createOptional()
{
    QDateEdit *box = create();
    box->setMinimumDate(None);
    box->setSpecialValueText(QStringLiteral(" "));
    return box;
}

QDate day(const QDateEdit *box)
{
    return box->date() == None ? QDate() : box->date();
}

void setDay(QDateEdit *box, QDate day)
{
    box->setDate(day.isValid() ? day : None);
}

} // namespace datebox
