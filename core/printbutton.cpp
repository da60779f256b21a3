/*
 * Makes the print command as a SplitButton and manages its "报表设计" drop-down. printButton adds the
 * design menu only when the logged-in operator is the administrator. offerDesign and
 * withdrawDesign add or remove the menu later, and designMenu reports it; all three do nothing to
 * a button that is not a SplitButton. keepDesignToAdministrator instead shows and enables a
 * separate command for the administrator alone.
 */
#include "printbutton.h"

#include "splitbutton.h"
#include "tdata.h"

#include <QMenu>

QPushButton *printButton(Tdata &data, QWidget *window, const std::function<void()> &design,
                         const QString &caption)
{
    auto *button = new SplitButton(caption);
    if (data.loginState().isAdministrator())
        offerDesign(button, window, design);
    return button;
}

void offerDesign(QPushButton *button, QWidget *window, const std::function<void()> &design)
{
    auto *split = qobject_cast<SplitButton *>(button);
    // A second offer to a button that already has a menu returns here, so the menu is never
    // doubled.
    if (!split || split->dropDownMenu())
        return;
    // Parented to the button, so the menu is destroyed with it.
    auto *menu = new QMenu(button);
    menu->addAction(QStringLiteral("报表设计"), window, design);
    split->setDropDownMenu(menu);
}

void withdrawDesign(QPushButton *button)
{
    if (auto *split = qobject_cast<SplitButton *>(button)) {
        QMenu *menu = split->dropDownMenu();
        // The button drops its pointer before the menu is deleted.
        split->setDropDownMenu(nullptr);
        delete menu;
    }
}

QMenu *designMenu(const QPushButton *button)
{
    const auto *split = qobject_cast<const SplitButton *>(button);
    return split ? split->dropDownMenu() : nullptr;
}

void keepDesignToAdministrator(QWidget *command, Tdata &data)
{
    const bool administrator = data.loginState().isAdministrator();
    command->setVisible(administrator);
    command->setEnabled(administrator);
}
