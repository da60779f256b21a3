/*
 * Draws the program's pictures at run time with QPainter and builds the splash window. A shared
 * helper paints a vertical gradient, an optional scaffold in the upper right, a title it shrinks
 * until it fits, and a smaller subtitle. The splash picture starts the title at an eighth of the
 * height and includes the scaffold; the about banner starts at a third and leaves it out. Tlogon
 * stacks a picture label over a caption label of the same size, centres itself on the primary
 * screen, and showAndPaint gets it painted before start-up continues.
 */
#include "splash.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace
{

QFont titleFont(int pixelSize, bool bold)
{
    // Qt tries the families in order, so CJK text renders on whichever of these fonts the desktop
    // has installed.
    QFont font(QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("SimHei"),
                           QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A scaffold of steel tubes with couplers: what the company leases, drawn in the given
// rectangle with light strokes.
void drawScaffold(QPainter &p, const QRectF &area, const QColor &tube)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(tube, 3.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const int columns = 5;
    const int rows = 4;
    // The area splits into 5 by 4 bays; the loops run through `<=` so that the closing right and
    // bottom tubes are drawn too: 6 uprights and 5 ledgers.
    const qreal dx = area.width() / columns;
    const qreal dy = area.height() / rows;
    for (int c = 0; c <= columns; ++c)
        p.drawLine(QPointF(area.left() + c * dx, area.top()),
                   QPointF(area.left() + c * dx, area.bottom()));
    for (int r = 0; r <= rows; ++r)
        p.drawLine(QPointF(area.left(), area.top() + r * dy),
                   QPointF(area.right(), area.top() + r * dy));
    pen.setWidthF(2.0);
    p.setPen(pen);
    // Braces cross every other bay (columns 0, 2 and 4), each running from bottom left to top
    // right.
    for (int c = 0; c < columns; ++c) {
        const qreal x = area.left() + c * dx;
        if (c % 2 == 0)
            p.drawLine(QPointF(x, area.bottom()), QPointF(x + dx, area.top()));
    }
    p.setBrush(tube.lighter(130));
    p.setPen(Qt::NoPen);
    // One coupler at each of the 6 × 5 = 30 joints, drawn last so they cover the tube ends.
    for (int c = 0; c <= columns; ++c) {
        for (int r = 0; r <= rows; ++r)
            p.drawEllipse(QPointF(area.left() + c * dx, area.top() + r * dy), 4.0, 4.0);
    }
    // Pen, brush and hints return to the caller's state.
    p.restore();
}

QPixmap titledPicture(QSize size, int titleSize, bool withScaffold)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0.0, QColor(0x1f, 0x4e, 0x8c));
    sky.setColorAt(1.0, QColor(0x5b, 0x9b, 0xd5));
    p.fillRect(pixmap.rect(), sky);
    if (withScaffold) {
        // The scaffold spans 60% to 94% of the width, away from the text on the left.
        const QRectF area(size.width() * 0.60, size.height() * 0.18, size.width() * 0.34,
                          size.height() * 0.62);
        drawScaffold(p, area, QColor(255, 255, 255, 110));
    }
    p.setPen(Qt::white);
    // For the 507-wide splash, left is 36 and the title must fit within 507 − 72 = 435 pixels.
    const int left = size.width() / 14;
    const QString title = QStringLiteral("Qintra建筑租赁管理系统");
    // The title fits the picture whatever fonts the desktop offers.
    while (titleSize > 8 && QFontMetrics(titleFont(titleSize, true)).horizontalAdvance(title) >
                                size.width() - 2 * left)
        --titleSize;
    p.setFont(titleFont(titleSize, true));
    // The title box ends at 45% of the height and is bottom-aligned; the subtitle box starts at
    // 48% and is top-aligned, so a small gap separates them (142 and 152 on the 317-high splash).
    p.drawText(QRect(left, 0, size.width() - left, size.height() * 45 / 100),
               Qt::AlignLeft | Qt::AlignBottom, title);
    // The subtitle takes 60% of the title size after the title has been shrunk.
    p.setFont(titleFont(titleSize * 6 / 10, false));
    p.drawText(QRect(left, size.height() * 48 / 100, size.width() - left, size.height() / 5),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("2012 网络版"));
    return pixmap;
}

} // namespace

namespace ProgramPictures
{

QPixmap backgroundTile()
{
    // A quiet blueprint grid, so that the windows above it stay the thing to look at.
    const int side = 96;
    QPixmap tile(side, side);
    tile.fill(QColor(0xe9, 0xef, 0xf6));
    QPainter p(&tile);
    p.setPen(QPen(QColor(0xd6, 0xe0, 0xec), 1));
    // Faint lines every 12 pixels (0 to 84); the darker top and left edges repeat every 96 pixels
    // once the tile is laid side by side.
    for (int i = 0; i < side; i += 12) {
        p.drawLine(i, 0, i, side - 1);
        p.drawLine(0, i, side - 1, i);
    }
    p.setPen(QPen(QColor(0xc4, 0xd2, 0xe3), 1));
    p.drawLine(0, 0, side - 1, 0);
    p.drawLine(0, 0, 0, side - 1);
    return tile;
}

QPixmap splashPicture(QSize size)
{
    // On the 317-high splash the title starts at 39 pixels.
    return titledPicture(size, size.height() / 8, true);
}

QPixmap aboutBanner(QSize size)
{
    return titledPicture(size, size.height() / 3, false);
}

} // namespace ProgramPictures

Tlogon::Tlogon(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    const QSize size(507, 317);
    setFixedSize(size);
    // Panel1 is made first, so Image1, a later sibling, lies above it.
    Panel1 = new QLabel(QStringLiteral("Qintra软件"), this);
    Panel1->setGeometry(rect());
    Panel1->setAlignment(Qt::AlignCenter);
    Image1 = new QLabel(this);
    Image1->setGeometry(rect());
    Image1->setPixmap(ProgramPictures::splashPicture(size));
    // With no primary screen the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tlogon::showAndPaint()
{
    show();
    // repaint paints at once; processEvents lets the window system show it, while input events are
    // held back because nothing behind the splash exists yet.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
