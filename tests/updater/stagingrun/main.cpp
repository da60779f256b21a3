// An updater's trial of a program, for the tests to kill the updater during it:
// staging-run PROGRAM_FOLDER FILE copies FILE into a staging folder in PROGRAM_FOLDER as the
// updater does and starts it there for its trial, waiting for its answer ten minutes.
#include "releasecheck.h"
#include "stagedprogram.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    StagedProgram staged(args[1], QStringLiteral("print"));
    QString error;
    if (!staged.copy(args[2], std::filesystem::perms::owner_all, &error))
        return 1;
    return ReleaseCheck::examine(staged, 600000).ok() ? 0 : 1;
}
