/*
 * A line edit for a decimal at a fixed scale: a validator allows an optional minus sign, up to
 * fifteen integer digits and up to scale decimals. Unparsable text reads as a default Decimal.
 */
#include "decimaledit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

DecimalEdit::DecimalEdit(int scale, QWidget *parent) : QLineEdit(parent), m_scale(scale)
{
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,15}(\\.\\d{0,%1})?").arg(scale)), this));
}

void DecimalEdit::setValue(const Decimal &value)
{
    setText(value.withScale(m_scale).toGeneralString());
}

Decimal DecimalEdit::value() const
{
    return Decimal::parse(text().trimmed()).value_or(Decimal()).withScale(m_scale);
}
