#pragma once

#include "messages.h"

namespace Messages
{

// A yes/no question whose "是" throws the operator's work away ("数据已改变，是否不保存直接
// 退出？"): "否" is the default button, so Enter pressed in passing keeps the work. A question,
// with the question icon as every question has.
bool askDiscard(QWidget *parent, const QString &text);

} // namespace Messages
