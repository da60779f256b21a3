/*
 * Builds the navigation chart window, a fixed white form whose arrow labels and thirteen hot
 * images are placed from static tables and whose pictures are drawn at run time. Each image is a
 * NavImage that swaps its normal and hot pixmaps as the mouse enters and leaves, and reports left
 * clicks to clickImage by object name. An image with a popup number opens the main window's menu
 * of that number. The others find their command in NavChartRights::directImages and open it only
 * when their Tag, set from the login's grants by setRightFlags, is 1. The images must exist before
 * setRightFlags looks them up, and each is enabled only while the main window has built one of its
 * commands.
 */
#include "navchart.h"

#include "menutable.h"
#include "messages.h"
#include "tdata.h"
#include "tmain.h"

#include <QEnterEvent>
#include <QHash>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace
{

// The hot images: name, picture, caption drawn on it, place on the chart, and the pop-up menu
// it opens (0 for an image that opens a window itself).
struct ChartImage {
    // The object name of the image: the key that image(), clickImage and directImages use to find
    // it.
    const char *name;
    // The base of the picture names: "_1" and "_2" are appended for the two states, and it is also
    // the key into pictureColours and captionOf.
    const char *picture;
    const char16_t *caption;
    int x;
    int y;
    // A nonzero value is the menu number passed to NavigationPopup; 0 makes the image a direct
    // one.
    int popup;
    bool swapped = false; // lit at rest, plain under the mouse (the assets image)
};

// The size of every card, and so of every NavImage through setFixedSize. kImages steps x by 124,
// which leaves 28 pixels between cards: khgl ends at 106 and htgl starts at 134.
constexpr int ImageWidth = 96;
constexpr int ImageHeight = 64;

// clang-format off
const ChartImage kImages[] = {
    {"imgkhgl",    "khgl",   u"客户管理",     10,  20, 0},
    {"imghtgl",    "htgl",   u"合同管理",    134,  20, 0},
    {"img1djgl",   "djgl",   u"单据管理",    258,  20, 2},
    {"img2",       "js",     u"结算中心",    382,  20, 6},
    {"img4",       "jf",     u"客户缴费",    506,  20, 0},
    {"imgnbhtgl",  "nblwht", u"内部劳务合同", 134, 130, 1},
    {"img7",       "ckgl",   u"仓库管理",    258, 130, 5},
    {"img9",       "ccdb",   u"调拨盘点",    382, 130, 4},
    {"img13",      "tsyw",   u"特殊业务",    506, 130, 7},
    {"imgnbfygl",  "nbzgl",  u"内部帐管理",   134, 240, 3},
    {"img12",      "nbjf",   u"内部奖罚",    258, 240, 0},
    {"FHyperImage1", "zcgl", u"资产管理",    382, 240, 8, true},
    {"img14",      "bb",     u"欠款报表",    506, 240, 0},
};

// The arrows: picture and place.
struct ChartArrow {
    const char *picture;
    int x;
    int y;
};

// Each arrow sits in a gap between cards. The first rightpointer spans x 108 to 132, between 106
// and 134. A downpointer 40 high at y 88 runs to 128, between the first row ending at 84 and the
// second starting at 130.
const ChartArrow kArrows[] = {
    {"rightpointer", 108, 40}, {"rightpointer", 232, 40}, {"rightpointer", 356, 40},
    {"rightpointer", 480, 40}, {"rightpointer", 356, 150}, {"rightpointer", 232, 260},
    {"leftpointer", 480, 260}, {"uppointer", 542, 94},    {"downpointer", 170, 88},
    {"downpointer", 294, 88},  {"threepointer", 150, 194},
};
// clang-format on

QHash<QString, QColor> pictureColours()
{
    // The hash is built anew on each call. A base missing here gets QHash's default, an invalid
    // QColor.
    return {{"khgl", QColor(0x3b, 0x82, 0xc4)}, {"htgl", QColor(0x2e, 0x8b, 0x57)},
            {"djgl", QColor(0xd2, 0x8a, 0x1e)}, {"js", QColor(0xb8, 0x3b, 0x3b)},
            {"jf", QColor(0x6a, 0x5a, 0xcd)},   {"nblwht", QColor(0x5f, 0x9e, 0xa0)},
            {"ckgl", QColor(0x8b, 0x6b, 0x3d)}, {"ccdb", QColor(0x9a, 0x7b, 0x4f)},
            {"tsyw", QColor(0xc7, 0x15, 0x85)}, {"nbzgl", QColor(0x46, 0x82, 0xb4)},
            {"nbjf", QColor(0x55, 0x6b, 0x2f)}, {"zcgl", QColor(0x70, 0x80, 0x90)},
            {"bb", QColor(0xcd, 0x5c, 0x5c)}};
}

// A linear search of kImages by picture base. A null result is how picture() recognises an unknown
// base.
const char16_t *captionOf(const QString &picture)
{
    for (const ChartImage &s : kImages)
        if (picture == QLatin1String(s.picture))
            return s.caption;
    return nullptr;
}

// A card: a rounded box in the picture's colour with a folded corner and the caption; the
// hot one lighter, with a stronger outline.
QPixmap card(const QColor &colour, const QString &caption, bool hot)
{
    // The white fill under the rounded corners matches the chart's white background.
    QPixmap pixmap(ImageWidth, ImageHeight);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The hot card is lightened by 135 percent before the gradient lightens its top further.
    const QColor base = hot ? colour.lighter(135) : colour;
    QLinearGradient gradient(0, 0, 0, ImageHeight);
    gradient.setColorAt(0, base.lighter(150));
    gradient.setColorAt(1, base);
    const QRectF box(2, 2, ImageWidth - 4, ImageHeight - 4);
    // A hot card gets a 3-pixel orange outline; a resting one a 1.5-pixel outline darker than its
    // own colour.
    p.setPen(QPen(hot ? QColor(0xff, 0x8c, 0x00) : base.darker(140), hot ? 3 : 1.5));
    p.setBrush(gradient);
    p.drawRoundedRect(box, 10, 10);
    // A small document sign above the caption.
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    // An 18 by 20 sheet centred across the card: 96 / 2 - 9 puts its left edge at x 39.
    const QRectF sheet(ImageWidth / 2.0 - 9, 8, 18, 20);
    QPainterPath fold;
    fold.moveTo(sheet.topLeft());
    // Cuts 6 pixels off the top-right corner to make the fold.
    fold.lineTo(sheet.right() - 6, sheet.top());
    fold.lineTo(sheet.right(), sheet.top() + 6);
    fold.lineTo(sheet.bottomRight());
    fold.lineTo(sheet.bottomLeft());
    fold.closeSubpath();
    p.drawPath(fold);
    for (int line = 0; line < 3; ++line)
        p.drawLine(QPointF(sheet.left() + 4, sheet.top() + 8 + line * 4),
                   QPointF(sheet.right() - 4, sheet.top() + 8 + line * 4));
    // The second family is used where the first is not installed.
    QFont font(QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("SimSun")});
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The caption band runs from y 32 to 58, below the sign, which ends at y 28.
    p.drawText(QRectF(0, 32, ImageWidth, 26), Qt::AlignCenter, caption);
    return pixmap;
}

