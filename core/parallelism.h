#pragma once

namespace kerbelin {

// Whether a step takes its two-thread path. Each such path has a plain one-thread twin that
// small inputs take and that gives the same result; tests hold the two to each other.
enum class Parallelism {
    BySize, // two threads where the input is large enough to gain from them
    OneThread, // the plain path
    TwoThreads, // the two-thread path even for a small input (tests)
};

} // namespace kerbelin
