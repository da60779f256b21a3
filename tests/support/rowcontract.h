#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QTest>

// A contract number of its own for the running data row: a row's tag is often longer than
// the 15 bytes a contract number holds, and the rows of one company must not share one.
inline QString rowContractNumber()
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(QTest::currentDataTag()), QCryptographicHash::Md5)
            .toHex()
            .left(12));
}
