#pragma once

#include "elfprogram.h"

#include <QString>

// What makes a file a program to install: an executable of this machine's kind whose program
// data carries a mark (ElfProgram), and which, started where it lies for a trial (the trial
// switch: it makes its application and loads what it loads at a start, on no display and
// without a server), answers that mark's name and version. The updater checks its
// download so, beside the installed program, before it replaces it; the maker's signing tool
// checks so what it is asked to sign, and signs nothing else.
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

    // The mark in the program data of the file at `path`.
    static Result readMark(const QString &path);
    // Starts the program at `path`, which carries `mark`, for its trial and compares its answer.
    static Result start(const QString &path, const ProgramMark::Identity &mark, int limitMs);
    // Both, the start only when the mark was found.
    static Result examine(const QString &path, int limitMs);
};
