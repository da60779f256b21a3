/*
 * Caps the window's size at the area's, then moves each edge the least needed so the window lies
 * wholly inside.
 */
#include "windowplace.h"

#include <QtGlobal>

namespace windowplace
{

QRect inside(QRect window, const QRect &area)
{
    window.setSize(window.size().boundedTo(area.size()));
    const int left = qBound(area.left(), window.left(), area.right() + 1 - window.width());
    const int top = qBound(area.top(), window.top(), area.bottom() + 1 - window.height());
    window.moveTo(left, top);
    return window;
}

} // namespace windowplace
