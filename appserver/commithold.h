#pragma once

// For the tests of a save whose commit answer was lost while the server still ran the commit:
// when the environment names a file (QINTRA_TEST_COMMIT_HOLD) and that file is there at an
// outermost commit, the server takes the file away, cuts the client's connection, and waits
// the milliseconds the file holds before it commits. Without the variable nothing is held.
namespace commithold
{

void beforeCommit(int clientDescriptor);
// How long a settle waits for a lost session to be over: `normalMs`, or the milliseconds
// QINTRA_TEST_SETTLE_WAIT names, so a test can hold a commit past the wait in little time.
int settleWaitMs(int normalMs);

} // namespace commithold
