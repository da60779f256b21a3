/*
 * Tests per-company transfer folders. Files move through RemoteConnection's upload, download and
 * the Zip plugin call, and the server's transfer directory is then read straight from disk.
 * withCaps sets two caps: the bytes one upload may hold and the bytes the whole folder may hold.
 * localFile and downloaded move content between a local temporary directory and the server. The
 * last test checks that partial files are removed when their client leaves and when the server
 * starts again.
 */
#include "backupzip.h"
#include "rawclient.h"
#include "testregistry.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

// max_upload_bytes caps a single file; max_transfer_folder_bytes caps the sum of what the folder
// holds.
TestServer::Setup withCaps(qint64 maxUpload, qint64 maxFolder)
{
    return withSettings({{QStringLiteral("max_upload_bytes"), maxUpload},
                         {QStringLiteral("max_transfer_folder_bytes"), maxFolder}});
}

// Writes content under name in dir and returns the path. A failed write stops the whole run with
// qFatal, because this is setup and not the behaviour under test.
QString localFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QStringList transferredFiles(const QString &folder)
{
    // Hidden files are listed too, and names are sorted, so any leftover file shows up in the
    // comparison.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Each call overwrites the same local file, "downloaded". A RemoteError from download propagates
// to the caller. A file that cannot be opened yields an empty array.
QByteArray downloaded(RemoteConnection &c, const QString &name, const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("downloaded"));
    c.download(name, path);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each company has a transfer folder of its own, found by the server from the
// session; what an upload or an unpacking may put there is capped, and what an
// unfinished one leaves is removed.
class TestTransferFolders : public QObject
{
    Q_OBJECT

private slots:
    void companiesHaveFoldersOfTheirOwn()
    {
        TestServer server(TestServer::Backend::Sqlite);
        server.addCompany(QStringLiteral("other"));
        QTemporaryDir local;
        RemoteConnection b;
        b.open(server.options(QStringLiteral("other")));
        const QByteArray bContent("company B's backup");
        b.upload(localFile(local, QStringLiteral("b"), bContent), QStringLiteral("backup.zip"));
        auto a = server.connect();
        // Company A's folder has no backup.zip, so its download is refused. A's upload of the same
        // name must then leave B's copy untouched.
        QVERIFY_THROWS_EXCEPTION(RemoteError, downloaded(*a, QStringLiteral("backup.zip"), local));
        a->upload(localFile(local, QStringLiteral("a"), "company A's"),
                  QStringLiteral("backup.zip"));
        QCOMPARE(downloaded(b, QStringLiteral("backup.zip"), local), bContent);
        QCOMPARE(transferredFiles(server.transferDir(QStringLiteral("other"))),
                 QStringList{QStringLiteral("backup.zip")});
    }

    void uploadsAreCapped_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<bool>>("stored");
        // One file may hold 1 MiB, the folder 2 MiB.
        QTest::newRow("a file at the cap") << QList<qint64>{MiB} << QList<bool>{true};
        // One byte over the 1 MiB per-file cap.
        QTest::newRow("a file over the cap") << QList<qint64>{MiB + 1} << QList<bool>{false};
        // Two files of 900 KiB make 1800 KiB, within 2048 KiB. A third would make 2700 KiB, so the
        // folder cap refuses it even though the file is under the per-file cap.
        QTest::newRow("the folder filled")
            << QList<qint64>{900 * KiB, 900 * KiB, 900 * KiB} << QList<bool>{true, true, false};
    }
    void uploadsAreCapped()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<bool>, stored);
        TestServer server(TestServer::Backend::Sqlite, withCaps(MiB, 2 * MiB));
        auto c = server.connect();
        QTemporaryDir local;
        QStringList expected;
        for (int i = 0; i < sizes.size(); ++i) {
            const QString name = QStringLiteral("file%1.zip").arg(i);
            const QString path = localFile(local, name, QByteArray(sizes[i], 'x'));
            if (stored[i]) {
                c->upload(path, name);
                expected << name;
            } else {
                QVERIFY_THROWS_EXCEPTION(RemoteError, c->upload(path, name));
            }
            // Checked after every step, so a refused upload must leave neither its file nor a
            // partial one behind.
            QCOMPARE(transferredFiles(server.transferDir()), expected);
        }
        QVERIFY(c->ping() >= 0);
    }

    void anArchiveUnpacksWithinTheCaps()
    {
        TestServer server(TestServer::Backend::Sqlite, withCaps(MiB, 2 * MiB));
        auto c = server.connect();
        QTemporaryDir local;
        // Zeros pack small: the archive passes the upload cap, its content does not.
        const QString archive = local.filePath(QStringLiteral("big.zip"));
        // The local packing gets its own TransferFolder with limits above the server's, so only
        // the server's caps are tested.
        const TransferFolder packing(local.path(), QStringLiteral("packing"),
                                     {4 * MiB, 4 * MiB, 100});
        backupzip::pack(archive,
                        {localFile(local, QStringLiteral("big.bin"), QByteArray(MiB + 1, '\0'))},
                        packing);
        c->upload(archive, QStringLiteral("big.zip"));
        // The archive itself is small, but unpacking it would write MiB + 1 bytes, over the 1 MiB
        // cap. The call must be refused and leave only the archive in the folder.
        QVERIFY_THROWS_EXCEPTION(
            RemoteError, c->pluginCall(QStringLiteral("Zip"),
                                       {{"ZipMode", 1}, {"ZipFile", QStringLiteral("big.zip")}}));
        QCOMPARE(transferredFiles(server.transferDir()), QStringList{QStringLiteral("big.zip")});
        QVERIFY(c->ping() >= 0);
    }

    void unfinishedUploadsLeaveNothing()
    {
        TestServer server(TestServer::Backend::Sqlite);
        {
            RawClient leaving(server.port());
            QVERIFY(leaving.logIn(server.connectionName(), server.secret()));
            QCborMap chunk;
            chunk.insert(QStringLiteral("name"), QStringLiteral("half.zip"));
            chunk.insert(QStringLiteral("offset"), 0);
            chunk.insert(QStringLiteral("data"), QByteArray(1000, 'x'));
            chunk.insert(QStringLiteral("last"), false);
            // One chunk marked not last. The server keeps it as the name plus ".part" until the
            // upload ends.
            QVERIFY(leaving.request(QStringLiteral("upload"), chunk));
            QCOMPARE(transferredFiles(server.transferDir()),
                     QStringList{QStringLiteral("half.zip.part")});
        }
        // The raw client's connection closed when it went out of scope. QTRY_COMPARE waits for the
        // server to notice and remove the part file.
        QTRY_COMPARE(transferredFiles(server.transferDir()), QStringList());

        // What a server that stopped mid-upload left is gone when it starts again.
        server.kill();
        // Empty files with the suffixes a stopped upload, unpacking or write would leave. start()
        // must clear them, since the folder is compared at once without retrying.
        for (const char *left : {"crashed.zip.part", "x.zip.unzip", "b.zip.writing"}) {
            QFile file(QDir(server.transferDir()).filePath(QLatin1String(left)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        server.start();
        QCOMPARE(transferredFiles(server.transferDir()), QStringList());
    }
};

QINTRA_TEST(TestTransferFolders)
#include "tst_transferfolders.moc"
