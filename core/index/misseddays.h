// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/birthdaylist.h"
#include "parallelism.h"
#include "secondthread.h"

#include <QByteArray>
#include <QDate>
#include <QList>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace kerbelin {

// Takes one missed day's lines, UTF-8 with a line break behind each; it may keep the buffer by
// moving it out, or leave it for a later day.
using MissedDayHandler = std::function<void(QByteArray &lines)>;

// Builds the lines of the missed days on several threads side by side (ThreadsForLargeSteps),
// each taking the next day that none has taken, at most DaysAhead days ahead of the delivery; the
// caller's thread joins them in order. A long list's names lie all over its text, and the threads
// wait for memory side by side. The other threads start at once, so they work while the caller
// still scans today and the upcoming days.
class MissedDaysOnThreads {
public:
    MissedDaysOnThreads(const BirthdayList &list, const QList<QDate> &days, LeapDayRule leapDays)
        : m_list(list), m_days(days), m_leapDays(leapDays), m_built(days.size())
    {
        for (int helper = 1; helper < ThreadsForLargeSteps(); ++helper) {
            if (helper == 1) // the first one must start: this class is the search on several threads
                m_helpers.push_back(RunBeside([this, stop = m_stop.get_token()] { buildBeside(stop); }));
            else if (Beside<void> more = TryRunBeside([this, stop = m_stop.get_token()] { buildBeside(stop); }); more.valid())
                m_helpers.push_back(std::move(more));
        }
    }
    ~MissedDaysOnThreads()
    {
        m_stop.request_stop(); // wakes the other threads where they wait, before m_helpers wait for their end
    }
    MissedDaysOnThreads(const MissedDaysOnThreads &) = delete;
    MissedDaysOnThreads &operator=(const MissedDaysOnThreads &) = delete;

    // Builds days here as well until every day is handed on, in order.
    void deliver(const MissedDayHandler &onDay);

private:
    static constexpr qsizetype DaysAhead = 64;

    std::optional<qsizetype> takeDay();
    void build(qsizetype day, std::unique_lock<std::mutex> &lock);
    void buildBeside(std::stop_token stop);

    const BirthdayList &m_list;
    const QList<QDate> m_days;
    const LeapDayRule m_leapDays;
    std::mutex m_mutex;
    std::condition_variable_any m_changed; // a stop wakes the other threads as well
    std::vector<std::optional<QByteArray>> m_built; // by day, until delivered
    std::vector<QByteArray> m_spareBuffers; // delivered days' buffers that were left
    qsizetype m_nextUntaken = 0;
    qsizetype m_delivered = 0;
    std::exception_ptr m_failure;
    std::stop_source m_stop;
    std::vector<Beside<void>> m_helpers; // last: they start once the rest is in place, and are waited for first
};

} // namespace kerbelin
