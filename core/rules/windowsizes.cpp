#include "windowsizes.h"

#include "inifile.h"

#include <QDir>

namespace
{

constexpr char16_t kSection[] = u"WindowSize";

} // namespace

WindowSizes::WindowSizes(const QString &programFolder)
    : m_path(QDir(programFolder).filePath(QStringLiteral("windowsize.ini")))
{
}

QSize WindowSizes::remembered(const QString &windowClass) const
{
    const QStringList parts = IniFile(m_path).readString(kSection, windowClass).split(u',');
    if (parts.size() != 2)
        return {};
    bool okWidth = false, okHeight = false;
    const QSize size(parts[0].toInt(&okWidth), parts[1].toInt(&okHeight));
    return okWidth && okHeight && size.width() > 0 && size.height() > 0 ? size : QSize();
}

// A size that cannot be written is only a comfort lost: the window opens at its own size.
void WindowSizes::remember(const QString &windowClass, const QSize &size)
{
    IniFile ini(m_path);
    ini.writeString(kSection, windowClass,
                    QString::number(size.width()) + u',' + QString::number(size.height()));
    ini.save();
}
