#pragma once

#include "lossbill.h"

#include <QDialog>

// "丢赔材料数量大于在租数量！": the lines of a loss bill whose pieces exceed the quantity out,
// shown when they refuse its save.
class LossOverQuantityList : public QDialog
{
    Q_OBJECT
public:
    LossOverQuantityList(const QList<LossBill::OverQuantity> &lines, QWidget *parent = nullptr);
};
