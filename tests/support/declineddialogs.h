#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

// While alive, every modal dialog or popup a pressed command opens outside the program's modal
// runner (the report designer, a drop-down) is put away at once, as an operator who declines it
// would.
class DeclinedDialogs
{
public:
    DeclinedDialogs()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};
