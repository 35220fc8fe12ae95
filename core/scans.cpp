// SPDX-License-Identifier: GPL-3.0-or-later
#include "scans.h"

#include "conversions.h"
#include "core/index/metrics.h"
#include "core/index/resultlines.h"
#include "errors.h"
#include "listtext.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>

namespace kerbelin {

namespace {
constexpr int MissedDaysSearchedAtMost = 365;

// Takes a day's lines into `days`, in memory of their size: a year's days are kept.
void keepDay(QByteArrayList &days, QByteArray &lines)
{
    lines.squeeze();
    days.append(std::move(lines));
}

// The result lines of a day's birthdays, `tail` behind each age, built as UTF-8 in one buffer and
// decoded at once: a long list has thousands of birthdays on a day. `onHit` sees each hit too.
QStringList DayLines(const BirthdayList &list, QDate day, LeapDayRule leapDays, QByteArrayView tail,
                     const std::function<void(const NameOnDay &)> &onHit)
{
    const QByteArray tailAndBreak = tail.toByteArray() + '\n';
    QByteArray lines;
    {
        ResultLineWriter writer(lines, list, tailAndBreak);
        list.forEachNameOnDay(day, leapDays, [&](const NameOnDay &hit) {
            writer.append(hit);
            if (onHit)
                onHit(hit);
        });
    }
    if (lines.isEmpty())
        return {};
    lines.chop(1); // the last line's break
    return DecodeUtf8(lines).split(u'\n'); // no name holds a line break
}

// The search of the missed days, set up before today's and the upcoming days' scans so that a
// long list's days are built meanwhile; its results, and the failure of a last call that is no
// date, come when its turn comes.
class MissedSearch {
public:
    MissedSearch(const QString &lastCallText, const BirthdayList &list, QDate today, LeapDayRule leapDays,
                 Parallelism parallelism)
        : m_list(list), m_leapDays(leapDays)
    {
        // No call recorded yet (a first start): nothing can have been missed.
        if (lastCallText.isEmpty())
            return;
        QDate lastCall;
        try {
            lastCall = StrToDate(lastCallText, today.year());
        } catch (const ConversionError &) {
            m_failure = std::current_exception();
            return;
        }
        // A last call after today (a clock set back) leaves nothing to search either.
        if (lastCall >= today)
            return;
        m_caption = QStringLiteral("verschlafene Termine seit ") + lastCallText;
        // The last call's own day was shown as today's: missed are the days after it.
        for (QDate day = std::max(lastCall.addDays(1), today.addDays(-MissedDaysSearchedAtMost)); day < today;
             day = day.addDays(1))
            m_days.append(day);
        const bool twoThreads = parallelism == Parallelism::TwoThreads
            || (parallelism == Parallelism::BySize && list.lineCount() >= MissedOnTwoThreadsFrom && m_days.size() > 1);
        if (twoThreads)
            startOtherThreads();
    }

    QString caption() const { return m_caption; }

    // Hands each missed day's lines to `onDay`, in order. Throws ConversionError for a last call
    // that is no date.
    void deliver(const MissedDayHandler &onDay)
    {
        KERBELIN_METRIC_RECORD("missed search");
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (m_twoThreads) {
            m_twoThreads->deliver(onDay);
            return;
        }
        QByteArray lines;
        for (const QDate day : m_days) {
            BuildMissedDayLines(m_list, day, m_leapDays, lines);
            if (!lines.isEmpty())
                onDay(lines); // which may keep the buffer: the next day then takes a new one
        }
    }

private:
    // The days are then built on one thread.
    void startOtherThreads()
    {
        try {
            m_twoThreads.emplace(m_list, m_days, m_leapDays);
        } catch (const std::system_error &) {
        }
    }

    const BirthdayList &m_list;
    const LeapDayRule m_leapDays;
    std::exception_ptr m_failure;
    QString m_caption;
    QList<QDate> m_days;
    std::optional<MissedDaysOnThreads> m_twoThreads;
};
} // namespace

TodaysBirthdays ScanToday(const BirthdayList &list, QDate today, LeapDayRule leapDays)
{
    KERBELIN_METRIC_RECORD("today scan");
    TodaysBirthdays found;
    found.lines = DayLines(list, today, leapDays, AgeWord,
                           [&](const NameOnDay &hit) { found.spokenKeys << list.spokenKeyAt(hit.lineStart); });
    return found;
}

QList<BirthdayOnDay> BirthdaysOnDays(const BirthdayList &list, QDate first, QDate last, LeapDayRule leapDays)
{
    QList<BirthdayOnDay> found;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        list.forEachNameOnDay(day, leapDays, [&](const NameOnDay &hit) {
            found.append({day, DecodeListBytes(hit.name, list.encoding()), hit.age});
        });
    }
    return found;
}

UpcomingSearch SearchUpcoming(const BirthdayList &list, QDate today, LeapDayRule leapDays)
{
    KERBELIN_METRIC_RECORD("upcoming search");
    // A year ahead at most, so a short list ends and no entry shows twice.
    const QDate end = today.addYears(1);
    UpcomingSearch search{{}, 1, 1};
    do {
        const QDate day = today.addDays(search.dayOffset);
        const QStringList lines = DayLines(list, day, leapDays, DayTail(day), {});
        search.lines << lines;
        search.upcomingCount += int(lines.size());
        ++search.dayOffset;
    } while (search.upcomingCount <= 5 && today.addDays(search.dayOffset) < end);
    return search;
}

void EvaluateList(const QString &listPath, QDate today, LeapDayRule leapDays, const QString &lastCallText, ListEvaluation &found,
                  Parallelism parallelism, const MissedDayHandler &onMissedDay)
{
    const BirthdayList list = [&] {
        FileContent content = [&] {
            KERBELIN_METRIC_RECORD("read");
            return ReadWholeFile(listPath, parallelism);
        }();
        KERBELIN_METRIC_RECORD("decode, parse and index");
        return BirthdayList(std::move(content), today.year(), parallelism);
    }();
    EvaluateList(list, today, leapDays, lastCallText, found, parallelism, onMissedDay);
}

void EvaluateList(const BirthdayList &list, QDate today, LeapDayRule leapDays, const QString &lastCallText, ListEvaluation &found,
                  Parallelism parallelism, const MissedDayHandler &onMissedDay)
{
    found.skippedLines = list.errors();
    found.listHasLines = list.lineCount() > 0;
    MissedSearch missed(lastCallText, list, today, leapDays, parallelism);
    found.today = ScanToday(list, today, leapDays);
    found.upcoming = SearchUpcoming(list, today, leapDays).lines;
    if (onMissedDay)
        missed.deliver(onMissedDay);
    else
        missed.deliver([&](QByteArray &lines) { keepDay(found.missed.days, lines); });
    found.missed.caption = missed.caption();
}

} // namespace kerbelin
