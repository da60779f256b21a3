#include "messages.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace Messages
{

namespace
{

Interceptor &interceptor()
{
    static Interceptor current;
    return current;
}

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

} // namespace

QString programTitle()
{
    return QStringLiteral("Qintra建筑租赁管理系统 2012 网络版");
}

Answer show(QWidget *parent, const QString &text, Icon icon, Buttons buttons,
            const QString &caption)
{
    const QString title = caption.isEmpty() ? programTitle() : caption;
    if (interceptor())
        return interceptor()(Shown{text, title, icon, buttons});
    QMessageBox box(boxIcon(icon), title, text, boxButtons(buttons), parent);
    if (auto *b = box.button(QMessageBox::Yes))
        b->setText(QStringLiteral("是"));
    if (auto *b = box.button(QMessageBox::No))
        b->setText(QStringLiteral("否"));
    if (auto *b = box.button(QMessageBox::Ok))
        b->setText(QStringLiteral("确定"));
    if (auto *b = box.button(QMessageBox::Cancel))
        b->setText(QStringLiteral("取消"));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::Ok;
    }
}

void setInterceptor(Interceptor i)
{
    interceptor() = std::move(i);
}

} // namespace Messages
