// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace kerbelin {

namespace secondthread {
// One piece of work handed to a kept thread. The caller keeps it until `finished`: the work,
// and everything it holds, has been destroyed by then, so that nothing of it runs on once the
// caller goes on.
struct Step {
    std::function<void()> work;
    std::atomic<bool> finished = false;
    const void *keeper = nullptr; // the kept thread that took it
};

// Hands `step` to the first kept thread that is free (starting it the first time), and returns
// no thread; when every one is busy, returns a thread of its own that runs it, for the caller to
// join.
// Throws std::system_error when no thread can be started.
std::thread Start(Step &step);

// Returns once the kept thread has finished `step`. In a child of a fork, which has none of its
// parent's threads, a step of the parent's counts as finished.
void AwaitFinished(Step &step);
} // namespace secondthread

// The result of work run beside the caller. Like the future of std::async, it waits for the work
// when it is destroyed: the work uses the caller's data, which a failure on the caller's side
// must not leave it writing to.
template <typename Result> class Beside {
    struct State : secondthread::Step {
        std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value; // unused for void
        std::exception_ptr failure;
    };

public:
    Beside() = default;
    template <typename Work> Beside(std::in_place_t, Work work) : m_state(std::make_unique<State>())
    {
        State *const state = m_state.get();
        state->work = [state, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    work();
                else
                    state->value.emplace(work());
            } catch (...) {
                state->failure = std::current_exception();
            }
        };
        m_ownThread = secondthread::Start(*state);
    }
    Beside(Beside &&) noexcept = default;
    Beside &operator=(Beside &&other) noexcept
    {
        waitIfRunning();
        m_state = std::move(other.m_state);
        m_ownThread = std::move(other.m_ownThread);
        return *this;
    }
    ~Beside() { waitIfRunning(); }

    bool valid() const { return bool(m_state); }
    // The work's result, or what it threw.
    Result get()
    {
        waitIfRunning();
        const std::unique_ptr<State> state = std::move(m_state);
        if (state->failure)
            std::rethrow_exception(state->failure);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*state->value);
    }

private:
    void waitIfRunning()
    {
        if (m_ownThread.joinable())
            m_ownThread.join();
        else if (m_state)
            secondthread::AwaitFinished(*m_state);
    }

    std::unique_ptr<State> m_state; // where it is, not moved, while the work runs
    std::thread m_ownThread; // when the kept thread was busy
};

// Runs `work` beside the caller, on one of the kept threads that the steps of a long list's
// evaluation share (MostThreads - 1 at most): the read, the parse and the missed search each hand
// them their other shares in turn. A kept thread is started by the first share it takes and
// kept, waiting for the next: a thread started anew for each step was put on the caller's own
// core in half of the starts on a virtual machine (the step then took twice as long); one that
// has run before stays where it ran. When every kept thread is busy (with another caller's share,
// or the work is their own), the work gets a thread of its own, so that no work waits for
// another. Throws std::system_error when no thread can be started.
template <typename Work> auto RunBeside(Work work) -> Beside<std::invoke_result_t<Work &>>
{
    return Beside<std::invoke_result_t<Work &>>(std::in_place, std::move(work));
}

// Like RunBeside, but when no thread can be started the result is empty (not valid()): the
// caller then does the work itself.
template <typename Work> auto TryRunBeside(Work work) -> Beside<std::invoke_result_t<Work &>>
{
    try {
        return RunBeside(std::move(work));
    } catch (const std::system_error &) {
        return {};
    }
}

} // namespace kerbelin
