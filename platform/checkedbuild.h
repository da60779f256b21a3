#pragma once

// Whether the checks that stop a program at a misuse (a write beside the save, a wait on the
// operator inside a transaction) run unless told otherwise: in debug builds; the tests turn
// them on in every build.
constexpr bool checkedBuild()
{
#ifdef QT_NO_DEBUG
    return false;
#else
    return true;
#endif
}
