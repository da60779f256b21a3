#include "popups.h"

#include "operatorwait.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace
{

ModalRun::Runner &runner()
{
    static ModalRun::Runner current;
    return current;
}

QPointer<TFormZt> &waitGlobal()
{
    static QPointer<TFormZt> form;
    return form;
}

QPointer<TFormJdt> &progressGlobal()
{
    static QPointer<TFormJdt> form;
    return form;
}

constexpr Qt::WindowFlags kPopupFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

} // namespace

void centreOnMainWindow(QWidget *popup, QWidget *owner)
{
    QRect area;
    const QWidget *main = owner ? owner->window() : nullptr;
    // A maximised main window fills its screen's free area, even before the desktop has
    // given it that size (the login comes up as the main window first shows).
    if (main && main->isVisible() && main->isMaximized() && main->screen())
        area = main->screen()->availableGeometry();
    else if (main && main->isVisible())
        area = main->geometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        popup->move(area.center() - popup->rect().center());
}

namespace ModalRun
{

int exec(QDialog &dialog)
{
    operatorwait::check(dialog.windowTitle());
    if (runner())
        return runner()(dialog);
    return dialog.exec();
}

void setRunner(Runner r)
{
    runner() = std::move(r);
}

} // namespace ModalRun

FindAnimation::FindAnimation(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setFixedSize(64, 48);
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % FrameCount;
        update();
    });
}

void FindAnimation::start()
{
    m_timer->start();
}

void FindAnimation::stop()
{
    m_timer->stop();
}

bool FindAnimation::isRunning() const
{
    return m_timer->isActive();
}

void FindAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The folder.
    const QRectF folder(6, 14, 40, 28);
    p.setPen(QPen(QColor(0xb0, 0x8a, 0x2e), 1.2));
    p.setBrush(QColor(0xf3, 0xd0, 0x6a));
    p.drawRoundedRect(QRectF(folder.left(), folder.top() - 5, 16, 8), 2, 2);
    p.drawRoundedRect(folder, 3, 3);
    // The magnifier circles over it, one turn in FrameCount frames.
    const qreal angle = 2 * M_PI * m_frame / FrameCount;
    const QPointF centre(34 + 10 * qCos(angle), 24 + 8 * qSin(angle));
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(6, 6), centre + QPointF(13, 13));
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    p.setBrush(QColor(200, 230, 255, 170));
    p.drawEllipse(centre, 8, 8);
}

TFormZt::TFormZt(QWidget *owner) : QWidget(owner, kPopupFlags)
{
    setFixedSize(335, 94);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    ani1 = new FindAnimation(this);
    Label1 = new QLabel(waitText(), this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->addWidget(ani1);
    layout->addSpacing(12);
    layout->addWidget(Label1, 1);
    centreOnMainWindow(this, owner);
    ani1->start();
}

QString TFormZt::waitText()
{
    return QStringLiteral("系统正在处理，请稍候......");
}

TFormZt *FormZt()
{
    return waitGlobal().data();
}

WaitPopup::WaitPopup(QWidget *caller)
{
    if (!waitGlobal())
        waitGlobal() = new TFormZt(caller);
    waitGlobal()->ani1->start();
    waitGlobal()->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitPopup::~WaitPopup()
{
    if (TFormZt *form = waitGlobal().data()) {
        form->ani1->stop();
        delete form;
    }
    waitGlobal() = nullptr;
}

TFormJdt::TFormJdt(QWidget *owner) : QWidget(owner, kPopupFlags)
{
    setWindowTitle(QStringLiteral("时度条"));
    setFixedSize(395, 101);
    setAutoFillBackground(true);
    Label1 = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Button1 = new QPushButton(QStringLiteral("取消"), this);
    connect(Button1, &QPushButton::clicked, this, [this] { Cancelled = true; });
    auto *row = new QHBoxLayout;
    row->addWidget(ProgressBar1, 1);
    row->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addWidget(Label1);
    layout->addLayout(row);
    centreOnMainWindow(this, owner);
}

void TFormJdt::StepIt()
{
    const int next = ProgressBar1->value() + 1;
    ProgressBar1->setValue(next > ProgressBar1->maximum() ? ProgressBar1->minimum() : next);
}

TFormJdt *FormJdt()
{
    return progressGlobal().data();
}

ProgressRun::ProgressRun(QWidget *caller, const QString &text) : m_caller(caller)
{
    if (m_caller)
        m_caller->setEnabled(false);
    // Not a child of the caller: a disabled caller would disable its "取消" too.
    m_popup = std::make_unique<TFormJdt>();
    centreOnMainWindow(m_popup.get(), caller);
    m_popup->Cancelled = false;
    m_popup->Label1->setText(text);
    progressGlobal() = m_popup.get();
    m_popup->show();
    serveEvents(QEventLoop::ExcludeUserInputEvents);
}

ProgressRun::~ProgressRun()
{
    m_popup.reset();
    progressGlobal() = nullptr;
    if (!m_caller)
        return;
    m_caller->setEnabled(true);
    // The window that ran the batch stays in front with its result: while it was disabled the
    // area may have brought another child (the navigation chart) forward.
    for (QWidget *w = m_caller; w; w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w)) {
            if (sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
            break;
        }
}

void ProgressRun::serveEvents(QEventLoop::ProcessEventsFlags flags)
{
    // Timed from the start, so that what the loop itself takes counts towards the interval.
    m_served.start();
    QCoreApplication::processEvents(flags);
}

bool ProgressRun::next(int done, int total)
{
    if (m_served.elapsed() >= RedrawInterval)
        serveEvents();
    if (m_popup->Cancelled)
        return false;
    // The bar shows how far the batch is, whatever its length: 40 of 200 is 20 %.
    const int percent = total > 0 ? int(std::clamp<qint64>(qint64(done) * 100 / total, 0, 100)) : 0;
    // Seen at the next turn of the event loop: the bar would otherwise repaint the popup at
    // once on every new value, which costs more than many a batch's item.
    m_popup->setUpdatesEnabled(false);
    m_popup->ProgressBar1->setValue(percent);
    m_popup->Label1->setText(statusText(done, total));
    m_popup->setUpdatesEnabled(true);
    return true;
}

bool ProgressRun::cancelled() const
{
    return m_popup->Cancelled;
}

QString ProgressRun::statusText(int done, int total)
{
    return QStringLiteral("当前处理状态：%1/%2").arg(done).arg(total);
}
