#pragma once

#include "peakmemory.h"
#include "testserver.h"

#include <functional>

// Under AddressSanitizer freed memory is held back on purpose: the server's resident
// size says nothing of what it keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ServerMemoryIsMeasured = false;
#else
constexpr bool ServerMemoryIsMeasured = true;
#endif

// The growth of the server's peak resident memory while `call` runs, in MB.
inline qint64 serverGrowthMb(const TestServer &server, const std::function<void()> &call)
{
    const qint64 pid = server.processId();
    if (!peakmemory::resetPeak(pid))
        qWarning("the server's peak memory cannot be reset");
    const qint64 before = peakmemory::statusKb("VmRSS:", pid);
    call();
    return (peakmemory::statusKb("VmHWM:", pid) - before) / 1024;
}
