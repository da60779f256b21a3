/*
 * Shows the backup and restore dialog and the file dialog it uses to pick an archive. BackupDialog
 * is a view over BackupSteps. It passes the steps' hint, progress and button states to its
 * widgets, and runs Backup or Restore according to the action button's caption. It refuses to
 * close while the steps report busy. createBackupDialog picks the subclass for the mode and sets
 * the title and caption, and chooseBackupFile returns the chosen path or an empty string.
 */
#include "backupdialog.h"
#include "popups.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// runAction compares the action button's text with BackupCaption, so captions must come from these
// constants.
const QString BackupCaption = QStringLiteral("备份");
const QString RestoreCaption = QStringLiteral("恢复");

// The columns of the file dialog's details in Chinese: Qt fills them in the computer's
// language, the type of a backup archive as a zip file's.
class BackupFileColumns : public QIdentityProxyModel
{
public:
    BackupFileColumns(const QString &typeName, QObject *parent)
        : QIdentityProxyModel(parent), m_typeName(typeName)
    {
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList captions{QStringLiteral("名称"), QStringLiteral("大小"),
                                          QStringLiteral("类型"), QStringLiteral("修改日期")};
        // Only the first four horizontal headers are replaced; others fall back to the source.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < captions.size())
            return captions[section];
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // The name column and roles other than display pass through unchanged.
        if (role != Qt::DisplayRole || !files || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        // Dates use one fixed format, for folders as well as files.
        if (index.column() == 3)
            return files->lastModified(source).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        // Folders keep the default size and type text.
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        if (index.column() == 1) {
            // Rounds up to whole kilobytes: 1 byte gives 1 KB, 1024 gives 1, 1025 gives 2, and 0
            // gives 0.
            const qint64 kb = (files->size(source) + 1023) / 1024;
            return QLocale(QLocale::Chinese, QLocale::China).toString(kb) + QStringLiteral(" KB");
        }
        // Column 2 for any file shows the type name taken from the filter.
        return m_typeName;
    }

private:
    QString m_typeName;
};

} // namespace

BackupDialog::BackupDialog(BackupMode mode, RemoteConnection &rado, const QString &databaseName,
                           QWidget *parent)
    : QDialog(parent), m_steps(mode, rado, databaseName, this), m_hint(new QLabel(this)),
      m_progress(new QProgressBar(this)), m_action(new QPushButton(BackupCaption, this)),
      m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    // No border icons: the dialog is left through "关闭" only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_hint->setWordWrap(true);
    m_hint->setMinimumWidth(320);

    auto *hintRow = new QHBoxLayout;
    hintRow->addWidget(new QLabel(QStringLiteral("提示："), this), 0, Qt::AlignTop);
    hintRow->addWidget(m_hint, 1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_action);
    buttonRow->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(hintRow);
    layout->addWidget(m_progress);
    layout->addLayout(buttonRow);

    // The steps call chooseBackupFile whenever they need an archive path.
    m_steps.setFileChooser(chooseBackupFile);
    connect(&m_steps, &BackupSteps::hintChanged, m_hint, &QLabel::setText);
    connect(&m_steps, &BackupSteps::progressChanged, m_progress, &QProgressBar::setValue);
    connect(&m_steps, &BackupSteps::buttonsChanged, this, [this](bool action, bool close) {
        m_action->setEnabled(action);
        m_close->setEnabled(close);
    });
    // Finishing the steps closes the dialog as accepted.
    connect(&m_steps, &BackupSteps::finished, this, &QDialog::accept);
    connect(m_action, &QPushButton::clicked, this, &BackupDialog::runAction);
    connect(m_close, &QPushButton::clicked, this, &BackupDialog::reject);
}

void BackupDialog::setActionCaption(const QString &caption)
{
    m_action->setText(caption);
}

void BackupDialog::runAction()
{
    if (m_action->text() == BackupCaption)
        m_steps.Backup();
    else
        m_steps.Restore();
}

void BackupDialog::reject()
{
    // Escape also goes through reject, so it too is refused while busy.
    if (!m_steps.isBusy())
        QDialog::reject();
}

void BackupDialog::closeEvent(QCloseEvent *event)
{
    // Covers closing from the window system, which does not pass through reject.
    if (m_steps.isBusy())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

QString backupDialogCaption(BackupMode mode, BackupDirection direction)
{
    const bool backup = direction == BackupDirection::Backup;
    if (mode == BackupMode::Single)
        return backup ? QStringLiteral("备份数据(v2010版本以上单机版数据)")
                      : QStringLiteral("恢复数据(v2010以上版本的单机版数据)");
    return backup ? QStringLiteral("备份数据") : QStringLiteral("恢复数据");
}

QString backupActionCaption(BackupDirection direction)
{
    return direction == BackupDirection::Backup ? BackupCaption : RestoreCaption;
}

BackupDialog *createBackupDialog(QWidget *parent, RemoteConnection &rado,
                                 const QString &databaseName, BackupMode mode,
                                 BackupDirection direction)
{
    // The cast gives both branches of the conditional one type.
    BackupDialog *dialog =
        mode == BackupMode::Single
            ? static_cast<BackupDialog *>(new TFormbackupsingle(rado, databaseName, parent))
            : new TFormbackup(rado, databaseName, parent);
    dialog->setWindowTitle(backupDialogCaption(mode, direction));
    dialog->setActionCaption(backupActionCaption(direction));
    return dialog;
}

void showBackupDialog(QWidget *parent, RemoteConnection &rado, const QString &databaseName,
                      BackupMode mode, BackupDirection direction)
{
    // The dialog is deleted when the modal run returns.
    std::unique_ptr<BackupDialog> dialog(
        createBackupDialog(parent, rado, databaseName, mode, direction));
    ModalRun::exec(*dialog);
}

std::unique_ptr<QFileDialog> backupFileDialog(QWidget *parent, const BackupFileRequest &request)
{
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), request.folder, request.filter);
    // Qt's own dialog: its columns can be given in Chinese, a desktop's cannot.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The type name is the filter's text before " (", so "Backup files (*.zip)" gives "Backup
    // files".
    const QString typeName = request.filter.section(QStringLiteral(" ("), 0, 0);
    dialog->setProxyModel(new BackupFileColumns(typeName, dialog.get()));
    const bool save = request.direction == BackupDirection::Backup;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(request.defaultSuffix);
    // A proposed name is filled in only when saving.
    if (save)
        dialog->selectFile(request.proposedName);
    return dialog;
}

QString chooseBackupFile(QWidget *parent, const BackupFileRequest &request)
{
    // Creates the folder first so that the dialog can open in it; an existing folder is left as
    // is.
    QDir().mkpath(request.folder);
    const std::unique_ptr<QFileDialog> dialog = backupFileDialog(parent, request);
    // Cancelling, or accepting with no file, returns an empty string.
    if (ModalRun::exec(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}
