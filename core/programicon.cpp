#include "programicon.h"

#include <QPainter>
#include <QPixmap>

namespace
{

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);

    // Two uprights and a ledger across them, steel grey with a light edge.
    const QColor steel(0xd8, 0xdd, 0xe3);
    p.setBrush(steel);
    p.drawRect(QRectF(15, 10, 8, 44));
    p.drawRect(QRectF(41, 10, 8, 44));
    p.drawRect(QRectF(10, 27, 44, 8));
    // The couplers where the ledger meets the uprights.
    p.setBrush(QColor(0xf2, 0xa9, 0x00));
    p.drawEllipse(QPointF(19, 31), 6, 6);
    p.drawEllipse(QPointF(45, 31), 6, 6);
    return pixmap;
}

} // namespace

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size));
    return icon;
}
