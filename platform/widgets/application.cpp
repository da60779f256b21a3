#include "application.h"

#include "failurereport.h"
#include "messages.h"

namespace
{

void tell(const QString &text)
{
    if (!text.isEmpty())
        Messages::show(QApplication::activeWindow(), text, Messages::Icon::Warning);
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    failurereport::setTeller(tell);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        tell(failurereport::operatorText(error));
    }
    return true;
}
