#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class RemoteConnection;

// Which local file the backup dialogs make and read: the zip archive ".thr" that
// holds the server's backup file, or that backup file itself, unpacked (".BAK"),
// as the stand-alone edition keeps it.
enum class BackupMode { Archive, Single };
enum class BackupDirection { Backup, Restore };

// What the file dialog of a step is asked to show.
struct BackupFileRequest {
    BackupDirection direction = BackupDirection::Backup; // Backup: a save dialog
    QString folder;        // where it starts: the program's folder + "backup_data"
    QString proposedName;  // save dialog only
    QString filter;        // in Qt's form, "备份文件 (*.thr)"
    QString defaultSuffix; // added to a name typed without one
};
// Answers the chosen file's path; empty when the operator cancelled.
using BackupFileChooser = std::function<QString(QWidget *parent, const BackupFileRequest &)>;

// The steps of the backup and restore dialogs, with their hints, progress values,
// questions and messages. The database's backup is written and read on the server
// (plug-ins "Backup", "Use", "Offline", "Restore", "Online" and "Zip"); the file
// moves between the server's transfer folder and the operator's computer by the
// connection's file transfer. The dialog shows what the signals say.
class BackupSteps : public QObject
{
    Q_OBJECT
public:
    // `databaseName` is the company's connection name (Config.dat AppUser), which the
    // server also knows the database by. `dialog` parents the message and file boxes.
    BackupSteps(BackupMode mode, RemoteConnection &rado, const QString &databaseName,
                QWidget *dialog = nullptr);

    // Tests choose files and stop the program end without a window.
    void setFileChooser(BackupFileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    void setEndProgram(std::function<void()> end) { m_endProgram = std::move(end); }

    BackupMode mode() const { return m_mode; }
    bool isBusy() const { return m_busy; }

    // The action button: "备份" and "恢复".
    void Backup();
    void Restore();

    // The program's folder + "backup_data/", where both file dialogs start.
    QString backupFolder() const;
    // The database name, "_" and the date and time as "yyyyMMddhhmm".
    QString proposedName() const;
    BackupFileRequest fileRequest(BackupDirection direction) const;
    // The file's name without folder and without its last four characters.
    static QString baseName(const QString &path);
    // The progress bar during a download and an upload.
    static int downloadProgress(qint64 done, qint64 total);
    static int uploadProgress(qint64 done, qint64 total);

    // The server's "Zip" plug-in: pack one server file into an archive, unpack an
    // archive into a folder. False when the call fails, with the server's reason in `error`
    // where it gave one. The names the last unpacking wrote are removed from the server with
    // the other files of the step.
    bool ServerZip(const QString &source, const QString &archive);
    bool ServerUnzip(const QString &folder, const QString &archive, QString *error = nullptr);
    // Zip on this computer: an archive of one file stored without its folder; the
    // archive's first file unpacked to `target`. False with `error` set on failure.
    static bool LocalZip(const QString &source, const QString &archive, QString *error = nullptr);
    static bool LocalUnzip(const QString &archive, const QString &target, QString *error = nullptr);

signals:
    void hintChanged(const QString &hint);
    void progressChanged(int value);
    void buttonsChanged(bool actionEnabled, bool closeEnabled);
    void finished(); // the dialog closes

private:
    void hint(const QString &text);
    void progress(int value);
    void buttons(bool actionEnabled, bool closeEnabled);
    bool ask(const QString &question);
    void tell(const QString &message);
    void showError(const QString &text);

    QVariantMap serverStatement(const QString &plugin, const QVariantMap &params);
    QString backupStatement(const QString &base); // answers the server's name of the file
    void useStatement(const QString &database);
    void download(const QString &serverName, const QString &localPath);
    void upload(const QString &localPath, const QString &serverName);
    void deleteServerFiles(const QStringList &names);
    QString scratchFile(const QString &chosen, const QString &base) const;
    void failedBackup(const QString &base, const QString &serverBase, const QString &chosen,
                      const QString &error);
    void restoreFrom(const QString &backupName);

    BackupMode m_mode;
    RemoteConnection &m_rado;
    QString m_database;
    QWidget *m_dialog;
    QString m_programFolder;
    BackupFileChooser m_chooseFile;
    std::function<void()> m_endProgram;
    bool m_busy = false;
    QStringList m_unpacked;
};
