#include "printbutton.h"

#include "tdata.h"

#include <QMenu>
#include <QPushButton>

QPushButton *printButton(Tdata &data, QWidget *window, const std::function<void()> &design,
                         const QString &caption)
{
    auto *button = new QPushButton(caption);
    if (data.loginState().isAdministrator()) {
        auto *menu = new QMenu(button);
        menu->addAction(QStringLiteral("报表设计"), window, design);
        button->setMenu(menu);
    }
    return button;
}
