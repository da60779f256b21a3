#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

// The text of a PDF file as pdftotext lays it out.
inline QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Fails the test, naming the missing text, unless `text` holds every one of `expected`.
inline void verifyContains(const QString &text, const QStringList &expected)
{
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + u'\n' + text));
}
