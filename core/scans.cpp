#include "scans.h"

#include "bytesearch.h"
#include "conversions.h"
#include "datetext.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>

namespace kerbelin {

namespace {
constexpr int MissedDaysSearchedAtMost = 365;
// From this many lines on, the missed days' lines are built on two threads.
constexpr qsizetype MissedOnTwoThreadsFrom = 50000;

// Result lines in UTF-8, "Name  74 Jahre" and a tail behind each (" am dd.mm.", a line end),
// written straight into a buffer's bytes: a year missed of a long list has hundreds of thousands
// of lines, and growing the buffer line by line took longer than the lines themselves.
class ResultLineWriter {
public:
    ResultLineWriter(QByteArray &out, const BirthdayList &list, QByteArrayView tail)
        : m_out(out), m_list(list), m_tailSize(tail.size())
    {
        Q_ASSERT(tail.size() <= TailCapacity);
        std::copy_n(tail.data(), tail.size(), m_tail.data());
        const qsizetype used = out.size();
        m_out.resize(m_out.capacity());
        m_pos = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }
    ~ResultLineWriter() { m_out.resize(m_pos - m_out.constData()); }

    void append(const NameOnDay &hit)
    {
        // The name as the decoded name would be: in UTF-8, without CR characters.
        QByteArrayView name = hit.name;
        QByteArray converted;
        if (m_list.encoding() != TextEncoding::Utf8 || FindByte(name.data(), name.end(), '\r') != name.end()) {
            converted = DecodeListBytes(name, m_list.encoding()).toUtf8();
            name = converted;
        }
        const AgeText age = AgeTextOf(hit.age);
        // The age's places and the tail are copied whole, a fixed size being quicker to copy:
        // what lies behind the line's end is overwritten by the next line or cut off.
        char *pos = room(name.size() + 2 + qsizetype(sizeof age.digits) + TailCapacity);
        if (!name.isEmpty()) // an empty name may have no bytes to point at
            memcpy(pos, name.data(), name.size());
        pos += name.size();
        memcpy(pos, "  ", 2);
        memcpy(pos + 2, age.digits, sizeof age.digits);
        pos += 2 + age.size;
        memcpy(pos, m_tail.data(), TailCapacity);
        m_pos = pos + m_tailSize;
    }

private:
    static constexpr qsizetype TailCapacity = 32;

    // Where `size` more bytes go.
    char *room(qsizetype size)
    {
        if (m_end - m_pos < size) {
            const qsizetype used = m_pos - m_out.constData();
            m_out.resize(std::max(2 * m_out.size(), used + size));
            m_out.resize(m_out.capacity());
            m_pos = m_out.data() + used;
            m_end = m_out.data() + m_out.size();
        }
        return m_pos;
    }

    QByteArray &m_out;
    const BirthdayList &m_list;
    std::array<char, TailCapacity> m_tail{};
    qsizetype m_tailSize;
    char *m_pos;
    char *m_end;
};

QString resultLine(const BirthdayList &list, const NameOnDay &hit, QByteArrayView tail = " Jahre")
{
    QByteArray line;
    ResultLineWriter(line, list, tail).append(hit);
    return QString::fromUtf8(line);
}

// One missed day's lines, built in `lines`, which the caller may hand in again for the next day:
// a buffer kept costs no new memory each day.
void buildMissedDayLines(const BirthdayList &list, const ScanDay &day, QByteArray &lines)
{
    // An entry falls on the day when its date text begins with the day's key, so the first six
    // characters of its date text are that key and a dot.
    const QByteArray tail = " Jahre am " + day.key.toLatin1() + ".\n";
    lines.resize(0);
    ResultLineWriter writer(lines, list, tail);
    list.forEachNameOnDay(day.key, day.year, [&](const NameOnDay &hit) { writer.append(hit); });
}

void scanMissedDay(const BirthdayList &list, const ScanDay &day, BirthdayResults &results, QByteArray &lines)
{
    buildMissedDayLines(list, day, lines);
    if (!lines.isEmpty())
        results.showMissedBirthdays(lines);
}

// Builds the lines of every other missed day on a second thread, a few days ahead at most, while
// the caller's thread builds the days between and delivers all of them in order: a long list's
// names lie all over its text, and two threads wait for memory side by side.
class MissedDaysOnSecondThread {
public:
    MissedDaysOnSecondThread(const BirthdayList &list, const QList<ScanDay> &days)
        : m_thread([this, &list, &days](std::stop_token stop) { build(list, days, stop); })
    {
    }

    // The lines of the second thread's next day, once built.
    QByteArray next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_built.empty() || m_failure; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        QByteArray lines = std::move(m_built.front());
        m_built.pop_front();
        m_changed.notify_all();
        return lines;
    }

private:
    static constexpr size_t DaysAhead = 2;

