#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through here: the caption is always
// the program's title, and tests can answer the boxes instead of an operator. A text that says
// the work may not be done (RemoteConnection::tellsMayNotBeDone) always bears the warning icon.
namespace Messages
{

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

QString programTitle(); // "Qintra建筑租赁管理系统 2012 网络版"

Answer show(QWidget *parent, const QString &text, Icon icon = Icon::None,
            Buttons buttons = Buttons::Ok, const QString &caption = QString());

inline void info(QWidget *parent, const QString &text)
{
    show(parent, text, Icon::Information);
}
inline void warning(QWidget *parent, const QString &text)
{
    show(parent, text, Icon::Warning);
}
inline void error(QWidget *parent, const QString &text)
{
    show(parent, text, Icon::Error);
}
// A yes-or-no question: every question shows the question icon.
inline bool askYesNo(QWidget *parent, const QString &text)
{
    return show(parent, text, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

// A shown box, as the interceptor sees it: `defaultButton` is the answer Enter gives.
struct Shown {
    QString text;
    QString caption;
    Icon icon;
    Buttons buttons;
    Answer defaultButton;
};
using Interceptor = std::function<Answer(const Shown &)>;
// While set, boxes are not shown: the interceptor answers them.
void setInterceptor(Interceptor interceptor);

} // namespace Messages
