#pragma once

#include "serverfixture.h"

#include <QObject>

// What the operator does through the display while the program waits for a paused appserver
// (a click on the window's "关闭", digits typed into its field, a request to close the program's
// window) goes to nobody, also what reaches the program's connection just before the answer; the
// status line says so. Once the wait is over the same input acts, so the display carried it.
class TestInputDuringWait : public QObject
{
    Q_OBJECT

private slots:
    void nothingActsAfterTheWait_data();
    void nothingActsAfterTheWait();

private:
    // One demonstration company per backend for every family: a stopped server goes on.
    ServersByBackend<ConnectedData> m_servers;
};
