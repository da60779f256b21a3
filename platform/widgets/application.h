#pragma once

#include <QApplication>

// The program's application object: an error thrown out of any event handler (a
// key, a click, a timer, a slot) is shown as a message box and the program goes on;
// so are the errors the domain layers report for later (failurereport::showLater).
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
