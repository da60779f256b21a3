#include "statuswaitsign.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace
{
// How long the line that input was dropped stays, unless something else takes the panel.
constexpr int DroppedInputShownMs = 10000;
} // namespace

StatusWaitSign::StatusWaitSign(QLabel *panel) : m_panel(panel)
{
    serverwait::setSign(this);
}

StatusWaitSign::~StatusWaitSign()
{
    hide(false);
    if (serverwait::sign() == this)
        serverwait::setSign(nullptr);
}

void StatusWaitSign::show(const QString &what)
{
    if (!m_shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_shown = true;
    if (m_panel)
        m_panel->setText(what);
}

void StatusWaitSign::hide(bool inputDropped)
{
    if (!m_shown)
        return;
    m_shown = false;
    QApplication::restoreOverrideCursor();
    if (inputDropped)
        m_droppedShownUntil = QDeadlineTimer(DroppedInputShownMs);
    if (!m_panel)
        return;
    // A wait that follows at once (the next request of the same command) leaves the line.
    if (m_droppedShownUntil.hasExpired()) {
        m_panel->clear();
        return;
    }
    const QString text = droppedInputText();
    m_panel->setText(text);
    QLabel *panel = m_panel;
    QTimer::singleShot(m_droppedShownUntil.remainingTime(), panel, [panel, text] {
        if (panel->text() == text)
            panel->clear();
    });
}

QString StatusWaitSign::droppedInputText()
{
    return QStringLiteral("等待应用服务器期间的按键、点击和关闭已忽略，请重新操作");
}
