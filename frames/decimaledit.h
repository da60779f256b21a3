#pragma once

#include "decimal.h"

#include <QLineEdit>

// An edit of a decimal at its own scale: the operator types a sign and up to `scale`
// decimals, and the value is read as typed, never through a double.
class DecimalEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DecimalEdit(int scale, QWidget *parent = nullptr);

    // Shown without trailing zeros.
    void setValue(const Decimal &value);
    // At the edit's scale; 0 when empty.
    Decimal value() const;

private:
    int m_scale;
};
