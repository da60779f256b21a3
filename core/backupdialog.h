#pragma once

#include "backupsteps.h"

#include <QDialog>
#include <memory>

class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class RemoteConnection;

// The backup and restore dialog: a hint under "提示：", a progress bar, the action
// button and "关闭". The action button's caption, "备份" or "恢复", selects what it
// does. The steps themselves are BackupSteps'; the dialog only shows them.
class BackupDialog : public QDialog
{
    Q_OBJECT
public:
    BackupDialog(BackupMode mode, RemoteConnection &rado, const QString &databaseName,
                 QWidget *parent = nullptr);

    BackupSteps &steps() { return m_steps; }
    void setActionCaption(const QString &caption);

    QPushButton *actionButton() const { return m_action; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *hintLabel() const { return m_hint; }
    QProgressBar *progressBar() const { return m_progress; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void runAction();

    BackupSteps m_steps;
    QLabel *m_hint;
    QProgressBar *m_progress;
    QPushButton *m_action;
    QPushButton *m_close;
};

// Backup to and restore from a ".thr" archive on the operator's computer.
class TFormbackup : public BackupDialog
{
    Q_OBJECT
public:
    TFormbackup(RemoteConnection &rado, const QString &databaseName, QWidget *parent = nullptr)
        : BackupDialog(BackupMode::Archive, rado, databaseName, parent)
    {
    }
};

// Backup to and restore from the plain backup file (".BAK") of the stand-alone edition.
class TFormbackupsingle : public BackupDialog
{
    Q_OBJECT
public:
    TFormbackupsingle(RemoteConnection &rado, const QString &databaseName,
                      QWidget *parent = nullptr)
        : BackupDialog(BackupMode::Single, rado, databaseName, parent)
    {
    }
};

// The caption a menu command gives the dialog, and that of its action button.
QString backupDialogCaption(BackupMode mode, BackupDirection direction);
QString backupActionCaption(BackupDirection direction);

// The dialog of a menu command, captioned, not yet shown: TFormbackup or
// TFormbackupsingle. The caller shows it modally and frees it.
BackupDialog *createBackupDialog(QWidget *parent, RemoteConnection &rado,
                                 const QString &databaseName, BackupMode mode,
                                 BackupDirection direction);

// The menu commands "备份数据", "恢复数据" and their two stand-alone forms: shows the
// dialog modally and frees it. `databaseName` is Config.dat's AppUser.
void showBackupDialog(QWidget *parent, RemoteConnection &rado, const QString &databaseName,
                      BackupMode mode, BackupDirection direction);

// The file dialog the steps use unless a test sets its own chooser.
QString chooseBackupFile(QWidget *parent, const BackupFileRequest &request);
// That dialog, not yet shown: Qt's own, whose details speak Chinese whatever the computer's
// language: the backup's type by the request's name for it, sizes in KB, days as the program
// writes them.
std::unique_ptr<QFileDialog> backupFileDialog(QWidget *parent, const BackupFileRequest &request);
