/*
 * Registers one window class per backup mode. Each factory reads backup or restore from the menu
 * entry's button caption and builds the captioned dialog for the database that the main window's
 * startup config names.
 */
#include "backupregistration.h"

#include "backupdialog.h"
#include "menuregistry.h"
#include "menutable.h"
#include "tdata.h"
#include "tmain.h"

void registerBackupWindows(Tdata &data)
{
    for (auto [windowClass, mode] : {std::pair{"TFormbackup", BackupMode::Archive},
                                     std::pair{"TFormbackupsingle", BackupMode::Single}}) {
        WindowRegistry::add(
            QString::fromLatin1(windowClass), [&data, mode](const WindowRequest &r) -> QWidget * {
                const BackupDirection direction = r.entry && r.entry->buttonCaption == u"恢复"
                                                      ? BackupDirection::Restore
                                                      : BackupDirection::Backup;
                // Without a main window there is no config to name the database, so no dialog is
                // made.
                if (!r.main)
                    return nullptr;
                const QString database = r.main->startup().config().AppUser;
                return createBackupDialog(r.owner, data.RADO(), database, mode, direction);
            });
    }
}
