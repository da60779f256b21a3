#pragma once

#include <QPushButton>

class QMenu;

// A push button with a drop-down part: a click on the caption does the button's own command
// (`clicked`), a click on the arrow at its right edge, or Alt+Down, opens the menu of further
// commands. Without a menu it is a plain push button.
class SplitButton : public QPushButton
{
    Q_OBJECT

public:
    explicit SplitButton(const QString &text, QWidget *parent = nullptr);

    QMenu *dropDownMenu() const { return m_menu; }
    void setDropDownMenu(QMenu *menu);
    // The part of the button that opens the menu; empty without a menu.
    QRect dropDownRect() const;
    void showDropDown();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int dropDownWidth() const;

    QMenu *m_menu = nullptr;
};
