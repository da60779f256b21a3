/*
 * Replays every file in the seed folder and in the regression folder, except .md files, through
 * feedWireInput on a thread whose stack size is Session::StackSize. The data slot adds one row per
 * file, and seeds are marked as well formed. The test slot then checks three things: the decoding
 * finishes within a minute, it never counts more requests than frames, and each seed yields at
 * least one request or one result row.
 */
#include "session.h"
#include "testregistry.h"
#include "wireinput.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

// Inputs the fuzzer found troublesome, and its seeds, go through the same
// decoding again, on a thread with a session's small stack.
class TestFuzzRegressions : public QObject
{
    Q_OBJECT

    static void addInputs(const QString &folder, bool wellFormed)
    {
        const QDir dir(QStringLiteral(QINTRA_SOURCE_DIR) + u'/' + folder);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            if (name.endsWith(QLatin1String(".md")))
                continue;
            QFile f(dir.filePath(name));
            // qFatal ends the whole run, so an unreadable input cannot silently drop its row.
            if (!f.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(f.fileName()));
            QTest::addRow("%s/%s", qPrintable(folder), qPrintable(name))
                << f.readAll() << wellFormed;
        }
    }

private slots:
    void inputsDecodeWithoutHarm_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("wellFormed"); // a seed: a good request or result rows
        addInputs(QStringLiteral("appserver/fuzz/seeds"), true);
        addInputs(QStringLiteral("tests/appserver/fuzz-regressions"), false);
    }
    void inputsDecodeWithoutHarm()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, wellFormed);
        WireInputSummary summary;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            summary = feedWireInput(reinterpret_cast<const uint8_t *>(input.constData()),
                                    size_t(input.size()));
        }));
        // The stack size must be set before start(), because it only takes effect when the thread
        // is created.
        thread->setStackSize(Session::StackSize);
        thread->start();
        // A decoding that hangs fails here after sixty seconds instead of blocking the run.
        QVERIFY(thread->wait(60000));
        QVERIFY(summary.requests <= summary.frames);
        if (wellFormed)
            QVERIFY(summary.requests >= 1 || summary.resultRows >= 1);
    }
};

QINTRA_TEST(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"
