// A small program of this machine that carries a mark in its program data as the main program
// does, for the updater's tests to publish, install, refuse and start. How it answers the
// version switch and the trial switch is fixed when it is built: truly (0), by ending with an
// error (1), with another version than its mark (2), not at all for a minute (3), or, asked its
// version, truly, and started for its trial, by a crash on an illegal instruction, as a program
// does whose start dies before it could show anything (4).
#include "programmark.h"

#include <cstdio>
#include <string_view>
#include <unistd.h>

namespace
{

[[gnu::used]] constexpr ProgramMark::Text programMark =
    ProgramMark::make(MARK_PROGRAM, MARK_VERSION);

} // namespace

int main(int argc, char **argv)
{
    const std::string_view asked = argc < 2 ? std::string_view() : std::string_view(argv[1]);
    if (asked != ProgramMark::VersionSwitch && asked != ProgramMark::TrialSwitch)
        return 0;
#if MARK_ANSWER == 1
    return 3;
#elif MARK_ANSWER == 3
    sleep(60);
    return 0;
#elif MARK_ANSWER == 2
    std::printf("%s %lld\n", MARK_PROGRAM, MARK_VERSION + 1LL);
    return 0;
#else
#if MARK_ANSWER == 4
    if (asked == ProgramMark::TrialSwitch)
        __builtin_trap();
#endif
    const std::string_view answer = ProgramMark::answer(programMark);
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    std::putchar('\n');
    return 0;
#endif
}
