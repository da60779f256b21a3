#pragma once

#include <QString>
#include <functional>

class RemoteConnection;

// Nothing writes to a company outside the one save: a write sent beside it would miss what the
// save gives every write (a deadlock's second run, the look-up after a lost commit answer, the
// failure told with its reason). A program's connection that is sent a write outside a save's
// transaction (a statement that inserts, updates, deletes or changes the schema, wherever in
// its text that stands, or a call of a server procedure) is judged before the write reaches
// the server: in checked builds (debug builds, and the tests, which turn the check on) the
// program stops at once, naming the write, so a window that writes beside the save fails where
// it writes; a shipped program notes it in its log file (setLogFile) and goes on. The two
// requests that change a company as a whole and cannot run in a transaction, a step of the
// schema upgrade and a restore, pass only in the company's upkeep (`Upkeep`), and are judged
// alike anywhere else.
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

// The company's upkeep on `connection` while it lasts: the schema upgrade at the login, a
// restore of a backup. Only the requests that change the company as a whole pass in it.
class Upkeep
{
public:
    explicit Upkeep(const RemoteConnection &connection);
    ~Upkeep();
    Upkeep(const Upkeep &) = delete;
    Upkeep &operator=(const Upkeep &) = delete;

private:
    const RemoteConnection &m_connection;
};

// Whether `sql` changes what is stored: a statement with an insert, update, delete, merge or
// replace anywhere in it (a common table expression's, after comments or parentheses), a change
// of the schema (a comment stored on a table among them), a sequence drawn (its function's name
// quoted or not), or a procedure called. Comments, texts and quoted names do not count; an
// "update" counts unless it ends a select's locking clause ("for update").
bool writes(const QString &sql);

// What a request other than a statement is.
enum class Request {
    Procedure,    // a server procedure (each one the server offers writes: it draws a number)
    WholeCompany, // a step of the schema upgrade, a restore
};

// Called by the connection before it sends `sql`.
void check(const RemoteConnection &connection, const QString &sql);
// Called by the connection before it sends request `what` (a procedure's or plug-in's name).
void check(const RemoteConnection &connection, Request request, const QString &what);
void setChecked(bool on);
// What a refused write does in a checked build: the program stops, unless a test hears the
// refusal here (and throws, so that the write is not sent). An empty one restores the stop.
// In a shipped program the write is noted in the log file (below) and sent.
void setRefusal(std::function<void(const QString &write)> refusal);
// The file a shipped program notes such a write in, a line each with its time, added at its end
// (its folder made when missing; a link is never written through). Empty: standard error only.
void setLogFile(const QString &path);
// The program's log file in its folder `programFolder`.
QString logFileIn(const QString &programFolder);

// A row a save takes (an update that sets a column to itself, which the save holds to its
// commit so that a second writer waits), heard in checked builds: the tests hold every take to
// its place in the one order saves take their rows in. `save` tells one outermost save (each
// run of its statements) from every other, so that the order starts afresh with each.
struct Take {
    quint64 save = 0;
    QString table;
};
// An empty one hears nothing.
void setTakeHeard(std::function<void(const Take &take)> heard);
// The table `sql` takes a row of, or an empty text when it is no take.
QString takenTable(const QString &sql);

} // namespace writecheck
