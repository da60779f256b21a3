#pragma once

#include <QString>
#include <functional>

// What the operator sees while the program waits for the application server. A wait of the
// program's own thread that lasts ShownAfterMs shows the program's sign (a wait cursor, a line
// saying what it waits for); from then on the windows keep painting and their timers run, while
// what the operator types or clicks, and a request to close a window, goes to nobody: none of it
// was meant for what the window shows once the wait is over. Short waits show nothing and hold
// nothing back.
class ServerWaitSign
{
public:
    virtual ~ServerWaitSign() = default;
    virtual void show(const QString &what) = 0;
    // `inputDropped`: the operator pressed a key, clicked or asked to close a window meanwhile,
    // and the sign says it was not done.
    virtual void hide(bool inputDropped) = 0;
};

// Where the window system keeps input queued for the program on its own (X does, in its
// connection), the operator's input of a wait is dropped there as it comes in, up to what the
// window system queued before the wait's end, whenever the program reads it.
class QueuedInputDrop
{
public:
    virtual ~QueuedInputDrop() = default;
    // From now on keys, clicks and close requests are dropped as they come in.
    virtual void start() = 0;
    // Runs the program's events until all the window system had queued before this call has
    // come in, then drops no more; answers how many presses and close requests it dropped.
    virtual int finish() = 0;
};

namespace serverwait
{

constexpr int ShownAfterMs = 500;

// The program's sign; without one (and on every other thread) a wait blocks as it is.
void setSign(ServerWaitSign *sign);
ServerWaitSign *sign();
// The window system's part of the drop, when it has one.
void setQueuedInputDrop(QueuedInputDrop *drop);

// Waits until `ready(sliceMs)`, which waits itself up to `sliceMs`, says so; false when the
// server has said nothing for `timeoutMs`: counted from the start of the outermost wait this one
// is part of, or from the last time the server was heard in it (heard()). So a request, the
// connection made again for it and its second try, or a save and the question of how its lost
// commit ended, all hold the one limit between them.
bool await(const std::function<bool(int sliceMs)> &ready, int timeoutMs, const QString &what);
// The server answered something: the limit of the wait runs anew from here.
void heard();
// How much of `limitMs` the server may still stay silent in the wait in progress.
qint64 silenceLeft(int limitMs);
// Lets `ms` pass as a wait for the server.
void pause(int ms, const QString &what);

// A wait made of several requests and pauses: the sign shows ShownAfterMs after the outermost
// scope began and says what the innermost one that names something waits for; it stays until
// the outermost ends. An outermost scope that goes on from a wait the server left unanswered
// gives it `silentAlreadyMs`: its requests have only the rest of the limit.
class Scope
{
public:
    explicit Scope(const QString &what, qint64 silentAlreadyMs = 0);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    bool m_signed;
};

// Whether the program's thread runs its events inside a wait now.
bool inside();
// Runs `then` now, or once the program's thread is out of every wait: what must not reach the
// operator while the program waits (a message box would open in the middle of a request).
void afterWait(std::function<void()> then);

} // namespace serverwait
