#pragma once

#include "core/birthdaylist.h"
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

// Builds the lines of the missed days on two threads side by side, each taking the next day that
// neither has taken, at most DaysAhead days ahead of the delivery; the caller's thread joins
// them in order. A long list's names lie all over its text, and two threads wait for memory side
// by side. The second thread starts at once, so it works while the caller still scans today and
// the upcoming days.
class MissedDaysOnTwoThreads {
public:
    MissedDaysOnTwoThreads(const BirthdayList &list, const QList<QDate> &days, LeapDayRule leapDays)
        : m_list(list), m_days(days), m_leapDays(leapDays), m_built(days.size()),
          m_secondThread(RunBeside([this, stop = m_stop.get_token()] { buildOnSecondThread(stop); }))
    {
    }
    ~MissedDaysOnTwoThreads()
    {
        m_stop.request_stop(); // wakes the second thread where it waits, before m_secondThread waits for its end
    }
    MissedDaysOnTwoThreads(const MissedDaysOnTwoThreads &) = delete;
    MissedDaysOnTwoThreads &operator=(const MissedDaysOnTwoThreads &) = delete;

    // Builds days here as well until every day is handed on, in order.
    void deliver(const MissedDayHandler &onDay);

private:
    static constexpr qsizetype DaysAhead = 64;

    std::optional<qsizetype> takeDay();
    void build(qsizetype day, std::unique_lock<std::mutex> &lock);
    void buildOnSecondThread(std::stop_token stop);

    const BirthdayList &m_list;
    const QList<QDate> m_days;
    const LeapDayRule m_leapDays;
    std::mutex m_mutex;
    std::condition_variable_any m_changed; // a stop wakes the second thread as well
    std::vector<std::optional<QByteArray>> m_built; // by day, until delivered
    std::vector<QByteArray> m_spareBuffers; // delivered days' buffers that were left
    qsizetype m_nextUntaken = 0;
    qsizetype m_delivered = 0;
    std::exception_ptr m_failure;
    std::stop_source m_stop;
    Beside<void> m_secondThread; // last: it starts once the rest is in place, and is waited for first
};

} // namespace kerbelin
