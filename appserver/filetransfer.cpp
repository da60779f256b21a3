#include "filetransfer.h"

#include "remoteconnection.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

TransferFolder::TransferFolder(const QString &path) : m_path(QDir::cleanPath(path))
{
    QDir().mkpath(m_path);
}

QString TransferFolder::resolve(const QString &name) const
{
    static const QRegularExpression device(
        QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString n = name.trimmed();
    bool bad = n.isEmpty() || n == QLatin1String(".") || n.contains(QLatin1String(".."))
               || n.contains(u'/') || n.contains(u'\\') || n.contains(u':')
               || device.match(n).hasMatch() || n.size() > 200;
    for (QChar c : n)
        bad = bad || c.unicode() < 0x20;
    if (bad)
        throw RemoteError(QStringLiteral("文件名不允许：%1").arg(name));
    const QString full = m_path + u'/' + n;
    QFileInfo info(full);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        throw RemoteError(QStringLiteral("文件名不允许：%1").arg(name));
    const QString folder = QFileInfo(m_path).canonicalFilePath();
    if (info.exists() && QFileInfo(info.canonicalFilePath()).absolutePath() != folder)
        throw RemoteError(QStringLiteral("文件名不允许：%1").arg(name));
    return full;
}
