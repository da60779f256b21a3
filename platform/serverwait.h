#pragma once

#include <QString>
#include <functional>

// What the operator sees while the program waits for the application server. A wait of the
// program's own thread that lasts ShownAfterMs shows the program's sign (a wait cursor, a line
// saying what it waits for); from then on the windows keep painting and their timers run, while
// what the operator types or clicks is held back and dropped when the wait ends. Short waits
// show nothing and hold nothing back.
class ServerWaitSign
{
public:
    virtual ~ServerWaitSign() = default;
    virtual void show(const QString &what) = 0;
    virtual void hide() = 0;
};

namespace serverwait
{

constexpr int ShownAfterMs = 500;

// The program's sign; without one (and on every other thread) a wait blocks as it is.
void setSign(ServerWaitSign *sign);
ServerWaitSign *sign();

// Waits until `ready(sliceMs)`, which waits itself up to `sliceMs`, says so; false when
// `timeoutMs` passed first.
bool await(const std::function<bool(int sliceMs)> &ready, int timeoutMs, const QString &what);
// Lets `ms` pass as a wait for the server.
void pause(int ms, const QString &what);

// A wait made of several requests and pauses: the sign shows ShownAfterMs after the outermost
// scope began, saying what that scope waits for, and stays until it ends.
class Scope
{
public:
    explicit Scope(const QString &what);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    bool m_counted;
};

// Whether the program's thread runs its events inside a wait now.
bool inside();
// Runs `then` now, or once the program's thread is out of every wait: what must not reach the
// operator while the program waits (a message box would open in the middle of a request).
void afterWait(std::function<void()> then);

} // namespace serverwait
