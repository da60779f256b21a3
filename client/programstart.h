#pragma once

#include "programmark.h"

// The main program's start, for every way it is started: "--version" answers at once;
// "--write-config" points the installation at an application server; "--trial-start" is the
// updater's trial of a new program; without a switch it starts for the operator. `mark` is the
// mark the program's executable carries in its program data.
//
// The trial is the operator's start without a server, on no display: the application, its
// translations and pictures, the data module and every window's registration, the main
// window with its menu and the login settings of the program folder it is started in, and its
// creation (FormCreate) up to where it would first ask the server, Config.dat read but neither
// made nor changed; only then the answer. A program that crashes or hangs anywhere in this
// never answers.
namespace ProgramStart
{

int run(int argc, char **argv, const ProgramMark::Text &mark);

} // namespace ProgramStart
