#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// Places a window over the middle of the owner's main window, or of the screen while that is
// not shown yet. Call it once the window has its size.
void centreOnMainWindow(QWidget *popup, QWidget *owner);

// Every modal dialog of the program runs through here, so that tests can answer a dialog
// without a running event loop, as Messages::setInterceptor lets them answer message boxes.
namespace ModalRun
{

using Runner = std::function<int(QDialog &)>;
// Shows the dialog modally (or hands it to the runner) and answers its result code.
int exec(QDialog &dialog);
// While set, the runner answers in place of QDialog::exec.
void setRunner(Runner runner);

} // namespace ModalRun

// The animation of the wait popup: a magnifier searching over a folder, 30 frames.
class FindAnimation : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FrameCount = 30;

    explicit FindAnimation(QWidget *parent = nullptr);

    void start();
    void stop();
    bool isRunning() const;
    int frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_frame = 0;
};

// The wait popup: borderless, always on top, centred on the main window,
// "系统正在处理，请稍候......" beside the animation `ani1`.
class TFormZt : public QWidget
{
    Q_OBJECT
public:
    explicit TFormZt(QWidget *owner = nullptr);

    static QString waitText(); // "系统正在处理，请稍候......"

    FindAnimation *ani1 = nullptr;
    QLabel *Label1 = nullptr;
};

// The wait popup's global: set while a long query runs, null otherwise.
TFormZt *FormZt();

// A long query's wait popup, for the life of the object: made when FormZt is empty, animated,
// shown and painted before the query starts; stopped, freed and FormZt cleared afterwards.
//
//     { WaitPopup wait(this); query.open(); }
class WaitPopup
{
public:
    explicit WaitPopup(QWidget *caller);
    ~WaitPopup();
    WaitPopup(const WaitPopup &) = delete;
    WaitPopup &operator=(const WaitPopup &) = delete;
};

// The progress popup of long batches: borderless, always on top, centred on the main window,
// caption "时度条"; a text, a bar from 0 to 100 that moves one step per item, and "取消".
class TFormJdt : public QWidget
{
    Q_OBJECT
public:
    explicit TFormJdt(QWidget *owner = nullptr);

    // Set by "取消"; the running loop stops at its next item.
    bool Cancelled = false;

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button1 = nullptr; // "取消"

    // One step of the bar; past its end the bar starts again from the beginning.
    void StepIt();
};

// The progress popup's global: set while a batch runs.
TFormJdt *FormJdt();

// A long batch with the progress popup, for the life of the object: the calling window is
// disabled, the popup shows with the first text; each next() lets the event loop run (which is
// how "取消" gets through) once RedrawInterval has passed since it last ran, so a batch of
// quick items is not held up by redrawing the popup for each; then it answers false when the
// batch is cancelled, otherwise sets the bar to the fraction done and statusText() of it. The
// end frees the popup and enables the caller.
//
//     ProgressRun progress(this, ProgressRun::statusText(0, n));
//     for (int i = 0; i < n && progress.next(i + 1, n); ++i)
//         work(i);
class ProgressRun
{
public:
    ProgressRun(QWidget *caller, const QString &text);
    ~ProgressRun();
    ProgressRun(const ProgressRun &) = delete;
    ProgressRun &operator=(const ProgressRun &) = delete;

    // The event loop's turn comes at most this often while items keep coming.
    static constexpr int RedrawInterval = 100; // milliseconds

    bool next(int done, int total);
    bool cancelled() const;
    TFormJdt *popup() const { return m_popup.get(); }

    // "当前处理状态：" + done + "/" + total, the text the batch windows show.
    static QString statusText(int done, int total);

private:
    void serveEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

    QPointer<QWidget> m_caller;
    std::unique_ptr<TFormJdt> m_popup;
    QElapsedTimer m_served;
};
