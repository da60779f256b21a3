#include "programstart.h"
#include "startup.h"

namespace
{

// Tells the updater and the maker's signing tool, which read this file without running it,
// that it is the main program and which version it carries.
[[gnu::used]] constexpr ProgramMark::Text programMark =
    ProgramMark::make(ProgramMark::MainProgram, Startup::ProgramVersion);

} // namespace

int main(int argc, char **argv)
{
    return ProgramStart::run(argc, argv, programMark);
}
