#pragma once

#include "menurights.h"

#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QString>

class Tdata;
class Tmain;

// An image of the chart that opens a window by itself, and the menu position whose grant
// allows it. The rewards-and-penalties image follows the grant of the list "内部奖罚清单"
// (7, 4) although it opens the window of "内部奖罚管理", as operators have always had it.
struct NavDirectImage {
    QString image;   // the image's name
    QString command; // the menu command whose window it opens
    MenuGrant grant;
};

// The right flags of the chart's direct images, without the chart.
namespace NavChartRights
{

const QList<NavDirectImage> &directImages();
// The administrator may use all five; an operator those whose position is granted.
QList<bool> flags(bool administrator, const QList<MenuGrant> &grants);

} // namespace NavChartRights

// The chart's pictures, drawn here rather than loaded: `name` is the picture's name
// ("khgl_1", "khgl_2", "rightpointer", ...). An unknown name gives a null pixmap.
namespace NavPictures
{

QPixmap picture(const QString &name);

} // namespace NavPictures

// An image that changes its picture while the mouse is over it and reports clicks.
class NavImage : public QLabel
{
    Q_OBJECT
public:
    NavImage(const QString &name, const QPixmap &normal, const QPixmap &hot, QWidget *parent);

    bool isHot() const { return m_isHot; }
    void setHot(bool hot);

signals:
    void clicked(const QPoint &globalPos);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap m_normal;
    QPixmap m_hot;
    bool m_isHot = false;
};

// The navigation chart "业务导航图": the business drawn as images joined by arrows. Five images
// open their windows directly, with the chart as owner, after their own right flag; the others
// pop up menus of the main window's own commands, which check their rights when chosen. An
// image none of whose windows is built yet is shown disabled and does nothing.
class TFormDht : public QWidget
{
    Q_OBJECT
public:
    TFormDht(Tdata &data, Tmain *main, QWidget *parent = nullptr);

    static QString rightsMessage(); // "对不起，你没有这个功能权限，无法操作本功能"

    NavImage *image(const QString &name) const;
    QList<NavImage *> images() const;
    // The right flag (the stored Tag) of a direct image; 0 for the others.
    int rightFlag(const QString &name) const;
    // The pop-up menu number of an image, 0 for a direct one.
    int popupNumber(const QString &name) const;

    // A click on an image, at a screen position (where a pop-up menu appears).
    void clickImage(const QString &name, const QPoint &globalPos = QPoint());
    // The pop-up menu the last click opened; it frees itself when it closes.
    QMenu *lastPopup() const { return m_lastPopup; }

private:
    void setRightFlags(Tdata &data);
    bool opensAWindow(const NavImage &image) const;

    QPointer<Tmain> m_main;
    QList<NavImage *> m_images;
    QPointer<QMenu> m_lastPopup;
};
