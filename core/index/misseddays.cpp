// SPDX-License-Identifier: GPL-3.0-or-later
#include "misseddays.h"

#include "resultlines.h"

#include <utility>

namespace kerbelin {

// Builds days here as well until every day is handed on, in order.
void MissedDaysOnThreads::deliver(const MissedDayHandler &onDay)
{
    for (qsizetype day = 0; day < m_days.size(); ++day) {
        std::unique_lock lock(m_mutex);
        while (!m_built[day]) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            if (const std::optional<qsizetype> taken = takeDay())
                build(*taken, lock);
            else
                m_changed.wait(lock); // another thread is building it
        }
        QByteArray lines = *std::exchange(m_built[day], std::nullopt);
        m_delivered = day + 1;
        m_changed.notify_all();
        lock.unlock();
        if (!lines.isEmpty())
            onDay(lines); // which may keep the buffer
        lock.lock();
        if (!lines.isNull())
            m_spareBuffers.push_back(std::move(lines));
    }
}

// The next day that no thread has taken, unless every day is taken or so many wait for
// delivery. Under the lock.
std::optional<qsizetype> MissedDaysOnThreads::takeDay()
{
    if (m_nextUntaken == m_days.size() || m_nextUntaken >= m_delivered + DaysAhead)
        return std::nullopt;
    return m_nextUntaken++;
}

// Builds a taken day's lines outside the lock, which the caller holds before and after.
void MissedDaysOnThreads::build(qsizetype day, std::unique_lock<std::mutex> &lock)
{
    QByteArray lines;
    if (!m_spareBuffers.empty()) {
        lines = std::move(m_spareBuffers.back());
        m_spareBuffers.pop_back();
    }
    lock.unlock();
    BuildMissedDayLines(m_list, m_days[day], m_leapDays, lines);
    lock.lock();
    m_built[day] = std::move(lines);
}

void MissedDaysOnThreads::buildBeside(std::stop_token stop)
{
    try {
        std::unique_lock lock(m_mutex);
        for (;;) {
            std::optional<qsizetype> taken;
            m_changed.wait(lock, stop, [&] { return (taken = takeDay()) || m_nextUntaken == m_days.size(); });
            if (!taken || stop.stop_requested())
                return; // every day taken, or the caller gave up
            build(*taken, lock);
            m_changed.notify_all();
        }
    } catch (...) {
        const std::lock_guard lock(m_mutex);
        m_failure = std::current_exception();
        m_changed.notify_all();
    }
}

} // namespace kerbelin
