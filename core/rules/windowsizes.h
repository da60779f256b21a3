#pragma once

#include <QSize>
#include <QString>

// The size each kind of child window had when the operator last closed it, kept in
// windowsize.ini beside the program so that a window opens as it was left.
class WindowSizes
{
public:
    explicit WindowSizes(const QString &programFolder);

    // Invalid when the window class was never closed here.
    QSize remembered(const QString &windowClass) const;
    void remember(const QString &windowClass, const QSize &size);

private:
    QString m_path;
};
