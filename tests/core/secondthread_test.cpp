// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/index/parallelism.h"
#include "core/index/secondthread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <memory>
#include <sched.h>
#include <set>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kerbelin;
using namespace std::chrono_literals;

namespace {
// The result of `result`; ends the test run, instead of hanging it, when the work has not ended
// within ten seconds.
template <typename Result> Result resultSoon(Beside<Result> &result)
{
    std::jthread watchdog([&](std::stop_token stop) {
        for (auto until = std::chrono::steady_clock::now() + 10s; !stop.stop_requested();) {
            if (std::chrono::steady_clock::now() > until) {
                std::fputs("the work never ended\n", stderr);
                std::abort();
            }
            std::this_thread::sleep_for(10ms);
        }
    });
    return result.get();
}
} // namespace

TEST(RunBesideTest, HandsOnTheResultOrWhatTheWorkThrew)
{
    Beside<int> sum = RunBeside([] { return 20 + 22; });
    EXPECT_EQ(resultSoon(sum), 42);

    Beside<void> failing = RunBeside([] { throw std::runtime_error("Lesefehler"); });
    EXPECT_THROW(resultSoon(failing), std::runtime_error);

    // The thread is free again after a failure.
    Beside<std::thread::id> after = RunBeside([] { return std::this_thread::get_id(); });
    EXPECT_NE(resultSoon(after), std::this_thread::get_id());
}

// The work uses the caller's data: a result dropped unread, as when the caller's own half
// fails, waits for the work first.
TEST(RunBesideTest, ADroppedResultWaitsForTheWork)
{
    std::atomic<bool> finished = false;
    {
        const Beside<void> dropped = RunBeside([&] {
            std::this_thread::sleep_for(50ms);
            finished = true;
        });
    }
    EXPECT_TRUE(finished);
}

// Nothing of the work runs on once its result is handed on, not even the freeing of what it
// holds: a fork then finds no other thread in the allocator.
TEST(RunBesideTest, WhatTheWorkHoldsIsGoneBeforeTheResult)
{
    for (int step = 0; step < 2; ++step) { // the kept thread, then a thread of its own beside it
        std::atomic<bool> freed = false;
        Beside<void> busy;
        if (step == 1)
            busy = RunBeside([] { std::this_thread::sleep_for(100ms); });
        std::shared_ptr<int> slowToFree(new int(1), [&freed](const int *held) {
            std::this_thread::sleep_for(30ms);
            delete held;
            freed = true;
        });
        Beside<int> result = RunBeside([held = slowToFree] {
            std::this_thread::sleep_for(10ms); // the caller lets go of its own first
            return *held;
        });
        slowToFree.reset(); // the work holds the last one
        EXPECT_EQ(resultSoon(result), 1);
        EXPECT_TRUE(freed) << "step " << step;
    }
}

// The steps of an evaluation one after another find the same thread, not a new one each.
TEST(RunBesideTest, StepsInTurnRunOnTheKeptThread)
{
    std::thread::id first;
    for (int step = 0; step < 3; ++step) {
        Beside<std::thread::id> ran = RunBeside([] { return std::this_thread::get_id(); });
        const std::thread::id id = resultSoon(ran);
        EXPECT_NE(id, std::this_thread::get_id());
        if (step == 0)
            first = id;
        else
            EXPECT_EQ(id, first) << "step " << step;
    }
}

// Work handed on while the kept thread is busy does not wait for it: here the first work can only
// end once the second has run, from another caller and from the kept thread itself.
TEST(RunBesideTest, WorkWhileTheThreadIsBusyRunsAtOnce)
{
    for (const bool fromTheBusyThread : {false, true}) {
        std::latch secondRan(1);
        Beside<void> inner;
        Beside<void> busy = RunBeside([&] {
            if (fromTheBusyThread)
                inner = RunBeside([&] { secondRan.count_down(); });
            secondRan.wait();
        });
        if (!fromTheBusyThread)
            inner = RunBeside([&] { secondRan.count_down(); });
        resultSoon(busy);
        resultSoon(inner);
    }
}

// A child of a fork, which has none of its parent's threads, gets a second thread of its own.
TEST(RunBesideTest, WorksInAChildOfAFork)
{
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "ThreadSanitizer starts no thread in a child of a fork of several threads";
#endif
    Beside<void> inParent = RunBeside([] {});
    resultSoon(inParent); // the parent's kept thread runs
    const pid_t child = fork();
    if (child == 0) {
        ::alarm(10); // a hang ends the child
        _exit(RunBeside([] { return 7; }).get() == 7 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

namespace {
// The shares of one step at once, each on a thread beside the caller: they end only once all of
// them run at the same time. Their threads' ids.
std::set<std::thread::id> sharesAtOnce(int shares)
{
    std::latch allRunning(shares);
    std::vector<Beside<std::thread::id>> running;
    for (int share = 0; share < shares; ++share) {
        running.push_back(RunBeside([&] {
            allRunning.arrive_and_wait();
            return std::this_thread::get_id();
        }));
    }
    std::set<std::thread::id> ids;
    for (Beside<std::thread::id> &share : running)
        ids.insert(resultSoon(share));
    return ids;
}

// Runs `work` with this thread limited to the first `cores` of the cores it may use.
template <typename Work> void onCores(int cores, Work work)
{
    cpu_set_t allowed, limited;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    CPU_ZERO(&limited);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &limited);
            ++taken;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof limited, &limited), 0);
    work();
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
}
} // namespace

// A step's shares run side by side on kept threads of their own, and the next step finds the
// same threads again.
TEST(RunBesideTest, TheSharesOfAStepRunSideBySideOnKeptThreads)
{
    const std::set<std::thread::id> first = sharesAtOnce(MostThreads - 1);
    EXPECT_EQ(first.size(), size_t(MostThreads - 1));
    EXPECT_FALSE(first.count(std::this_thread::get_id()));
    EXPECT_EQ(sharesAtOnce(MostThreads - 1), first);
    // One share more than there are kept threads gets a thread of its own.
    const std::set<std::thread::id> more = sharesAtOnce(MostThreads);
    EXPECT_EQ(more.size(), size_t(MostThreads));
}

// A large step takes a thread a core it may run on, two at least, MostThreads at most.
TEST(ParallelismTest, ThreadsForLargeStepsFollowTheCoresAllowed)
{
    const int cores = std::thread::hardware_concurrency();
    for (const int allowed : {1, 2, 3, MostThreads, MostThreads + 1}) {
        if (allowed > cores)
            continue;
        onCores(allowed, [&] { EXPECT_EQ(ThreadsForLargeSteps(), std::clamp(allowed, 2, MostThreads)) << allowed; });
    }
}
