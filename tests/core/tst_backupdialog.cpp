/*
 * Tests the backup and restore dialogs and their BackupSteps: file proposals, captions, Chinese
 * file-dialog columns, extension checks, cancelling, failures and full round trips against a
 * TestServer. runDialog builds a dialog, replaces its file chooser and program-ending callback,
 * intercepts every message box and records hints, progress and messages while one action-button
 * click runs the whole action. Database state is compared through fingerprint before and after
 * changeData, and both the local folder and the server's transfer folder are checked for leftover
 * files. Each test must leave the Messages interceptor and Clock reset, which cleanup does even
 * when a test fails.
 */
#include "backupdialog.h"
#include "clock.h"
#include "messages.h"
#include "remoteconnection.h"
#include "testregistry.h"
#include "testserver.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

// Registers BackupMode with the meta-type system, so it can be a QTest data column and fetched
// with QFETCH.
Q_DECLARE_METATYPE(BackupMode)

namespace
{

// The exact question and result texts that the dialog's message boxes must show, compared whole.
const QString BackupQuestion = QStringLiteral("你是否需要真的备份数据？");
const QString RestoreQuestion = QStringLiteral("你真的需要恢复数据？请确保恢复的文件的正确性。");
const QString SingleBackupQuestion = QStringLiteral("你是否需要真的备份成v2010单机版数据吗？");
const QString SingleRestoreQuestion =
    QStringLiteral("你真的需要从v2010单机版数据进行恢复吗？请确保恢复的文件的正确性。");
const QString RestoreDone = QStringLiteral("数据恢复完成，点击确定后关闭系统。请重新登录！");
const QString NotABackup = QStringLiteral("不是备份文件格式，请检查");

// One run of a dialog's action: what it showed, asked and did.
struct Run {
    QStringList hints;
    QList<int> progress;
    QStringList messages;
    // One icon per message, at the same index as its text.
    QList<Messages::Icon> icons;
    // Counts calls to the end-program callback, which runs in place of closing the real program.
    int programEnds = 0;
    // -1 means result was not set; after the click it holds the dialog's result code.
    int result = -1;
    bool actionEnabled = false;
    bool closeEnabled = false;
};

// Runs the dialog's action with `file` chosen and every question answered `answer`.
Run runDialog(RemoteConnection &rado, BackupMode mode, BackupDirection direction,
              const QString &file, Messages::Answer answer = Messages::Answer::Yes)
{
    // Called on the test's thread; the click runs the action to its end before the state is read,
    // so the run records everything the action did.
    Run run;
    std::unique_ptr<BackupDialog> dialog(
        createBackupDialog(nullptr, rado, "test", mode, direction));
    BackupSteps &steps = dialog->steps();
    // The chooser ignores the request and returns the given file; an empty string acts as a
    // cancelled file dialog.
    steps.setFileChooser([&file](QWidget *, const BackupFileRequest &) { return file; });
    steps.setEndProgram([&run] { ++run.programEnds; });
    QObject::connect(&steps, &BackupSteps::hintChanged,
                     [&run](const QString &h) { run.hints << h; });
    QObject::connect(&steps, &BackupSteps::progressChanged, [&run](int v) { run.progress << v; });
    // Only Yes/No questions take the given answer; information and error boxes are answered Ok, so
    // one answer drives every question of a run.
    Messages::setInterceptor([&run, answer](const Messages::Shown &shown) {
        run.messages << shown.text;
        run.icons << shown.icon;
        return shown.buttons == Messages::Buttons::YesNo ? answer : Messages::Answer::Ok;
    });
    dialog->actionButton()->click();
    // Cleared before returning, so later boxes in the test are not recorded into a Run that no
    // longer exists.
    Messages::setInterceptor({});
    run.result = dialog->result();
    run.actionEnabled = dialog->actionButton()->isEnabled();
    run.closeEnabled = dialog->closeButton()->isEnabled();
    return run;
}

// Sums up the data as the company name and the row counts of five tables, joined by '|', so two
// states compare as one string.
QString fingerprint(RemoteConnection &c)
{
    QStringList parts;
    // value(0) tolerates an empty table; the counts below index directly because count(*) always
    // returns one row.
    parts << c.query(QStringLiteral("select gsmc from gs_tz")).rows.value(0).value(0).toString();
    for (const char *table : {"ck", "khda", "htkzb", "fldzz", "fldmxz"})
        parts << c.query(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)))
                     .rows[0][0]
                     .toString();
    return parts.join(u'|');
}