    void build(const BirthdayList &list, const QList<ScanDay> &days, std::stop_token stop)
    {
        try {
            for (qsizetype i = 1; i < days.size() && !stop.stop_requested(); i += 2) {
                QByteArray lines;
                buildMissedDayLines(list, days[i], lines);
                std::unique_lock lock(m_mutex);
                if (!m_changed.wait(lock, stop, [this] { return m_built.size() < DaysAhead; }))
                    return; // the caller gave up
                m_built.push_back(std::move(lines));
                m_changed.notify_all();
            }
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable_any m_changed; // a stop wakes the second thread as well
    std::deque<QByteArray> m_built;
    std::exception_ptr m_failure;
    std::jthread m_thread; // last: it starts once the rest is in place, and is stopped and joined first
};

void scanMissedDaysOnTwoThreads(const BirthdayList &list, const QList<ScanDay> &days, BirthdayResults &results)
{
    MissedDaysOnSecondThread secondThread(list, days);
    QByteArray lines;
    for (qsizetype i = 0; i < days.size(); ++i) {
        if (i % 2 == 0) {
            scanMissedDay(list, days[i], results, lines);
            continue;
        }
        const QByteArray built = secondThread.next();
        if (!built.isEmpty())
            results.showMissedBirthdays(built);
    }
}
} // namespace

ScanDay ScanDayOf(QDate day)
{
    const QString dateText = DateTextOf(day);
    return {dateText, StrToInt(YearText(dateText)), DayKey(dateText).toString()};
}

void ScanToday(ProgramState &state, const BirthdayList &list, const ScanDay &today, BirthdayResults &results)
{
    state.AnnounceNext = 1;
    list.forEachNameOnDay(today.key, today.year, [&](const NameOnDay &hit) {
        results.showTodaysBirthday(resultLine(list, hit));
        // Slots are only overwritten, never cleared.
        const QString spokenKey = list.spokenKeyAt(hit.lineStart);
        if (state.AnnounceQueue.size() < state.AnnounceNext)
            state.AnnounceQueue.append(spokenKey);
        else
            state.AnnounceQueue[state.AnnounceNext - 1] = spokenKey;
        ++state.AnnounceNext;
        results.scheduleAnnouncement();
    });
    // Taken after every line: an empty list keeps the earlier count.
    if (list.lineCount() > 0)
        state.AnnounceCount = state.AnnounceNext;
}

void ScanUpcomingDay(UpcomingSearch &search, const BirthdayList &list, const ScanDay &day, BirthdayResults &results)
{
    const QByteArray tail = " Jahre am " + day.dateText.left(6).toUtf8();
    list.forEachNameOnDay(day.key, day.year, [&](const NameOnDay &hit) {
        results.showUpcomingBirthday(resultLine(list, hit, tail));
        ++search.upcomingCount;
    });
}

void ScanMissedDay(const BirthdayList &list, const ScanDay &day, BirthdayResults &results)
{
    QByteArray lines;
    scanMissedDay(list, day, results, lines);
}

UpcomingSearch SearchUpcoming(const BirthdayList &list, QDate today, BirthdayResults &results)
{
    // A year ahead at most, so a short list ends and no entry shows twice.
    const QDate end = today.addYears(1);
    UpcomingSearch search{1, 1};
    do {
        ScanUpcomingDay(search, list, ScanDayOf(today.addDays(search.dayOffset)), results);
        ++search.dayOffset;
    } while (search.upcomingCount <= 5 && today.addDays(search.dayOffset) < end);
    return search;
}

void SearchMissed(const QString &lastCallText, const BirthdayList &list, QDate today, BirthdayResults &results)
{
    // No call recorded yet (a first start): nothing can have been missed.
    if (lastCallText.isEmpty())
        return;
    const QDate lastCall = StrToDate(lastCallText);
    // A last call after today (a clock set back) leaves nothing to search either.
    if (lastCall >= today)
        return;
    results.showMissedSearchCaption(QStringLiteral("verschlafene Termine seit ") + lastCallText);
    QList<ScanDay> days;
    for (QDate day = std::max(lastCall, today.addDays(-MissedDaysSearchedAtMost)); day < today; day = day.addDays(1))
        days.append(ScanDayOf(day));
    if (list.lineCount() >= MissedOnTwoThreadsFrom && days.size() > 1) {
        scanMissedDaysOnTwoThreads(list, days, results);
        return;
    }
    QByteArray lines;
    for (const ScanDay &day : days)
        scanMissedDay(list, day, results, lines);
}

void EvaluateList(ProgramState &state, const QString &listPath, QDate today, BirthdayResults &results,
                  QList<ListLineError> &skippedLines, const std::function<void(const char *)> &phaseDone)
{
    const auto done = [&phaseDone](const char *phase) {
        if (phaseDone)
            phaseDone(phase);
    };
    const ScanDay todaysScan = ScanDayOf(today);
    FileContent content = ReadWholeFile(listPath);
    done("read");
    const BirthdayList list(std::move(content), today.year());
    done("decode, parse and index");
    skippedLines = list.errors();
    ScanToday(state, list, todaysScan, results);
    done("today scan");
    SearchUpcoming(list, today, results);
    done("upcoming search");
    SearchMissed(state.LastCallText, list, today, results);
    done("missed search");
}

} // namespace kerbelin
