/*
 * Builds, shows and answers every message box. show() and askDiscard() fill a Shown record and
 * hand it to run(), which first lets operatorwait check the text. run() then either passes the
 * record to the installed interceptor or builds a modal QMessageBox with Chinese button labels and
 * the record's default button. The interceptor lives in one function-local static set by
 * setInterceptor(), so tests can answer boxes instead of an operator. show() turns an error icon
 * into a warning when RemoteConnection says the text means the work may not be done, and fills an
 * empty caption with the program title.
 */
#include "messages.h"

#include "discardquestion.h"
#include "operatorwait.h"
#include "remoteconnection.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace Messages
{

namespace
{

// A function-local static exists on first use, whatever the order of static initialisation; while
// it holds an empty function, boxes are really shown.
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

// The array is indexed by the enum's value, so it must keep Answer's order: Answer::No, value 2,
// picks QMessageBox::No.
QMessageBox::StandardButton boxButton(Answer answer)
{
    // In the order of Answer.
    static const QMessageBox::StandardButton buttons[] = {QMessageBox::Ok, QMessageBox::Yes,
                                                          QMessageBox::No, QMessageBox::Cancel};
    return buttons[int(answer)];
}

// The first button of a box, as Enter answers it unless a question says otherwise.
Answer firstAnswer(Buttons buttons)
{
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}

} // namespace

QString programTitle()
{
    return QStringLiteral("Qintra建筑租赁管理系统 2012 网络版");
}

namespace
{

Answer run(QWidget *parent, const Shown &shown)
{
    // The check runs before the interceptor, so a box a test answers still passes through
    // operatorwait.
    operatorwait::check(shown.text);
    if (interceptor())
        return interceptor()(shown);
    QMessageBox box(boxIcon(shown.icon), shown.caption, shown.text, boxButtons(shown.buttons),
                    parent);
    if (auto *b = box.button(QMessageBox::Yes))
        b->setText(QStringLiteral("是"));
    if (auto *b = box.button(QMessageBox::No))
        b->setText(QStringLiteral("否"));
    if (auto *b = box.button(QMessageBox::Ok))
        b->setText(QStringLiteral("确定"));
    if (auto *b = box.button(QMessageBox::Cancel))
        b->setText(QStringLiteral("取消"));
    // askDiscard sets No here so Enter keeps the work; show() sets Yes or Ok, as firstAnswer
    // picks.
    box.setDefaultButton(boxButton(shown.defaultButton));
    // exec() blocks in its own event loop; any result other than Yes, No or Cancel is reported as
    // Ok.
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

} // namespace

Answer show(QWidget *parent, const QString &text, Icon icon, Buttons buttons,
            const QString &caption)
{
    // A text that says the work may or may not be done (no answer, or none in time) is neither
    // a failure nor a success: it warns, whichever path brings it to the operator.
    if (icon == Icon::Error && RemoteConnection::tellsMayNotBeDone(text))
        icon = Icon::Warning;
    return run(parent, Shown{text, caption.isEmpty() ? programTitle() : caption, icon, buttons,
                             firstAnswer(buttons)});
}

bool askDiscard(QWidget *parent, const QString &text)
{
    return run(parent, Shown{text, programTitle(), Icon::Question, Buttons::YesNo, Answer::No}) ==
           Answer::Yes;
}

void setInterceptor(Interceptor i)
{
    // The new function replaces the old one; setting an empty function goes back to real boxes.
    interceptor() = std::move(i);
}

} // namespace Messages
