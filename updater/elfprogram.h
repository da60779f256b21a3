#pragma once

#include "programmark.h"

#include <QByteArrayView>
#include <QString>

// Reads which program an executable of this machine's kind is, without running it. The file
// must be an ELF executable of this machine's class, byte order and architecture, and its mark
// counts only in the program's data: in a section that is loaded (SHF_ALLOC), has bytes in the
// file, and lies in a loaded segment. The same text in debug data (a split debug file keeps
// the mark in .debug_info only), in a text file or in an archive of the program does not make
// a file the program.
namespace ElfProgram
{

enum class Fault {
    None,
    NotThisMachine, // not an ELF executable this machine runs
    NoMark,         // no mark in the program's data
};

struct Reading {
    Fault fault = Fault::None;
    ProgramMark::Identity identity; // when fault is None
};

Reading read(QByteArrayView file);
// The same for a file; NotThisMachine when it cannot be read.
Reading readFile(const QString &path);

} // namespace ElfProgram
