#include "scans.h"

#include "bytesearch.h"
#include "conversions.h"
#include "datetext.h"
#include "errors.h"
#include "metrics.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace kerbelin {

namespace {
constexpr int MissedDaysSearchedAtMost = 365;
// From this many lines on, the missed days' lines are built on two threads.
constexpr qsizetype MissedOnTwoThreadsFrom = 50000;

// The UTF-8 of each Windows-1252 byte as the list's decoder gives it (none for a CR, which a
// result drops): a name is converted byte by byte, without a decoder and a string for each.
struct Utf8OfByte {
    char bytes[3];
    quint8 size;
};
const std::array<Utf8OfByte, 256> &windows1252Table()
{
    static const std::array<Utf8OfByte, 256> table = [] {
        std::array<Utf8OfByte, 256> utf8Of{};
        for (int value = 0; value < 256; ++value) {
            const char byte = char(value);
            const QByteArray utf8 = DecodeListBytes(QByteArrayView(&byte, 1), TextEncoding::Windows1252).toUtf8();
            utf8Of[value].size = quint8(std::min<qsizetype>(utf8.size(), 3)); // no Windows-1252 character takes more
            std::copy_n(utf8.constData(), utf8Of[value].size, utf8Of[value].bytes);
        }
        return utf8Of;
    }();
    return table;
}

// Writes the UTF-8 of a Windows-1252 name at `pos`, where there is room for three bytes for each
// of its bytes; returns where it ends.
char *writeWindows1252AsUtf8(QByteArrayView name, char *pos)
{
    const std::array<Utf8OfByte, 256> &table = windows1252Table();
    for (const char byte : name) {
        // Three bytes copied whatever the size, a fixed size being quicker to copy: the room
        // holds three for each byte, and what lies behind is overwritten.
        const Utf8OfByte &character = table[static_cast<unsigned char>(byte)];
        memcpy(pos, character.bytes, sizeof character.bytes);
        pos += character.size;
    }
    return pos;
}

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
        const bool windows1252 = m_list.encoding() == TextEncoding::Windows1252;
        if (!windows1252 && FindByte(name.data(), name.end(), '\r') != name.end()) {
            converted = DecodeListBytes(name, m_list.encoding()).toUtf8();
            name = converted;
        }
        const AgeText age = AgeTextOf(hit.age);
        // The age's places and the tail are copied whole, a fixed size being quicker to copy:
        // what lies behind the line's end is overwritten by the next line or cut off.
        const qsizetype mostNameBytes = windows1252 ? 3 * name.size() : name.size();
        char *pos = room(mostNameBytes + 2 + qsizetype(sizeof age.digits) + TailCapacity);
        if (windows1252)
            pos = writeWindows1252AsUtf8(name, pos);
        else if (!name.isEmpty()) // an empty name may have no bytes to point at
            pos = std::copy_n(name.data(), name.size(), pos);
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
    return DecodeUtf8(line);
}

// One missed day's lines, built in `lines`, which may be a buffer of an earlier day: a buffer
// used again costs no fresh memory.
void buildMissedDayLines(const BirthdayList &list, const ScanDay &day, QByteArray &lines)
{
    // An entry falls on the day when its date text begins with the day's key, so the first six
    // characters of its date text are that key and a dot.
    const QByteArray tail = " Jahre am " + day.key.toLatin1() + ".\n";
    lines.resize(0);
    ResultLineWriter writer(lines, list, tail);
    list.forEachNameOnDay(day.key, day.year, [&](const NameOnDay &hit) { writer.append(hit); });
}

// Takes a day's lines into `days`, in memory of their size: a year's days are kept.
void keepDay(QByteArrayList &days, QByteArray &lines)
{
    lines.squeeze();
    days.append(std::move(lines));
}

// Builds the lines of the missed days on two threads side by side, each taking the next day that
// neither has taken, at most DaysAhead days ahead of the delivery; the caller's thread joins
// them in order. A long list's names lie all over its text, and two threads wait for memory side
// by side. The second thread starts at once, so it works while the caller still scans today and
// the upcoming days.
class MissedDaysOnTwoThreads {
public:
    MissedDaysOnTwoThreads(const BirthdayList &list, const QList<ScanDay> &days)
        : m_list(list), m_days(days), m_built(days.size()), m_thread([this](std::stop_token stop) { buildOnSecondThread(stop); })
    {
    }

