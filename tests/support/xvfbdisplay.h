#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// An X server of the test's own, without a screen (Xvfb), on the first free display number,
// for tests of what an operator does through the window system: started before the program's
// application, which then runs its windows on it (the xcb platform).
class XvfbDisplay
{
public:
    XvfbDisplay()
    {
        // Xvfb picks the number itself and writes it to the descriptor named.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        QByteArray number;
        while (!number.endsWith('\n') && m_server.waitForReadyRead(30000))
            number += m_server.readAllStandardOutput();
        if (!number.trimmed().isEmpty())
            m_name = ':' + number.trimmed();
    }
    ~XvfbDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
        m_server.waitForFinished();
    }
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // ":N"; empty when the server did not start.
    QByteArray name() const { return m_name; }

    // Points this process's application, made after this call, at the display.
    void useForThisProgram() const
    {
        qputenv("DISPLAY", m_name);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }

private:
    QProcess m_server;
    QByteArray m_name;
};
