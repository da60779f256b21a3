#pragma once

#include <QByteArrayView>
#include <QString>
#include <filesystem>

// The new program as the updater checks, tries and installs it: one file, made by the updater
// in a folder of its own that only its user may enter (0700), inside the program folder so
// that putting it in place is one rename on the same file system. The download is opened
// once and its bytes copied into a new file of that folder; from then on folder and file are
// reached through the descriptors held since they were made, never by their names in the
// program folder: the bytes hashed and searched for the mark are read through the file's
// descriptor, the trial starts the file through the held folder, and the install renames it
// from there. Whatever anyone does to the download, to the folder's name or to other names
// in the program folder meanwhile, what is checked, started and installed is that file.
//
// The folder is named recognisably (".upgrade-" and six letters or digits) and locked while
// its updater lives: a run that was killed leaves it unlocked, and the next run removes it,
// ending any trial still running from it. The folder goes with this object, with whatever is
// left in it.
class StagedProgram
{
public:
    StagedProgram(const QString &programFolder, const QString &programName);
    ~StagedProgram();
    StagedProgram(const StagedProgram &) = delete;
    StagedProgram &operator=(const StagedProgram &) = delete;

    // Copies the file at `download`, opened once without following a link, in with `mode`,
    // its bytes on the disk; false with `error` when it cannot.
    bool copy(const QString &download, std::filesystem::perms mode, QString *error);
    // The copy's bytes as they are on the disk now; empty before a copy.
    QByteArrayView bytes() const;
    // A path that reaches the copy through the held folder, whatever its name in the program
    // folder has become: what a trial starts.
    QString heldPath() const;
    // Where the copy is started, as if it were installed there.
    QString programFolder() const { return m_programFolder; }
    // Puts the copy in place of `programFile`.
    bool install(const QString &programFile, QString *error);

    // Removes every staging folder of this user in `programFolder` whose updater is gone,
    // after ending what of this user still runs a file in it.
    static void removeLeftOvers(const QString &programFolder);

private:
    QString m_programFolder;
    QString m_name;
    QString m_error;   // why the folder could not be made
    int m_folder = -1; // the staging folder, locked
    int m_file = -1;   // the copy, read-only
    const uchar *m_bytes = nullptr;
    qint64 m_size = 0;
};
