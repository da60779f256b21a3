#pragma once

#include <functional>

class QString;
class RemoteConnection;

// Nothing writes to a company outside the one save: a write sent beside it would miss what the
// save gives every write (a deadlock's second run, the look-up after a lost commit answer, the
// failure told with its reason). In checked builds (debug builds, and the tests, which turn the
// check on) a program's connection that is sent an insert, an update, a delete or a change of
// the schema outside a save's transaction stops the program at once, naming the statement,
// before it reaches the server; so a window that writes beside the save fails where it writes.
namespace writecheck
{

// The connections checked: the program's own (a data module's), not a test's hands.
void watch(const RemoteConnection &connection);
void unwatch(const RemoteConnection &connection);

// A save's transaction on `connection` while it lasts: the statements sent meanwhile are the
// save's. Scopes nest, as a save joined to an open one does.
class Saving
{
public:
    explicit Saving(const RemoteConnection &connection);
    ~Saving();
    Saving(const Saving &) = delete;
    Saving &operator=(const Saving &) = delete;

private:
    const RemoteConnection &m_connection;
};

// Whether `sql` changes what is stored: an insert, update or delete, or a change of the schema.
bool writes(const QString &sql);
// Called by the connection before it sends `sql`.
void check(const RemoteConnection &connection, const QString &sql);
void setChecked(bool on);
// What a refused write does: the program stops, unless a test hears the refusal here (and
// throws, so that the statement is not sent). An empty one restores the stop.
void setRefusal(std::function<void(const QString &sql)> refusal);

// The table of each row a save takes (an update that sets a column to itself, which the save
// holds to its commit so that a second writer waits), heard in checked builds: the tests hold
// every take to the one order saves take their rows in. An empty one hears nothing.
void setTakeHeard(std::function<void(const QString &table)> heard);
// The table `sql` takes a row of, or an empty text when it is no take.
QString takenTable(const QString &sql);

} // namespace writecheck