    // Builds days here as well until every day is handed on, in order.
    void deliver(const MissedDayHandler &onDay)
    {
        for (qsizetype day = 0; day < m_days.size(); ++day) {
            std::unique_lock lock(m_mutex);
            while (!m_built[day]) {
                if (m_failure)
                    std::rethrow_exception(m_failure);
                if (const std::optional<qsizetype> taken = takeDay())
                    build(*taken, lock);
                else
                    m_changed.wait(lock); // the second thread is building it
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

private:
    static constexpr qsizetype DaysAhead = 64;

    // The next day that neither thread has taken, unless every day is taken or so many wait
    // for delivery. Under the lock.
    std::optional<qsizetype> takeDay()
    {
        if (m_nextUntaken == m_days.size() || m_nextUntaken >= m_delivered + DaysAhead)
            return std::nullopt;
        return m_nextUntaken++;
    }

    // Builds a taken day's lines outside the lock, which the caller holds before and after.
    void build(qsizetype day, std::unique_lock<std::mutex> &lock)
    {
        QByteArray lines;
        if (!m_spareBuffers.empty()) {
            lines = std::move(m_spareBuffers.back());
            m_spareBuffers.pop_back();
        }
        lock.unlock();
        buildMissedDayLines(m_list, m_days[day], lines);
        lock.lock();
        m_built[day] = std::move(lines);
    }

    void buildOnSecondThread(std::stop_token stop)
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

    const BirthdayList &m_list;
    const QList<ScanDay> m_days;
    std::mutex m_mutex;
    std::condition_variable_any m_changed; // a stop wakes the second thread as well
    std::vector<std::optional<QByteArray>> m_built; // by day, until delivered
    std::vector<QByteArray> m_spareBuffers; // delivered days' buffers that were left
    qsizetype m_nextUntaken = 0;
    qsizetype m_delivered = 0;
    std::exception_ptr m_failure;
    std::jthread m_thread; // last: it starts once the rest is in place, and is stopped and joined first
};

// The search of the missed days, set up before today's and the upcoming days' scans so that a
// long list's days are built meanwhile; its results, and the failure of a last call that is no
// date, come when its turn comes.
class MissedSearch {
public:
    MissedSearch(const QString &lastCallText, const BirthdayList &list, QDate today, Parallelism parallelism) : m_list(list)
    {
        // No call recorded yet (a first start): nothing can have been missed.
        if (lastCallText.isEmpty())
            return;
        QDate lastCall;
        try {
            lastCall = StrToDate(lastCallText);
        } catch (const ConversionError &) {
            m_failure = std::current_exception();
            return;
        }
        // A last call after today (a clock set back) leaves nothing to search either.
        if (lastCall >= today)
            return;
        m_caption = QStringLiteral("verschlafene Termine seit ") + lastCallText;
        for (QDate day = std::max(lastCall, today.addDays(-MissedDaysSearchedAtMost)); day < today; day = day.addDays(1))
            m_days.append(ScanDayOf(day));
        const bool twoThreads = parallelism == Parallelism::TwoThreads
            || (parallelism == Parallelism::BySize && list.lineCount() >= MissedOnTwoThreadsFrom && m_days.size() > 1);
        if (twoThreads)
            startSecondThread();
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
        for (const ScanDay &day : m_days) {
            buildMissedDayLines(m_list, day, lines);
            if (!lines.isEmpty())
                onDay(lines); // which may keep the buffer: the next day then takes a new one
        }
    }

private:
    // The days are then built on one thread.
    void startSecondThread()
    {
        try {
            m_twoThreads.emplace(m_list, m_days);
        } catch (const std::system_error &) {
        }
    }

    const BirthdayList &m_list;
    std::exception_ptr m_failure;
    QString m_caption;
    QList<ScanDay> m_days;
    std::optional<MissedDaysOnTwoThreads> m_twoThreads;
};
} // namespace

ScanDay ScanDayOf(QDate day)
{
    const QString dateText = DateTextOf(day);
    return {dateText, StrToInt(YearText(dateText)), DayKey(dateText).toString()};
}

TodaysBirthdays ScanToday(const BirthdayList &list, const ScanDay &today)
{
    KERBELIN_METRIC_RECORD("today scan");
    TodaysBirthdays found;
    list.forEachNameOnDay(today.key, today.year, [&](const NameOnDay &hit) {
        found.lines << resultLine(list, hit);
        found.spokenKeys << list.spokenKeyAt(hit.lineStart);
    });
    return found;
}

UpcomingSearch SearchUpcoming(const BirthdayList &list, QDate today)
{
    KERBELIN_METRIC_RECORD("upcoming search");
    // A year ahead at most, so a short list ends and no entry shows twice.
    const QDate end = today.addYears(1);
    UpcomingSearch search{{}, 1, 1};
    do {
        const ScanDay day = ScanDayOf(today.addDays(search.dayOffset));
        const QByteArray tail = " Jahre am " + day.dateText.left(6).toUtf8();
        list.forEachNameOnDay(day.key, day.year, [&](const NameOnDay &hit) {
            search.lines << resultLine(list, hit, tail);
            ++search.upcomingCount;
        });
        ++search.dayOffset;
    } while (search.upcomingCount <= 5 && today.addDays(search.dayOffset) < end);
    return search;
}

QByteArray MissedDayLines(const BirthdayList &list, const ScanDay &day)
{
    QByteArray lines;
    buildMissedDayLines(list, day, lines);
    return lines;
}

MissedBirthdays SearchMissed(const QString &lastCallText, const BirthdayList &list, QDate today, Parallelism parallelism)
{
    MissedSearch search(lastCallText, list, today, parallelism);
    MissedBirthdays found;
    search.deliver([&](QByteArray &lines) { keepDay(found.days, lines); });
    found.caption = search.caption();
    return found;
}

void EvaluateList(const QString &listPath, QDate today, const QString &lastCallText, ListEvaluation &found,
                  Parallelism parallelism, const MissedDayHandler &onMissedDay)
{
    const ScanDay todaysScan = ScanDayOf(today);
    const BirthdayList list = [&] {
        FileContent content = [&] {
            KERBELIN_METRIC_RECORD("read");
            return ReadWholeFile(listPath, parallelism);
        }();
        KERBELIN_METRIC_RECORD("decode, parse and index");
        return BirthdayList(std::move(content), today.year(), parallelism);
    }();
    found.skippedLines = list.errors();
    found.listHasLines = list.lineCount() > 0;
    MissedSearch missed(lastCallText, list, today, parallelism);
    found.today = ScanToday(list, todaysScan);
    found.upcoming = SearchUpcoming(list, today).lines;
    if (onMissedDay)
        missed.deliver(onMissedDay);
    else
        missed.deliver([&](QByteArray &lines) { keepDay(found.missed.days, lines); });
    found.missed.caption = missed.caption();
}

} // namespace kerbelin
