#include "lockorder.h"

#include "writecheck.h"

#include <QFile>
#include <QRegularExpression>

namespace lockorder
{

QSet<QString> listedTables()
{
    QFile file(QStringLiteral(QINTRA_LOCK_ORDER_TEXT));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the order of takes cannot be read from %s", QINTRA_LOCK_ORDER_TEXT);
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("**The rows a save and a delete take"));
    const qsizetype to = text.indexOf(QStringLiteral("\n\n"), from);
    if (from < 0)
        qFatal("%s holds no paragraph on the order of takes", QINTRA_LOCK_ORDER_TEXT);
    static const QRegularExpression table(QStringLiteral("`([a-z][a-z0-9_]*)`"));
    QSet<QString> tables;
    for (const QRegularExpressionMatch &m : table.globalMatch(text.mid(from, to - from)))
        tables.insert(m.captured(1));
    return tables;
}

void holdTakesToTheList()
{
    writecheck::setTakeHeard([listed = listedTables()](const QString &taken) {
        if (!listed.contains(taken))
            qFatal("a save takes a row of %s, which the order of takes in frames/README.md does "
                   "not name",
                   qPrintable(taken));
    });
}

} // namespace lockorder
