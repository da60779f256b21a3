#pragma once

class QString;
class RemoteConnection;

// The program never waits on its operator while it holds a transaction open on the server: a
// clerk reading a box would hold rows other operators wait for, and the server ends a
// transaction left silent. Whatever waits on the operator (a message box, a question, a list,
// a dialog) asks here first; in checked builds (debug builds, and the tests, which turn the
// check on) a wait inside a transaction stops the program at once, naming what it would show.
namespace operatorwait
{

// The connections whose transactions the operator's waits must never meet: the program's own.
void watch(const RemoteConnection &connection);
void unwatch(const RemoteConnection &connection);
// Whether a watched connection holds a transaction now.
bool insideTransaction();

// Called before the operator is made to wait on `what`.
void check(const QString &what);
void setChecked(bool on);

} // namespace operatorwait