// The size is chosen by name. Any name not handled by the four plain branches is drawn by the
// final three-way branch.
QPixmap arrow(const QString &name)
{
    const bool vertical = name == u"uppointer" || name == u"downpointer";
    const QSize size = name == u"threepointer" ? QSize(180, 46)
                       : vertical              ? QSize(24, 40)
                                               : QSize(24, 24);
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour(0x1e, 0x5a, 0xa8);
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(colour);
    // Draws a filled triangle in the pen and brush colour set above.
    auto head = [&p](QPointF tip, QPointF back1, QPointF back2) {
        p.drawPolygon(QPolygonF{tip, back1, back2});
    };
    const qreal w = size.width(), h = size.height();
    if (name == u"rightpointer") {
        // The shaft stops 8 short of the edge so that the head, based at w - 10, covers its end.
        // With w 24, the shaft runs from 2 to 16 and the head from 14 to 23.
        p.drawLine(QPointF(2, h / 2), QPointF(w - 8, h / 2));
        head({w - 1, h / 2}, {w - 10, h / 2 - 6}, {w - 10, h / 2 + 6});
    } else if (name == u"leftpointer") {
        p.drawLine(QPointF(w - 2, h / 2), QPointF(8, h / 2));
        head({1, h / 2}, {10, h / 2 - 6}, {10, h / 2 + 6});
    } else if (name == u"uppointer") {
        p.drawLine(QPointF(w / 2, h - 2), QPointF(w / 2, 8));
        head({w / 2, 1}, {w / 2 - 6, 10}, {w / 2 + 6, 10});
    } else if (name == u"downpointer") {
        p.drawLine(QPointF(w / 2, 2), QPointF(w / 2, h - 8));
        head({w / 2, h - 1}, {w / 2 - 6, h - 10}, {w / 2 + 6, h - 10});
    } else {
        // The labour contracts lead to the internal accounts and to the rewards and penalties.
        const qreal left = 32, right = 156, branch = 16;
        // At the chart position (150, 194), the stems at 32 and 156 fall at x 182 and 306. These
        // are the centres of the cards at 134 and 258. The 46 height ends at y 240, the top of the
        // third row.
        p.drawLine(QPointF(left, 0), QPointF(left, h - 8));
        p.drawLine(QPointF(left, branch), QPointF(right, branch));
        p.drawLine(QPointF(right, branch), QPointF(right, h - 8));
        for (qreal x : {left, right})
            head({x, h - 1}, {x - 6, h - 10}, {x + 6, h - 10});
    }
    return pixmap;
}

} // namespace

