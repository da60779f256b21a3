#pragma once

// For the tests of a save whose commit answer was lost while the server still ran the commit:
// when the environment names a file (QINTRA_TEST_COMMIT_HOLD) and that file is there at an
// outermost commit, the server takes the file away, cuts the client's connection and holds the
// commit until the test's event: the lost session's fate asked as many times as the file says
// (that asking then waits its usual time for the end), or a file of the same name ending in
// ".go" put there by the test, taken away once the commit is done. Nothing depends on how fast
// the machine is. Without the variable nothing is held.
namespace commithold
{

// Holds the commit a request of the client on `clientDescriptor` runs, when it is an outermost
// one and a hold is armed, until its event; the commit is done when the scope ends.
class Scope
{
public:
    Scope(bool outermostCommit, int clientDescriptor);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    bool m_held = false;
};

// How long a settle waits for a lost session to be over: `normalMs`, or the milliseconds
// QINTRA_TEST_SETTLE_WAIT names, but for the asking that lets a held commit go.
int settleWaitMs(int normalMs);

} // namespace commithold
