#include "failurereport.h"

#include "messages.h"
#include "operatorerror.h"

#include <QMetaObject>
#include <QPointer>
#include <QtDebug>

namespace failurereport
{

QString operatorText(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const OperatorError *>(&error))
        return failure->message();
    const QString what = QString::fromUtf8(error.what());
    if (isChineseText(what))
        return what;
    qWarning("unexpected error: %s", error.what());
    return QStringLiteral("操作没有完成：程序内部出错（详情已写入日志）。");
}

void show(const std::exception &error, QWidget *parent)
{
    const QString text = operatorText(error);
    if (!text.isEmpty())
        Messages::show(parent, text, Messages::Icon::Warning);
}

void showLater(const std::exception &error)
{
    const QString text = operatorText(error);
    if (text.isEmpty())
        return;
    if (!QCoreApplication::instance()) {
        qWarning("%s", qPrintable(text));
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [text] { Messages::show(QApplication::activeWindow(), text, Messages::Icon::Warning); },
        Qt::QueuedConnection);
}

} // namespace failurereport

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        failurereport::show(error, activeWindow());
    }
    return true;
}
