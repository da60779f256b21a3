#include "serverwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <memory>

namespace serverwait
{

namespace
{

// How long the wait for the server runs without the program's events once the sign shows:
// the clock and the painting lag at most this much.
constexpr int EventSliceMs = 20;

// The operator's keys and clicks that come while the sign shows go to nobody: none of them was
// meant for what the window shows once the wait is over. The window system's own queue keeps
// them back meanwhile (ExcludeUserInputEvents); they are let out into this at the wait's end.
class InputDrop : public QObject
{
public:
    InputDrop() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputDrop() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputDrop(const InputDrop &) = delete;
    InputDrop &operator=(const InputDrop &) = delete;

    bool eventFilter(QObject *, QEvent *event) override
    {
        // A key's shortcut reaches its command as an event of the program's own.
        if (event->type() == QEvent::Shortcut || event->type() == QEvent::ShortcutOverride)
            return true;
        if (!event->spontaneous())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
};

// The waits of the program's thread; only that thread touches it.
struct Waits {
    ServerWaitSign *sign = nullptr;
    int depth = 0;         // scopes and waits, nested
    QElapsedTimer started; // since the outermost began
    QString what;          // what the outermost waits for
    bool shown = false;
    std::unique_ptr<InputDrop> inputDrop; // while the sign shows
    int running = 0;                      // the program's events are running inside a wait
    QList<std::function<void()>> afterwards;
};

Waits &waits()
{
    static Waits w;
    return w;
}

bool onProgramThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool signed_()
{
    return waits().sign && onProgramThread();
}

void runEvents(QEventLoop::ProcessEventsFlags flags)
{
    Waits &w = waits();
    ++w.running;
    try {
        QCoreApplication::processEvents(flags);
    } catch (...) {
        --w.running;
        throw;
    }
    --w.running;
}

void end()
{
    Waits &w = waits();
    try {
        if (w.inputDrop)
            runEvents(QEventLoop::AllEvents);
    } catch (...) {
        // the input held back is gone either way
    }
    w.inputDrop.reset();
    if (w.shown) {
        w.shown = false;
        if (w.sign)
            w.sign->hide();
    }
    // From the event loop, not from inside whatever the wait was part of (a transaction).
    for (std::function<void()> &then : w.afterwards)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [then = std::move(then)] { afterWait(then); },
            Qt::QueuedConnection);
    w.afterwards.clear();
}

void enter(const QString &what)
{
    Waits &w = waits();
    if (w.depth++ == 0) {
        w.started.start();
        w.what = what;
    }
}

void leave()
{
    if (--waits().depth == 0)
        end();
}

qint64 untilShown()
{
    return ShownAfterMs - waits().started.elapsed();
}

} // namespace

void setSign(ServerWaitSign *sign)
{
    waits().sign = sign;
}

ServerWaitSign *sign()
{
    return waits().sign;
}

bool await(const std::function<bool(int sliceMs)> &ready, int timeoutMs, const QString &what)
{
    if (!signed_())
        return ready(timeoutMs);
    const Scope scope(what);
    Waits &w = waits();
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Until the sign is due the wait blocks: a quick answer shows nothing and holds no
        // input back.
        const qint64 due = untilShown();
        const qint64 slice = std::min(deadline.remainingTime(), due > 0 ? due : EventSliceMs);
        if (ready(int(std::max<qint64>(slice, 0))))
            return true;
        if (deadline.hasExpired())
            return false;
        if (untilShown() > 0)
            continue;
        if (!w.shown) {
            w.shown = true;
            w.inputDrop = std::make_unique<InputDrop>();
            w.sign->show(w.what);
        }
        runEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void pause(int ms, const QString &what)
{
    if (!signed_()) {
        QThread::msleep(ulong(ms));
        return;
    }
    await(
        [](int slice) {
            QThread::msleep(ulong(slice));
            return false;
        },
        ms, what);
}

Scope::Scope(const QString &what) : m_counted(signed_())
{
    if (m_counted)
        enter(what);
}

Scope::~Scope()
{
    if (m_counted)
        leave();
}

bool inside()
{
    return onProgramThread() && waits().running > 0;
}

void afterWait(std::function<void()> then)
{
    if (inside())
        waits().afterwards.append(std::move(then));
    else
        then();
}

} // namespace serverwait
