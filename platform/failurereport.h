#pragma once

#include <QString>
#include <exception>
#include <functional>

// What an operator is told of an error that no window caught: a message in the
// system's own words, never the end of the program. Technical texts go to the log.
namespace failurereport
{

// The operator's text of an error; empty when it was told already.
QString operatorText(const std::exception &error);
// Tells the error once the event being handled is done: for errors raised where
// they cannot reach whoever started the operation (a detail following its master).
void showLater(const std::exception &error);

// How a text is told; the widget layer's application shows a message box, without
// one the text goes to the log.
using Teller = std::function<void(const QString &text)>;
void setTeller(Teller teller);

} // namespace failurereport
