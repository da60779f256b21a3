/*
 * Turns a save's waiting notices into a busy state of the widget's top-level window. true sets the
 * wait cursor, disables the window and shows the status line; false clears them again. The window
 * is held by QPointer, so a notice that comes after the widget is gone does nothing. Each true
 * pushes an override cursor that only a later false restores.
 */
#include "savewait.h"

#include "documentsave.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>

void showSaveWaits(DocumentSave &save, QWidget *window)
{
    save.waiting = saveWaitsShown(window);
}

std::function<void(bool waiting)> saveWaitsShown(QWidget *window)
{
    return [window = QPointer<QWidget>(window)](bool waiting) {
        if (!window)
            return;
        QWidget *top = window->window();
        auto *main = qobject_cast<QMainWindow *>(top);
        if (waiting) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            top->setEnabled(false);
            if (main) {
                main->statusBar()->showMessage(
                    QStringLiteral("与应用服务器的连接中断，正在查询刚才的保存是否完成，请稍候……"));
                // repaint draws the message at once rather than at a later pass of the event loop.
                main->statusBar()->repaint();
            }
            return;
        }
        // Input that came while the window was disabled is dropped, not acted on now.
        QApplication::processEvents();
        if (main)
            main->statusBar()->clearMessage();
        top->setEnabled(true);
        QApplication::restoreOverrideCursor();
    };
}
