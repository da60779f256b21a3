#pragma once

#include <QDeadlineTimer>
#include <functional>

// The socket of the client whose request the current thread runs. A statement
// that runs long asks it whether the client is still there, so the work of a
// client that left stops at once instead of holding locks until it ends. The
// same holds for every statement once the server is stopping.
namespace clientwatch
{

struct Slot;

// Set by the session around each request; -1 when no client waits.
void setSocket(int descriptor);
// True once the client has closed its side or the connection broke, or the
// server is stopping.
bool clientGone();
// True once the client of `descriptor` has closed its side or the connection broke.
bool hungUp(int descriptor);

// The server is stopping: every running statement ends, every new one at once.
void stopAll();
bool stopping();

// Watches the client for the lifetime of a scope.
class Scope
{
public:
    explicit Scope(int descriptor) { setSocket(descriptor); }
    ~Scope() { setSocket(-1); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

// For work that cannot ask by itself (a statement running inside the database
// server): while the scope lives, another thread calls `cancel` once, as soon as
// the current thread's client leaves, the server stops or the deadline passes
// (whatever the work itself was told of its time). `cancel` must be safe to call
// from another thread; the scope's end waits for a call under way. The work asks
// clientGone() once the scope is made, before it starts.
class CancelWhileRunning
{
public:
    CancelWhileRunning(std::function<void()> cancel, QDeadlineTimer deadline);
    ~CancelWhileRunning();
    CancelWhileRunning(const CancelWhileRunning &) = delete;
    CancelWhileRunning &operator=(const CancelWhileRunning &) = delete;

private:
    Slot *m_slot = nullptr; // none: nothing watched
};

} // namespace clientwatch
