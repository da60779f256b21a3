#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <functional>

// The middle one of five timings of `call`, in seconds, for the benchmarks: one slow run of a
// shared machine does not move it.
inline double medianSeconds(const std::function<void()> &call)
{
    constexpr int Runs = 5;
    std::array<qint64, Runs> nanoseconds{};
    QElapsedTimer timer;
    timer.start();
    for (qint64 &ns : nanoseconds) {
        timer.restart();
        call();
        ns = timer.nsecsElapsed();
    }
    std::nth_element(nanoseconds.begin(), nanoseconds.begin() + Runs / 2, nanoseconds.end());
    return nanoseconds[Runs / 2] / 1e9;
}
