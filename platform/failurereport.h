#pragma once

#include <QApplication>
#include <QString>
#include <exception>

class QWidget;

// What an operator is told of an error that no window caught: a message box in the
// system's own words, never the end of the program. Technical texts go to the log.
namespace failurereport
{

// The operator's text of an error; empty when it was told already.
QString operatorText(const std::exception &error);
// Shows the error at once.
void show(const std::exception &error, QWidget *parent = nullptr);
// Shows the error once the event being handled is done: for errors raised where
// they cannot reach whoever started the operation (a detail following its master).
void showLater(const std::exception &error);

} // namespace failurereport

// The program's application object: an error thrown out of any event handler (a
// key, a click, a timer, a slot) is shown as a message box and the program goes on.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};
