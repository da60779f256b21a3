#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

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

// The best seconds of `a` and of `b`, run in turn: on a shared machine a busy moment only
// ever adds time.
inline std::pair<double, double> alternateBest(const std::function<void()> &a,
                                               const std::function<void()> &b)
{
    constexpr int Runs = 7;
    std::array<double, Runs> first{}, second{};
    QElapsedTimer timer;
    for (int i = 0; i < Runs; ++i) {
        timer.start();
        a();
        first[i] = timer.nsecsElapsed() / 1e9;
        timer.start();
        b();
        second[i] = timer.nsecsElapsed() / 1e9;
    }
    return {*std::min_element(first.begin(), first.end()),
            *std::min_element(second.begin(), second.end())};
}
