#include "operlog.h"

#include "fieldvalue.h"

#include <QDateTime>

QString OperLog::separatorLine()
{
    return QString(53, u'-');
}

QString OperLog::newBill()
{
    return QStringLiteral("新建");
}

QString OperLog::changedBill()
{
    return QStringLiteral("变更");
}

QString OperLog::deletedBill()
{
    return QStringLiteral("删除");
}

void OperLog::begin()
{
    m_active = true;
    m_lines.clear();
}

void OperLog::addStatement(const QString &text, const LogParamList &params)
{
    if (!m_active)
        return;
    if (!text.isEmpty()) {
        // A statement of several lines stays one entry, its line breaks included.
        m_lines << text << separatorLine();
    }
    m_lines << parameterLine(params);
}

QString OperLog::content() const
{
    QString text;
    for (const QString &line : m_lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString OperLog::parameterLine(const LogParamList &params)
{
    // The separator stands before every parameter but the first and the last, so the last
    // one follows the one before it directly: stored logs read that way.
    QString line;
    const qsizetype last = params.size() - 1;
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (i != 0 && i != last)
            line += QStringLiteral("  ");
        line += params[i].first + QStringLiteral(":=") + valueText(params[i].second);
    }
    return line;
}

QString OperLog::valueText(const QVariant &value)
{
    // A null has no text of its own: the name and ":=" alone show it, and the save goes on.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("真") : QStringLiteral("假");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        // Numbers in general format, dates as yyyy-MM-dd, texts as they are.
        return fieldvalue::toText(value);
    }
}
