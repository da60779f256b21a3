#pragma once

#include <QString>
#include <filesystem>

// The new program as the updater checks, tries and installs it: a copy of the download in a
// folder of its own that only the updater's user may enter (0700), made inside the program
// folder so that putting it in place is one rename on the same file system. The folder is held
// open and the copy renamed from it by that handle: what is checked, started and installed are
// the same bytes, whatever anyone does to the download or to names in the program folder
// meanwhile. The folder goes with this object, with whatever is left in it.
class StagedProgram
{
public:
    StagedProgram(const QString &programFolder, const QString &programName);
    ~StagedProgram();
    StagedProgram(const StagedProgram &) = delete;
    StagedProgram &operator=(const StagedProgram &) = delete;

    // Copies the file at `download` in, with `mode`, its bytes on the disk; false with `error`
    // when it cannot.
    bool copy(const QString &download, std::filesystem::perms mode, QString *error);
    // The copy, to check and start.
    QString path() const;
    // Puts the copy in place of `programFile`.
    bool install(const QString &programFile, QString *error);

private:
    QString m_folder; // empty when it could not be made
    QString m_error;  // why not
    QString m_name;
    int m_handle = -1;
};
