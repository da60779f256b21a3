#pragma once

#include "elfprogram.h"

#include <QByteArrayView>
#include <QString>

class StagedProgram;

// What makes a file a program to install: an executable of this machine's kind whose program
// data carries a mark (ElfProgram), and which, started for a trial (the trial switch: it
// starts as it does for the operator, its main window and menu made and its login settings
// read, on no display and without a server), answers that mark's name and version. The updater
// checks its download so, beside the installed program, before it replaces it; the maker's signing
// tool checks so what it is asked to sign, and signs nothing else.
class ReleaseCheck
{
public:
    enum class Fault {
        None,
        NotThisMachine,
        NoMark,
        DoesNotStart, // could not be started, or ended with an error or a crash
        Silent,       // gave no answer within the limit
        WrongAnswer,  // answered another name or version than its mark
    };

    struct Result {
        Fault fault = Fault::None;
        ProgramMark::Identity identity; // the mark, when it was found
        QString detail;                 // the exit code or the answer, for the reason

        bool ok() const { return fault == Fault::None; }
        // What did not match, in the operator's words, of "the file" it is told of.
        QString reason(const QString &file) const;
    };

    // How long a program may take to start and answer its version.
    static constexpr int StartLimitMs = 20000;

    // The mark in the program data of `program`'s bytes.
    static Result readMark(QByteArrayView program);
    // Starts `program`, which carries `mark`, for its trial in its program folder and compares
    // its answer. The trial runs in a process group of its own, which ends with it, at the
    // limit, and with the caller, however that ends.
    static Result start(const StagedProgram &program, const ProgramMark::Identity &mark,
                        int limitMs);
    // Both, the start only when the mark was found.
    static Result examine(const StagedProgram &program, int limitMs);
};