// --- Rights -----------------------------------------------------------------------------------

const QList<NavDirectImage> &NavChartRights::directImages()
{
    // Built once. The order matters: flags() answers in this order, and setRightFlags pairs its
    // results with this list by index.
    static const QList<NavDirectImage> list{
        {QStringLiteral("imgkhgl"), QStringLiteral("TFormkhgl"), {1, 0}},
        {QStringLiteral("imghtgl"), QStringLiteral("TFormhtList"), {1, 1}},
        {QStringLiteral("img4"), QStringLiteral("TFormKhsfkgl"), {6, 0}},
        {QStringLiteral("img12"), QStringLiteral("TFormNbygjfgl"), {7, 4}},
        {QStringLiteral("img14"), QStringLiteral("TFormQkhzb"), {5, 12}},
    };
    return list;
}

// Each direct image is granted for the administrator, or when some grant matches both its x and y.
// A non-administrator with no grants gets all false.
QList<bool> NavChartRights::flags(bool administrator, const QList<MenuGrant> &grants)
{
    QList<bool> result;
    for (const NavDirectImage &image : directImages()) {
        bool granted = administrator;
        for (const MenuGrant &g : grants)
            granted = granted || (g.x == image.grant.x && g.y == image.grant.y);
        result.append(granted);
    }
    return result;
}

// --- Pictures ---------------------------------------------------------------------------------

QPixmap NavPictures::picture(const QString &name)
{
    // Any name ending in "pointer" is treated as an arrow.
    if (name.endsWith(u"pointer"))
        return arrow(name);
    // The split is at the last underscore, so "khgl_2" gives base "khgl" and state "2". A name
    // without an underscore gives a null pixmap.
    const qsizetype bar = name.lastIndexOf(u'_');
    if (bar < 0)
        return {};
    const QString base = name.left(bar);
    const QString state = name.mid(bar + 1);
    const char16_t *caption = captionOf(base);
    // Only states 1 and 2 exist: "khgl_3" or an unknown base gives a null pixmap.
    if (!caption || (state != u"1" && state != u"2"))
        return {};
    return card(pictureColours().value(base), QString::fromUtf16(caption), state == u"2");
}

// --- Images -----------------------------------------------------------------------------------

NavImage::NavImage(const QString &name, const QPixmap &normal, const QPixmap &hot, QWidget *parent)
    : QLabel(parent), m_normal(normal), m_hot(hot)
{
    setObjectName(name);
    setPixmap(m_normal);
    // The label's size is fixed from the resting picture; the hot one is expected to match it.
    setFixedSize(m_normal.size());
    setCursor(Qt::PointingHandCursor);
}

void NavImage::setHot(bool hot)
{
    m_isHot = hot;
    setPixmap(hot ? m_hot : m_normal);
}

void NavImage::enterEvent(QEnterEvent *event)
{
    // The base handler runs first, then the picture switches.
    QLabel::enterEvent(event);
    setHot(true);
}

void NavImage::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    setHot(false);
}

void NavImage::mousePressEvent(QMouseEvent *event)
{
    // The base handler is not called, so other buttons are dropped. The screen position lets a
    // popup menu open at the cursor.
    if (event->button() == Qt::LeftButton)
        emit clicked(event->globalPosition().toPoint());
}

// --- The chart --------------------------------------------------------------------------------

