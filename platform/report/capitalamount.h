#pragma once

#include "decimal.h"

#include <QString>

// An amount of money in Chinese capital numerals, as written on bills and receipts
// ("壹仟零伍元陆角整"): rounded to the fen, ties to even; a negative amount starts with "负".
QString capitalAmount(const Decimal &amount);
