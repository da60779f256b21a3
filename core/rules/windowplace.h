#pragma once

#include <QRect>

namespace windowplace
{

// `window` moved the least that puts it wholly inside `area`, and shrunk to the area first
// where it is larger.
QRect inside(QRect window, const QRect &area);

} // namespace windowplace
