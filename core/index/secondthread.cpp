// SPDX-License-Identifier: GPL-3.0-or-later
#include "secondthread.h"

#include "parallelism.h"

#include <QtGlobal>

#include <array>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace kerbelin::secondthread {

namespace {
// Returns once `done()` holds, or after a fifth of a millisecond of asking, without sleeping. The
// next step's hand-over, or the end of the other half of a step, come within a few dozen
// microseconds; waking a thread that went to sleep took up to a tenth of a millisecond on a
// virtual machine.
template <typename Done> void lookBriefly(const Done &done)
{
    constexpr auto LookFor = std::chrono::microseconds(200);
    const auto until = std::chrono::steady_clock::now() + LookFor;
    while (!done() && std::chrono::steady_clock::now() < until) {
#ifdef __SSE2__
        _mm_pause();
#endif
    }
}

// A kept thread, started with the first step it takes and waiting for the next until the
// process ends.
class KeptThread {
public:
    // Hands `step` on when the thread is free (starting it the first time); false when it is busy.
    bool take(Step &step)
    {
        std::unique_lock lock(m_mutex);
        if (m_busy)
            return false;
        m_busy = true; // also while the first step waits for the thread to start
        if (!m_started) {
            try {
                startAndAwaitWaiting(lock);
            } catch (...) {
                m_busy = false;
                throw;
            }
        }
        step.keeper = this;
        m_step = &step;
        m_stepHandedOn.store(true, std::memory_order_relaxed);
        m_stepWaits.notify_all();
        return true;
    }

    void awaitFinished(const Step &step)
    {
        std::unique_lock lock(m_mutex);
        m_stepFinishes.wait(lock, [&step] { return step.finished.load(std::memory_order_relaxed); });
    }

    // A fork copies the thread's state but not the thread, and a condition variable that another
    // thread waited on would hang the child: the child leaves the copy to itself and starts anew.
    void lockForFork() { m_mutex.lock(); }
    void unlockAfterFork() { m_mutex.unlock(); }

private:
    // The first step waits until the new thread waits for it. A new thread is often put on its
    // creator's core, and stays there while it has work; a waiting thread that is woken goes to
    // an idle core.
    void startAndAwaitWaiting(std::unique_lock<std::mutex> &lock)
    {
        std::thread([this] { serve(); }).detach(); // throws std::system_error when none can be had
        m_started = true;
        m_stepWaits.wait(lock, [this] { return m_waiting; });
    }

    void serve()
    {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_stepWaits.notify_all(); // the lock is let go only once this thread waits
        for (;;) {
            m_stepWaits.wait(lock, [this] { return m_step != nullptr; });
            Step *const step = std::exchange(m_step, nullptr);
            m_stepHandedOn.store(false, std::memory_order_relaxed);
            lock.unlock();
            step->work();
            step->work = nullptr; // what it holds is freed before the caller goes on
            lock.lock();
            m_busy = false;
            step->finished.store(true, std::memory_order_release);
            m_stepFinishes.notify_all(); // the last use of `step`: the caller may free it once the lock is let go
            lock.unlock();
            lookBriefly([this] { return m_stepHandedOn.load(std::memory_order_relaxed); });
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_stepWaits;
    std::condition_variable m_stepFinishes;
    Step *m_step = nullptr;
    bool m_started = false;
    bool m_waiting = false; // the thread has come to wait for its first step
    bool m_busy = false; // from a step's hand-over until it is finished
    std::atomic<bool> m_stepHandedOn = false; // m_step, for a look without the lock
};

// The kept threads, as many as a step has helpers at most; the first free one takes a step.
class KeptThreads {
public:
    static KeptThreads &current()
    {
        static const bool registered = [] {
            s_current = new KeptThreads; // never destroyed: its threads wait on it up to the process's end
            ::pthread_atfork(lockForFork, unlockAfterFork, startAfreshInChild);
            return true;
        }();
        Q_UNUSED(registered);
        return *s_current;
    }

    // Whether a kept thread took `step`; false when every one is busy.
    bool take(Step &step)
    {
        for (KeptThread &thread : m_threads) {
            if (thread.take(step))
                return true;
        }
        return false;
    }

    // The kept thread that took `step`, when it is one of this process's.
    KeptThread *keeperOf(const Step &step)
    {
        for (KeptThread &thread : m_threads) {
            if (step.keeper == &thread)
                return &thread;
        }
        return nullptr;
    }

private:
    static void lockForFork()
    {
        for (KeptThread &thread : s_current->m_threads)
            thread.lockForFork();
    }
    static void unlockAfterFork()
    {
        for (KeptThread &thread : s_current->m_threads)
            thread.unlockAfterFork();
    }
    static void startAfreshInChild() { s_current = new KeptThreads; }

    std::array<KeptThread, MostThreads - 1> m_threads;

    static KeptThreads *s_current;
};

KeptThreads *KeptThreads::s_current = nullptr;
} // namespace

std::thread Start(Step &step)
{
    if (KeptThreads::current().take(step))
        return {};
    return std::thread([&step] {
        step.work();
        step.work = nullptr;
    });
}

void AwaitFinished(Step &step)
{
    // The parts of a step end close together: a short look first, without sleeping.
    lookBriefly([&step] { return step.finished.load(std::memory_order_acquire); });
    if (step.finished.load(std::memory_order_acquire))
        return;
    if (KeptThread *const keeper = KeptThreads::current().keeperOf(step))
        keeper->awaitFinished(step);
    // else a parent's step, in a child of a fork: its thread is not here
}

} // namespace kerbelin::secondthread
