#pragma once

#include "serverwait.h"

#include <QDeadlineTimer>
#include <QPointer>

class QLabel;

// The program's sign of a slow answer of the server, while it lives: the wait cursor, and in a
// panel of the main window's status bar what the program waits for, and afterwards for a while
// that the operator's input of the wait was not done.
class StatusWaitSign : public ServerWaitSign
{
public:
    explicit StatusWaitSign(QLabel *panel);
    ~StatusWaitSign() override;
    StatusWaitSign(const StatusWaitSign &) = delete;
    StatusWaitSign &operator=(const StatusWaitSign &) = delete;

    void show(const QString &what) override;
    void hide(bool inputDropped) override;

    static QString droppedInputText();

private:
    QPointer<QLabel> m_panel;
    bool m_shown = false;
    QDeadlineTimer m_droppedShownUntil{0}; // the line that input was dropped
};