TFormDht::TFormDht(Tdata &data, Tmain *main, QWidget *parent) : QWidget(parent), m_main(main)
{
    setWindowTitle(QStringLiteral("业务导航图"));
    // The size leaves room for the farthest card, 506 + 96 = 602 wide and 240 + 64 = 304 high.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint & ~Qt::WindowMinimizeButtonHint);
    setFixedSize(638, 329);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // Arrows are made before the images, so later siblings, the images, stack above them.
    for (const ChartArrow &a : kArrows) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(a.picture));
        label->setPixmap(NavPictures::picture(QString::fromLatin1(a.picture)));
        label->move(a.x, a.y);
    }
    for (const ChartImage &s : kImages) {
        const QString picture = QString::fromLatin1(s.picture);
        QPixmap normal = NavPictures::picture(picture + QStringLiteral("_1"));
        QPixmap hot = NavPictures::picture(picture + QStringLiteral("_2"));
        // The card of this image is lit at rest and plain under the mouse.
        if (s.swapped)
            std::swap(normal, hot);
        auto *image = new NavImage(QString::fromLatin1(s.name), normal, hot, this);
        image->move(s.x, s.y);
        // Every image starts at 0. Only the direct ones are raised by setRightFlags, so popup
        // images keep reporting 0.
        image->setProperty("Tag", 0);
        image->setProperty("popup", s.popup);
        if (QString::fromLatin1(s.name) == u"imgkhgl")
            image->setToolTip(QStringLiteral("如果客户第一次承租材料，请建立客户档案，本系统支持一"
                                             "个客户多份合同（即多个工地）"));
        const QString name = image->objectName();
        // The name is captured by value so that the click is routed by name, just as a direct call
        // to clickImage would be.
        connect(image, &NavImage::clicked, this,
                [this, name](const QPoint &pos) { clickImage(name, pos); });
        m_images.append(image);
    }
    // This must follow the loop: setRightFlags finds images by name and uses the result without a
    // null check.
    setRightFlags(data);
    for (NavImage *image : m_images)
        image->setEnabled(opensAWindow(*image));
}

bool TFormDht::opensAWindow(const NavImage &image) const
{
    // Without a main window, every image is disabled.
    if (!m_main)
        return false;
    // A popup image is enabled when any command in any group of its menu is built.
    if (const int number = image.property("popup").toInt()) {
        for (const QStringList &group : MenuTable::navigationPopup(number))
            for (const QString &command : group)
                if (m_main->isBuilt(command))
                    return true;
        return false;
    }
    // A direct image follows its own command. An image in neither table stays disabled.
    for (const NavDirectImage &d : NavChartRights::directImages())
        if (d.image == image.objectName())
            return m_main->isBuilt(d.command);
    return false;
}

QString TFormDht::rightsMessage()
{
    return QStringLiteral("对不起，你没有这个功能权限，无法操作本功能");
}

// The flags follow the operator logged in when the chart was made; every login makes the
// chart anew.
void TFormDht::setRightFlags(Tdata &data)
{
    QList<MenuGrant> grants;
    const bool administrator = data.loginState().isAdministrator();
    // The administrator's grants are not read, since flags() grants everything to the
    // administrator.
    if (!administrator) {
        try {
            grants = UserGrants::read(data.RADO(), data.loginState().CurUserId).rows;
        } catch (const RemoteError &e) {
            // On a remote error, the grants stay empty, so every direct image gets flag 0 for this
            // login.
            Messages::error(this, e.message());
        }
    }
    const QList<bool> flags = NavChartRights::flags(administrator, grants);
    // Index i pairs with directImages().at(i), because flags() walked the same list in the same
    // order.
    for (int i = 0; i < flags.size(); ++i)
        image(NavChartRights::directImages().at(i).image)->setProperty("Tag", flags.at(i) ? 1 : 0);
}

NavImage *TFormDht::image(const QString &name) const
{
    for (NavImage *i : m_images)
        if (i->objectName() == name)
            return i;
    return nullptr;
}

QList<NavImage *> TFormDht::images() const
{
    return m_images;
}

int TFormDht::rightFlag(const QString &name) const
{
    NavImage *i = image(name);
    // An unknown name answers 0.
    return i ? i->property("Tag").toInt() : 0;
}

int TFormDht::popupNumber(const QString &name) const
{
    NavImage *i = image(name);
    return i ? i->property("popup").toInt() : 0;
}

void TFormDht::clickImage(const QString &name, const QPoint &globalPos)
{
    // QPointer is null once the main window is gone; the pointer is taken once for the checks and
    // calls below.
    Tmain *main = m_main.data();
    NavImage *clicked = image(name);
    // Disabled images do nothing, even when clickImage is called directly.
    if (!clicked || !clicked->isEnabled() || !main)
        return;
    // A popup image never consults its Tag: the menu's commands check their own rights when
    // chosen.
    if (const int number = popupNumber(name)) {
        QMenu *menu = main->NavigationPopup(number, this);
        // The menu frees itself on close, and the QPointer m_lastPopup then reads null.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        m_lastPopup = menu;
        menu->popup(globalPos);
        return;
    }
    // A direct image with flag 0 shows the rights message and opens nothing.
    if (rightFlag(name) == 0) {
        Messages::show(this, rightsMessage());
        return;
    }
    for (const NavDirectImage &d : NavChartRights::directImages()) {
        if (d.image == name) {
            // The window's owner is the chart: it closes when the chart goes.
            main->OpenChild(d.command, this);
            return;
        }
    }
}
