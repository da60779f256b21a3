#include "serverwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QStringList>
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

// The operator's keys, clicks and close requests that reach the program's objects while the sign
// shows go to nobody. Counted are those the operator means as an act: presses, wheel turns, close
// requests; moves and releases go silently.
class InputDrop : public QObject
{
public:
    InputDrop() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputDrop() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputDrop(const InputDrop &) = delete;
    InputDrop &operator=(const InputDrop &) = delete;

    int acts() const { return m_acts; }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        // A key's shortcut reaches its command as an event of the program's own, and typed
        // Chinese reaches its field from the input method so.
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
            return true;
        default:
            break;
        }
        if (!event->spontaneous())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::Close:
        case QEvent::Drop:
            ++m_acts;
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return true;
        default:
            return false;
        }
    }

private:
    int m_acts = 0;
};

// How long the server has been silent in the outermost wait of a thread.
struct Silence {
    int depth = 0;
    QElapsedTimer since;
    qint64 before = 0; // silent already when the outermost began

    qint64 elapsed() const { return before + since.elapsed(); }
};

Silence &silence()
{
    thread_local Silence s;
    return s;
}

// The waits of the program's thread with its sign; only that thread touches it.
struct Waits {
    ServerWaitSign *sign = nullptr;
    QueuedInputDrop *queuedDrop = nullptr;
    int depth = 0;         // scopes and waits, nested
    QElapsedTimer started; // since the outermost began
    QStringList what;      // what each scope waits for, the innermost last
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

// What the sign says: the innermost scope that names something.
QString shownText()
{
    const QStringList &what = waits().what;
    const auto named =
        std::find_if(what.crbegin(), what.crend(), [](const QString &w) { return !w.isEmpty(); });
    return named == what.crend() ? QString() : *named;
}

// Runs `events` as the program's events inside a wait.
template <typename Events> auto running(Events events)
{
    Waits &w = waits();
    ++w.running;
    struct Done {
        int &running;
        ~Done() { --running; }
    } done{w.running};
    return events();
}

void runEvents()
{
    running([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

// The input of the wait that is still on its way is dropped too; then the sign goes.
int dropHeldInput()
{
    Waits &w = waits();
    if (!w.inputDrop)
        return 0;
    int acts = 0;
    try {
        if (w.queuedDrop)
            acts += running([&] { return w.queuedDrop->finish(); });
        // What the toolkit queued of it by now reaches the filter still on.
        runEvents();
    } catch (...) {
        // what was held back is gone either way
    }
    acts += w.inputDrop->acts();
    w.inputDrop.reset();
    return acts;
}

void end(int droppedActs)
{
    Waits &w = waits();
    if (w.shown) {
        w.shown = false;
        if (w.sign)
            w.sign->hide(droppedActs > 0);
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
    if (w.depth++ == 0)
        w.started.start();
    const QString before = shownText();
    w.what.append(what);
    if (w.shown && w.sign && !shownText().isEmpty() && shownText() != before)
        w.sign->show(shownText());
}

void leave()
{
    Waits &w = waits();
    // Dropped while the wait still counts: whatever runs meanwhile is part of it.
    const int dropped = w.depth == 1 ? dropHeldInput() : 0;
    const QString before = shownText();
    w.what.removeLast();
    if (--w.depth == 0)
        end(dropped);
    else if (w.shown && w.sign && !shownText().isEmpty() && shownText() != before)
        w.sign->show(shownText());
}

qint64 untilShown()
{
    return ShownAfterMs - waits().started.elapsed();
}

// The signed wait: blocks until the sign is due, then runs the program's events between slices.
bool waitUntil(const std::function<bool(int sliceMs)> &ready, const QDeadlineTimer &deadline)
{
    Waits &w = waits();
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
            if (w.queuedDrop)
                w.queuedDrop->start();
            w.sign->show(shownText());
        }
        runEvents();
    }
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

void setQueuedInputDrop(QueuedInputDrop *drop)
{
    waits().queuedDrop = drop;
}

bool await(const std::function<bool(int sliceMs)> &ready, int timeoutMs, const QString &what)
{
    const Scope scope(what);
    const QDeadlineTimer deadline(std::max<qint64>(silenceLeft(timeoutMs), 0));
    if (!signed_())
        return ready(int(deadline.remainingTime()));
    return waitUntil(ready, deadline);
}

void heard()
{
    Silence &s = silence();
    if (s.depth > 0) {
        s.since.start();
        s.before = 0;
    }
}

qint64 silenceLeft(int limitMs)
{
    const Silence &s = silence();
    return s.depth > 0 ? limitMs - s.elapsed() : limitMs;
}

void pause(int ms, const QString &what)
{
    if (!signed_()) {
        QThread::msleep(ulong(ms));
        return;
    }
    const Scope scope(what);
    waitUntil(
        [](int slice) {
            QThread::msleep(ulong(slice));
            return false;
        },
        QDeadlineTimer(ms));
}

Scope::Scope(const QString &what, qint64 silentAlreadyMs) : m_signed(signed_())
{
    Silence &s = silence();
    if (s.depth++ == 0) {
        s.since.start();
        s.before = silentAlreadyMs;
    }
    if (m_signed)
        enter(what);
}

Scope::~Scope()
{
    --silence().depth;
    if (m_signed)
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
