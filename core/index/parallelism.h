// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace kerbelin {

// Whether a step takes its path on several threads. Each such path has a plain one-thread twin
// that small inputs take and that gives the same result; tests hold the two to each other.
enum class Parallelism {
    BySize, // several threads where the input is large enough to gain from them
    OneThread, // the plain path
    TwoThreads, // the path on several threads even for a small input (tests)
};

// Where each step takes its path on several threads under BySize; a test evaluates a list on
// either side of each.
inline constexpr qsizetype ReadInHalvesFrom = qsizetype(2) << 20; // bytes of the file (a huge page)
inline constexpr qsizetype ParseInPartsFrom = qsizetype(4) << 20; // bytes of the list's text
inline constexpr qsizetype MissedOnTwoThreadsFrom = 50000; // lines of the list, for the missed days

// The most threads a step is shared among: beyond them, the read, the parse and the missed search
// of a million lines took no less, as each thread's share is then mostly its start and its end.
inline constexpr int MostThreads = 6;

// How many threads a large step is shared among: one a core that this process may run on (those
// it is pinned to, when it is), at least two and at most MostThreads. Asked anew by each step.
int ThreadsForLargeSteps();

} // namespace kerbelin
