#pragma once

#include <QString>
#include <QTemporaryDir>

// Where a test saves its screenshots: the folder QINTRA_SCREENSHOTS names, for a look by eye
// (under Xvfb), or else a folder of its own that goes with it. The windows are drawn and
// grabbed in every run, so a screenshot that no longer saves fails like any other check.
class ScreenshotFolder
{
public:
    ScreenshotFolder() : m_chosen(qEnvironmentVariable("QINTRA_SCREENSHOTS")) {}
    ScreenshotFolder(const ScreenshotFolder &) = delete;
    ScreenshotFolder &operator=(const ScreenshotFolder &) = delete;

    QString path() const { return m_chosen.isEmpty() ? m_own.path() : m_chosen; }

private:
    QString m_chosen;
    QTemporaryDir m_own;
};
