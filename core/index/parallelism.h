#pragma once

#include <QtGlobal>

namespace kerbelin {

// Whether a step takes its two-thread path. Each such path has a plain one-thread twin that
// small inputs take and that gives the same result; tests hold the two to each other.
enum class Parallelism {
    BySize, // two threads where the input is large enough to gain from them
    OneThread, // the plain path
    TwoThreads, // the two-thread path even for a small input (tests)
};

// Where each step takes its two-thread path under BySize; a test evaluates a list on either side
// of each.
inline constexpr qsizetype ReadInHalvesFrom = qsizetype(2) << 20; // bytes of the file (a huge page)
inline constexpr qsizetype ParseInPartsFrom = qsizetype(4) << 20; // bytes of the list's text
inline constexpr qsizetype MissedOnTwoThreadsFrom = 50000; // lines of the list, for the missed days

} // namespace kerbelin
