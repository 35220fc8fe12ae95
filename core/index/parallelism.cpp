// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallelism.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace kerbelin {

int ThreadsForLargeSteps()
{
    // More threads than cores would take turns on them, each waiting for the others' shares.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int usable =
        ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : int(std::thread::hardware_concurrency());
    return std::clamp(usable, 2, MostThreads);
}

} // namespace kerbelin
