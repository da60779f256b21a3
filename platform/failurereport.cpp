/*
 * Turns an exception into the operator's text and, when an application and a teller both exist,
 * hands that text to the teller through the event loop. Without either of them, the text goes to
 * the log instead.
 */
#include "failurereport.h"

#include "operatorerror.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtDebug>

namespace failurereport
{
namespace
{

Teller &teller()
{
    static Teller told;
    return told;
}

} // namespace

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

void setTeller(Teller told)
{
    teller() = std::move(told);
}

void showLater(const std::exception &error)
{
    const QString text = operatorText(error);
    if (text.isEmpty())
        return;
    if (!QCoreApplication::instance() || !teller()) {
        qWarning("%s", qPrintable(text));
        return;
    }
    // Queued, so the teller runs only after the event now being handled has returned; the lambda
    // holds its own copy of the text.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [text] { teller()(text); }, Qt::QueuedConnection);
}

} // namespace failurereport
