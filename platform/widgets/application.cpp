#include "application.h"

#include "failurereport.h"
#include "messages.h"
#include "operatorwait.h"
#include "serverwait.h"
#include "xinputdrop.h"

#include <QWidget>

namespace
{

// A box that would open while the program waits for the server opens once the wait is over.
void tell(const QString &text)
{
    if (!text.isEmpty())
        serverwait::afterWait([text] {
            Messages::show(QApplication::activeWindow(), text, Messages::Icon::Warning);
        });
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    failurereport::setTeller(tell);
    m_inputDrop = XInputDrop::forThisProgram();
    serverwait::setQueuedInputDrop(m_inputDrop.get());
}

Application::~Application()
{
    serverwait::setQueuedInputDrop(nullptr);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // A modal window waits on the operator, whoever opened it.
    if (event->type() == QEvent::Show && receiver->isWidgetType()) {
        const auto *widget = static_cast<QWidget *>(receiver);
        if (widget->isWindow() && widget->isModal())
            operatorwait::check(widget->windowTitle());
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        tell(failurereport::operatorText(error));
    }
    return true;
}