void changeData(RemoteConnection &c)
{
    // Renames the company, adds a store row and empties fldmxz, so the name and two counts in the
    // fingerprint differ from before.
    c.exec(QStringLiteral("update gs_tz set gsmc = :n"), {{"n", QStringLiteral("改过的公司")}});
    c.exec(QStringLiteral("insert into ck (ckbh, ckmc) values ('X1', '新仓库')"));
    c.exec(QStringLiteral("delete from fldmxz"));
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Progress values move forward between `from` and `to`.
bool risesWithin(const QList<int> &values, int from, int to)
{
    // Starts from the lower bound, so {20, 30, 30, 80} within 20..80 passes, {20, 10} fails at 10
    // and an empty list passes.
    int last = from;
    for (int v : values) {
        if (v < last || v > to)
            return false;
        last = v;
    }
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString firstEntryName(const QString &archive)
{
    int code = 0;
    // Opens read-only and returns the name of entry 0, or an empty string if the file is not a
    // readable zip.
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!z)
        return {};
    const QString name = QString::fromUtf8(zip_get_name(z, 0, 0));
    // Discarding closes the archive without writing anything back to the file.
    zip_discard(z);
    return name;
}

} // namespace

// The backup and restore dialogs against a real appserver.
class TestBackupDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Resets what a test may have set, even one that failed before its own reset.
        Messages::setInterceptor({});
        Clock::setFixed({});
    }

    void proposesTheFileAndItsFolder_data()
    {
        QTest::addColumn<BackupMode>("mode");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saveSuffix");
        QTest::addColumn<QString>("typeName"); // in the file dialog's details
        QTest::newRow("archive") << BackupMode::Archive << "备份文件 (*.thr)"
                                 << "thr"
                                 << "备份文件";
        QTest::newRow("single") << BackupMode::Single << "单机版数据备份文件 (*.BAK *.bak)"
                                << "bak"
                                << "单机版数据备份文件";
    }
    void proposesTheFileAndItsFolder()
    {
        QFETCH(BackupMode, mode);
        QFETCH(QString, filter);
        QFETCH(QString, saveSuffix);
        // Fixes the clock, so the proposed name carries a known stamp: 2024-03-05 14:07:59 becomes
        // 202403051407, with the seconds dropped.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 59)));
        RemoteConnection rado;
        // The spaces around the name are trimmed before it is used in the proposal.
        BackupSteps steps(mode, rado, QStringLiteral(" pelmok "));
        steps.setProgramFolder(QStringLiteral("/opt/qintra"));
        const BackupFileRequest save = steps.fileRequest(BackupDirection::Backup);
        // Both directions start in backup_data under the program folder, with a trailing slash.
        QCOMPARE(save.folder, QStringLiteral("/opt/qintra/backup_data/"));
        QCOMPARE(save.proposedName, QStringLiteral("pelmok_202403051407"));
        QCOMPARE(save.filter, filter);
        QCOMPARE(save.defaultSuffix, saveSuffix);
        const BackupFileRequest open = steps.fileRequest(BackupDirection::Restore);
        QCOMPARE(open.folder, save.folder);
        // A restore proposes no file name; the operator picks an existing one.
        QVERIFY(open.proposedName.isEmpty());
        QCOMPARE(open.filter, filter);
    }

    // The file dialog names the backup's type, size and day in Chinese, where Qt's own columns
    // follow the computer's language ("Zip archive", "14 Dec 2026 17:15:54").
    void fileDialogSpeaksChinese_data() { proposesTheFileAndItsFolder_data(); }
    void fileDialogSpeaksChinese()
    {
        QFETCH(BackupMode, mode);
        QFETCH(QString, saveSuffix);
        QFETCH(QString, typeName);
        const QString fileName = QStringLiteral("公司_202403051407.") + saveSuffix;
        QTemporaryDir dir;
        QFile backup(dir.filePath(fileName));
        QVERIFY(backup.open(QIODevice::WriteOnly));
        // Four header bytes plus 2996 zero bytes make 3000 bytes, which the size column must show
        // as "3 KB".
        backup.write(QByteArray("PK\x03\x04", 4) + QByteArray(2996, '\0'));
        backup.close();
        const QDateTime written = QFileInfo(backup).lastModified();
        RemoteConnection rado;
        BackupSteps steps(mode, rado, QStringLiteral("test"));
        BackupFileRequest request = steps.fileRequest(BackupDirection::Restore);
        request.folder = dir.path();

        // The dialog is not native, so its model and proxy can be inspected as below.
        const std::unique_ptr<QFileDialog> dialog = backupFileDialog(nullptr, request);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        auto *files = dialog->findChild<QFileSystemModel *>();
        QVERIFY(files);
        const QAbstractProxyModel *shown = dialog->proxyModel();
        QVERIFY(shown);
        // The proxy maps the folder's source index into the rows the view shows, where the columns
        // are replaced.
        const QModelIndex folder = shown->mapFromSource(files->index(dir.path()));
        // QFileSystemModel fills in the folder in the background, so the row count is polled until
        // the file appears.
        QTRY_COMPARE(shown->rowCount(folder), 1);
        const auto cell = [&](int column) {
            return shown->index(0, column, folder).data().toString();
        };
        const auto caption = [&](int column) {
            return shown->headerData(column, Qt::Horizontal).toString();
        };
        QCOMPARE(cell(0), fileName);
        QCOMPARE((QStringList{caption(1), caption(2), caption(3)}),
                 (QStringList{"大小", "类型", "修改日期"}));
        // The date column uses a fixed yyyy-MM-dd HH:mm form with the file's own modification
        // time.
        QCOMPARE((QStringList{cell(1), cell(2), cell(3)}),
                 (QStringList{"3 KB", typeName, written.toString("yyyy-MM-dd HH:mm")}));
    }

    void dialogCaptionsFollowTheCommand_data()
    {
        QTest::addColumn<BackupMode>("mode");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("windowClass");
        // Direction 0 is backup and 1 restore, cast back to BackupDirection in the test.
        QTest::newRow("backup") << BackupMode::Archive << 0 << "备份数据"
                                << "备份"
                                << "TFormbackup";
        QTest::newRow("restore") << BackupMode::Archive << 1 << "恢复数据"
                                 << "恢复"
                                 << "TFormbackup";
        QTest::newRow("single backup")
            << BackupMode::Single << 0 << "备份数据(v2010版本以上单机版数据)"
            << "备份"
            << "TFormbackupsingle";
        QTest::newRow("single restore")
            << BackupMode::Single << 1 << "恢复数据(v2010以上版本的单机版数据)"
            << "恢复"
            << "TFormbackupsingle";
    }
    void dialogCaptionsFollowTheCommand()
    {
        QFETCH(BackupMode, mode);
        QFETCH(int, direction);
        QFETCH(QString, caption);
        QFETCH(QString, button);
        QFETCH(QString, windowClass);
        RemoteConnection rado;
        std::unique_ptr<BackupDialog> dialog(
            createBackupDialog(nullptr, rado, "test", mode, BackupDirection(direction)));
        QCOMPARE(dialog->windowTitle(), caption);
        QCOMPARE(dialog->actionButton()->text(), button);
        QCOMPARE(dialog->closeButton()->text(), QStringLiteral("关闭"));
        // The class name differs between the two modes; the test compares it by its meta-object
        // name.
        QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()), windowClass);
        // The title bar has no close button, so closing takes the dialog's own button.
        QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    }

    void namesAndProgressValues()
    {
        // The base name drops only the last suffix and folder: "ab.thr.zip" gives "ab.thr", and a
        // name with no suffix gives an empty base.
        const QList<std::pair<QString, QString>> bases{
            {"/home/op/backup_data/pelmok_202403051407.thr", "pelmok_202403051407"},
            {"C:/x/公司_1.BAK", "公司_1"},
            {"abc", ""},
            {"ab.thr.zip", "ab.thr"}};
        for (const auto &[path, base] : bases)
            QCOMPARE(BackupSteps::baseName(path), base);
        // Download maps to 20..80 as 20 + 60·done/total, upload to 0..60 as 60·done/total; (1, 3)
        // gives 40 and 20, and a total of 0 counts as done, giving 80 and 60.
        const QList<std::tuple<qint64, qint64, int, int>> progress{
            {0, 0, 80, 60}, {0, 100, 20, 0}, {50, 100, 50, 30}, {1, 3, 40, 20}, {3, 3, 80, 60}};
        for (const auto &[done, total, down, up] : progress) {
            QCOMPARE(BackupSteps::downloadProgress(done, total), down);
            QCOMPARE(BackupSteps::uploadProgress(done, total), up);
        }
    }

    // The extension is checked before anything is uploaded.
    void refusesAWrongFileBeforeUpload_data()
    {
        QTest::addColumn<BackupMode>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        // The check is case-sensitive for archives (".THR" is refused), while single mode accepts
        // both ".BAK" and ".bak".
        QTest::newRow("zip") << BackupMode::Archive << "pelmok.zip" << true;
        QTest::newRow("capital THR") << BackupMode::Archive << "pelmok.THR" << true;
        QTest::newRow("bak for archive") << BackupMode::Archive << "pelmok.bak" << true;
        QTest::newRow("thr") << BackupMode::Archive << "pelmok.thr" << false;
        QTest::newRow("single zip") << BackupMode::Single << "pelmok.zip" << true;
        QTest::newRow("single thr") << BackupMode::Single << "pelmok.thr" << true;
        QTest::newRow("single BAK") << BackupMode::Single << "pelmok.BAK" << false;
        QTest::newRow("single bak") << BackupMode::Single << "pelmok.bak" << false;
    }
    void refusesAWrongFileBeforeUpload()
    {
        QFETCH(BackupMode, mode);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        TestServer server;
        auto rado = server.connect();
        QTemporaryDir local;
        const QString file = local.filePath(name);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a backup");
        f.close();
        // The question is asked first; only after Yes is the extension checked.
        const Run run = runDialog(*rado, mode, BackupDirection::Restore, file);
        const QString question =
            mode == BackupMode::Single ? SingleRestoreQuestion : RestoreQuestion;
        if (refused) {
            QCOMPARE(run.messages, (QStringList{question, NotABackup}));
            // A refused file shows no hint and no progress, so nothing began.
            QVERIFY(run.hints.isEmpty());
            QVERIFY(run.progress.isEmpty());
        } else {
            QCOMPARE(run.messages.value(0), question);
            // An accepted file that is not a backup gets as far as unpacking and then fails there.
            QVERIFY(run.hints.contains(QStringLiteral("正在解压缩数据......")));
        }
        QCOMPARE(run.programEnds, 0);
        // In both cases nothing stays on the server and the local file is neither moved nor joined
        // by others.
        QCOMPARE(filesIn(server.transferDir()), QStringList());
        QCOMPARE(filesIn(local.path()), QStringList{name});
    }

    void cancellingChangesNothing_data()
    {
        QTest::addColumn<BackupMode>("mode");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("questions");
        // An empty file stands for a cancelled file dialog, which asks no question; an answered No
        // asks exactly one.
        QTest::newRow("no file") << BackupMode::Archive << 0 << "" << 0;
        QTest::newRow("answer no") << BackupMode::Archive << 0 << "x.thr" << 1;
        QTest::newRow("restore answer no") << BackupMode::Archive << 1 << "x.thr" << 1;
        QTest::newRow("single answer no") << BackupMode::Single << 0 << "x.BAK" << 1;
        QTest::newRow("single restore no file") << BackupMode::Single << 1 << "" << 0;
    }
    void cancellingChangesNothing()
    {
        QFETCH(BackupMode, mode);
        QFETCH(int, direction);
        QFETCH(QString, file);
        QFETCH(int, questions);
        TestServer server;
        auto rado = server.connect();
        QTemporaryDir local;
        const Run run =
            runDialog(*rado, mode, BackupDirection(direction),
                      file.isEmpty() ? file : local.filePath(file), Messages::Answer::No);
        QCOMPARE(run.messages.size(), questions);
        QVERIFY(run.hints.isEmpty());
        // Both buttons stay usable after a cancel, so the operator can try again.
        QVERIFY(run.actionEnabled && run.closeEnabled);
        QCOMPARE(filesIn(local.path()), QStringList());
        QCOMPARE(filesIn(server.transferDir()), QStringList());
    }

    // A backup the server refuses leaves nothing behind, here or on the server.
    void failedBackupLeavesNothing_data()
    {
        QTest::addColumn<BackupMode>("mode");
        QTest::addColumn<QString>("name");
        // The server refuses these backups; the test checks only what the dialog does after that.
        QTest::newRow("archive") << BackupMode::Archive << "nul.thr";
        QTest::newRow("single") << BackupMode::Single << "nul.BAK";
    }
    void failedBackupLeavesNothing()
    {
        QFETCH(BackupMode, mode);
        QFETCH(QString, name);
        TestServer server;
        auto rado = server.connect();
        QTemporaryDir local;
        const Run run = runDialog(*rado, mode, BackupDirection::Backup, local.filePath(name));
        // Two boxes: the question, then the error.
        QCOMPARE(run.messages.size(), 2);
        QCOMPARE(run.icons[1], Messages::Icon::Error);
        // The hints stop after the two start hints; the completion hint never appears.
        QCOMPARE(run.hints, (QStringList{"开始备份.......", "开始备份............."}));
        QVERIFY(run.actionEnabled && run.closeEnabled);
        // The dialog is not accepted, and no partial file remains locally or on the server.
        QVERIFY(run.result != int(QDialog::Accepted));
        QCOMPARE(filesIn(local.path()), QStringList());
        QCOMPARE(filesIn(server.transferDir()), QStringList());
    }

    // Back up, change the data, restore: the data is as it was at the backup, and
    // the steps showed the hints, progress and messages of the dialog.
    void backupAndRestoreRoundTrip_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<BackupMode>("mode");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString n = TestServer::backendName(b);
            QTest::newRow(qPrintable(n + "/thr")) << b << BackupMode::Archive;
            QTest::newRow(qPrintable(n + "/BAK")) << b << BackupMode::Single;
        }
    }
    void backupAndRestoreRoundTrip()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(BackupMode, mode);
        const bool single = mode == BackupMode::Single;
        // Runs once per backend the server offers, in both modes.
        TestServer server(backend, true);
        auto rado = server.connect();
        const QString atBackup = fingerprint(*rado);
        QTemporaryDir local;
        const QString file =
            local.filePath(single ? "test_202403051407.BAK" : "test_202403051407.thr");

        const Run backup = runDialog(*rado, mode, BackupDirection::Backup, file);
        QCOMPARE(backup.messages, (QStringList{single ? SingleBackupQuestion : BackupQuestion,
                                               QStringLiteral("数据备份成功！")}));
        QCOMPARE(backup.icons.value(0), Messages::Icon::Question);
        QCOMPARE(backup.hints,
                 (QStringList{"开始备份.......", "开始备份.............", "备份完成!"}));
        // The backup bar shows 20 then 15 first and 80 then 100 last; the values in between (the
        // final 80 included) rise within 20..80 as the download goes on.
        QCOMPARE(backup.progress.mid(0, 2), (QList<int>{20, 15}));
        QCOMPARE(backup.progress.mid(backup.progress.size() - 2), (QList<int>{80, 100}));
        QVERIFY(risesWithin(backup.progress.mid(2, backup.progress.size() - 3), 20, 80));
        QCOMPARE(backup.result, int(QDialog::Accepted));
        // Exactly the chosen file, and nothing of it left on the server.
        QCOMPARE(filesIn(local.path()), QStringList{QFileInfo(file).fileName()});
        QCOMPARE(filesIn(server.transferDir()), QStringList());
        const QByteArray content = readFile(file);
        if (single && backend == TestServer::Backend::Postgres)
            QVERIFY(content.startsWith("PGDMP"));
        else if (single) // one self-contained file, not tied to a write-ahead log
            QVERIFY(content.startsWith("SQLite format 3") && content.mid(18, 2) == "\1\1");
        else
            QCOMPARE(firstEntryName(file), QStringLiteral("test_202403051407"));

        changeData(*rado);
        // Ensures the restore has something to undo; without a change, an empty restore would also
        // pass.
        QVERIFY(fingerprint(*rado) != atBackup);
        const Run restore = runDialog(*rado, mode, BackupDirection::Restore, file);
        QCOMPARE(restore.messages,
                 (QStringList{single ? SingleRestoreQuestion : RestoreQuestion, RestoreDone}));
        QCOMPARE(restore.hints,
                 (QStringList{"开始恢复数据.............", "正在上传数据文件......",
                              "正在解压缩数据......", "将数据库设置离线状态，请等待......",
                              "将备份库的文件复制到系统中，请等待......",
                              "将数据库设置在线状态，请等待......", "恢复完成!"}));
        // The restore bar starts at 15, rises within 0..60 while uploading, then ends with the
        // fixed tail, where single mode has one more 90.
        QCOMPARE(restore.progress.value(0), 15);
        const QList<int> tail =
            single ? QList<int>{80, 80, 90, 90, 100} : QList<int>{80, 80, 90, 100};
        QCOMPARE(restore.progress.mid(restore.progress.size() - tail.size()), tail);
        QVERIFY(
            risesWithin(restore.progress.mid(1, restore.progress.size() - tail.size() - 1), 0, 60));
        // A successful restore ends the program once, as the last message asks the operator to log
        // in again.
        QCOMPARE(restore.programEnds, 1);
        QCOMPARE(restore.result, int(QDialog::Accepted));
        QCOMPARE(filesIn(local.path()), QStringList{QFileInfo(file).fileName()});
        QCOMPARE(filesIn(server.transferDir()), QStringList());
        // A new connection sees the restored data, so the restore did not only change this
        // connection's view.
        QCOMPARE(fingerprint(*server.connect()), atBackup);
    }

    // A restore that fails leaves the data as it is and the database online.
    void failedRestoreLeavesTheDatabase_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("damage");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString n = TestServer::backendName(b);
            QTest::newRow(qPrintable(n + "/damaged")) << b << "damaged";
            QTest::newRow(qPrintable(n + "/renamed")) << b << "renamed";
        }
    }
    void failedRestoreLeavesTheDatabase()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, damage);
        TestServer server(backend, true);
        auto rado = server.connect();
        QTemporaryDir local;
        // A real backup is made first, so both damaged cases start from a valid archive.
        const QString made = local.filePath("test_202403051407.thr");
        QCOMPARE(runDialog(*rado, BackupMode::Archive, BackupDirection::Backup, made).result,
                 int(QDialog::Accepted));
        changeData(*rado);
        const QString before = fingerprint(*rado);
        const QString file = local.filePath("test_other.thr");
        QByteArray archive = readFile(made);
        // "damaged" keeps only the first half of the archive; "renamed" keeps all its bytes but
        // saves them under another name, so the entry name no longer matches the file's base name.
        if (damage == QLatin1String("damaged"))
            archive.truncate(archive.size() / 2);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(archive);
        f.close();

        // The restore fails in a different step for each case, as the hints below show.
        const Run run = runDialog(*rado, BackupMode::Archive, BackupDirection::Restore, file);
        QCOMPARE(run.programEnds, 0);
        QVERIFY(run.result != int(QDialog::Accepted));
        if (damage == QLatin1String("damaged")) {
            // The unpacking fails: a box gives the server's reason, naming the file the operator
            // chose (never the server's copy of it), and "恢复" stays usable for another file.
            QCOMPARE(run.messages.size(), 2);
            QCOMPARE(run.messages[0], RestoreQuestion);
            QCOMPARE(run.messages[1],
                     QStringLiteral("压缩文件test_other.thr无法打开：文件已损坏或不是压缩文件"));
            QCOMPARE(run.icons[1], Messages::Icon::Error);
            QCOMPARE(run.hints.constLast(), QStringLiteral("恢复失败!"));
            QVERIFY(run.actionEnabled && run.closeEnabled);
        } else {
            // The archive holds the backup under its old name: the restore statement fails,
            // and the database is brought online before the error is shown.
            QCOMPARE(run.messages.size(), 2);
            QVERIFY2(run.messages[1].contains(QStringLiteral("找不到备份文件")),
                     qPrintable(run.messages[1]));
            QCOMPARE(run.icons[1], Messages::Icon::Error);
            QCOMPARE(run.hints.constLast(), QStringLiteral("将数据库设置在线状态，请等待......"));
            QVERIFY(run.actionEnabled && run.closeEnabled);
        }
        // The bar ends with the restore: back at its start, as nothing was restored.
        QCOMPARE(run.progress.constLast(), 0);
        // The data is unchanged on this connection and on a fresh one, and the server's transfer
        // folder is empty.
        QCOMPARE(fingerprint(*rado), before);
        QCOMPARE(fingerprint(*server.connect()), before);
        QCOMPARE(filesIn(server.transferDir()), QStringList());
    }

    void localZipRoundTrip()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("公司_202403051407.BAK");
        QByteArray data;
        // Numbers with commas, such as 15838 for i = 2, give a large text that compresses, so the
        // archive must be smaller than the data.
        for (int i = 0; i < 200000; ++i)
            data += QByteArray::number(i * 7919 % 1000003) + ',';
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        const QString archive = dir.filePath("公司_202403051407.tmp");
        QString error;
        QVERIFY2(BackupSteps::LocalZip(source, archive, &error), qPrintable(error));
        // The archive holds one entry named after the source file, not after the archive.
        QCOMPARE(firstEntryName(archive), QFileInfo(source).fileName());
        QVERIFY(QFileInfo(archive).size() < data.size());
        const QString target = dir.filePath("out/restored.BAK");
        QDir().mkpath(dir.filePath("out"));
        // The target may take a name other than the entry's; only the target file appears in the
        // folder.
        QVERIFY2(BackupSteps::LocalUnzip(archive, target, &error), qPrintable(error));
        QCOMPARE(readFile(target), data);
        QCOMPARE(filesIn(dir.filePath("out")), QStringList{"restored.BAK"});

        // A damaged archive unpacks nothing, not even part of a file.
        QByteArray damaged = readFile(archive);
        // Inverts 32 bytes from the middle of the archive, inside the compressed data.
        for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 32; ++i)
            damaged[i] = char(~damaged[i]);
        QFile d(archive);
        QVERIFY(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
        d.write(damaged);
        d.close();
        const QString second = dir.filePath("out/second.BAK");
        // The unpack reports failure with a non-empty error text.
        QVERIFY(!BackupSteps::LocalUnzip(archive, second, &error));
        QVERIFY(!error.isEmpty());
        // The failed unpack leaves no second.BAK, not even in part; only the earlier file remains.
        QCOMPARE(filesIn(dir.filePath("out")), QStringList{"restored.BAK"});
    }
};

QINTRA_TEST(TestBackupDialog)

#include "tst_backupdialog.moc"
