/*
 * Adds an optional drop-down menu to a push button. With a menu set, the button widens by the
 * arrow strip's width, and paints the style's menu arrow plus a separator line. Left presses on
 * the strip and Alt+Down open the menu, while everything else behaves as a QPushButton. The button
 * stays down while the menu is open, and the menu's aboutToHide releases it.
 */
#include "splitbutton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

SplitButton::SplitButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

void SplitButton::setDropDownMenu(QMenu *menu)
{
    // Cuts the old menu's connections, so that its hiding no longer releases this button.
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    m_menu = menu;
    if (m_menu)
        connect(m_menu, &QMenu::aboutToHide, this, [this] { setDown(false); });
    updateGeometry();
    update();
}

int SplitButton::dropDownWidth() const
{
    if (!m_menu)
        return 0;
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style's indicator width plus 8 pixels of padding. It is 0 without a menu, which also
    // removes the extra size and the arrow strip.
    return style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this) + 8;
}

QRect SplitButton::dropDownRect() const
{
    const int width = dropDownWidth();
    // A full-height strip at the right edge: a 100-pixel button with a 20-pixel strip gets x
    // 80..99.
    return width ? QRect(rect().right() - width + 1, 0, width, height()) : QRect();
}

QSize SplitButton::sizeHint() const
{
    return QPushButton::sizeHint() + QSize(dropDownWidth(), 0);
}

QSize SplitButton::minimumSizeHint() const
{
    return QPushButton::minimumSizeHint() + QSize(dropDownWidth(), 0);
}

void SplitButton::showDropDown()
{
    if (!m_menu)
        return;
    setDown(true);
    // popup returns at once; the button stays down until aboutToHide.
    m_menu->popup(mapToGlobal(rect().bottomLeft()));
}

void SplitButton::paintEvent(QPaintEvent *event)
{
    if (!m_menu)
        return QPushButton::paintEvent(event);
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the arrow of a button with a menu and keeps the caption clear of it.
    option.features |= QStyleOptionButton::HasMenu;
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect arrow = dropDownRect();
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Mid));
    // The separator is inset 4 pixels from top and bottom.
    painter.drawLine(arrow.left(), arrow.top() + 4, arrow.left(), arrow.bottom() - 4);
}

void SplitButton::mousePressEvent(QMouseEvent *event)
{
    // Left presses on the strip never reach QPushButton, so they do not emit clicked.
    if (event->button() == Qt::LeftButton && dropDownRect().contains(event->position().toPoint())) {
        event->accept();
        showDropDown();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void SplitButton::keyPressEvent(QKeyEvent *event)
{
    if (m_menu && event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        showDropDown();
        return;
    }
    QPushButton::keyPressEvent(event);
}
