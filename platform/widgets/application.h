#pragma once

#include <QApplication>
#include <memory>

class XInputDrop;

// The program's application object: an error thrown out of any event handler (a
// key, a click, a timer, a slot) is shown as a message box and the program goes on;
// so are the errors the domain layers report for later (failurereport::showLater). On X the
// operator's input of a wait for the server is dropped where X queues it (xinputdrop.h).
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    ~Application() override;
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;
    bool notify(QObject *receiver, QEvent *event) override;

private:
    std::unique_ptr<XInputDrop> m_inputDrop;
};
