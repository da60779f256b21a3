#include "statuswaitsign.h"

#include <QApplication>
#include <QLabel>

StatusWaitSign::StatusWaitSign(QLabel *panel) : m_panel(panel)
{
    serverwait::setSign(this);
}

StatusWaitSign::~StatusWaitSign()
{
    hide();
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

void StatusWaitSign::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    QApplication::restoreOverrideCursor();
    if (m_panel)
        m_panel->clear();
}
