// SPDX-License-Identifier: GPL-3.0-or-later
// The floors of the list evaluation's phases on a list file: what the least work of each phase
// takes on this machine, without Kerbelin's code, for the benchmark to print beside the phases.
// - read: the file read whole into new memory;
// - line index: every line's start found by memchr, into a new index, on one thread and on two
//   (each half of the file on its own);
// - gather in day order: the lines of the days from LASTCALL's next day to TODAY's eve copied
//   into a new buffer, day after day, on one thread and on two (each half of the days), with the
//   lines already indexed by day (not timed).
// Times in ms, the best of five, one per line: "read 3.1", "index 7.3 3.7", "gather 23.0 12.1".
//
// Usage: eval_floors LIST TODAY LASTCALL   (dates as dd.mm.yyyy)

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename Work> double bestOfFive(Work work)
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, msSince(start));
    }
    return best;
}

struct Content {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
};

Content readWhole(const char *path)
{
    Content content;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return content;
    content.bytes.reset(new char[size_t(info.st_size)]); // not zeroed, as a read's target
    for (ssize_t got; content.size < size_t(info.st_size)
         && (got = ::read(fd, content.bytes.get() + content.size, size_t(info.st_size) - content.size)) > 0;)
        content.size += size_t(got);
    ::close(fd);
    return content;
}

// The starts of the lines in [from, to), found by memchr.
std::vector<const char *> lineStarts(const char *from, const char *to)
{
    std::vector<const char *> starts;
    starts.reserve(size_t(to - from) / 24);
    for (const char *line = from; line < to;) {
        starts.push_back(line);
        const void *end = std::memchr(line, '\n', size_t(to - line));
        line = end ? static_cast<const char *>(end) + 1 : to;
    }
    return starts;
}

// The number at `text` (digits up to `end`), and where it ends.
int numberAt(const char *&text, const char *end)
{
    int number = 0;
    for (; text < end && *text >= '0' && *text <= '9'; ++text)
        number = number * 10 + (*text - '0');
    return number;
}

// The day of the year (1 to 366, of a leap year) of a date "d.m." at `text`; 0 when it is none.
int dayOfDate(const char *text, const char *end)
{
    static constexpr std::array<int, 13> Before{0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    const int day = numberAt(text, end);
    if (text >= end || *text++ != '.')
        return 0;
    const int month = numberAt(text, end);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 ? Before[size_t(month)] + day : 0;
}

// The same of a line "Name,d.m.yyyy".
int dayOfLine(const char *line, const char *end)
{
    const char *comma = static_cast<const char *>(std::memchr(line, ',', size_t(end - line)));
    return comma ? dayOfDate(comma + 1, end) : 0;
}

struct Line {
    const char *start;
    size_t size;
};

// Copies the lines of `days` (in that order) into a new buffer; returns its size.
size_t gather(const std::vector<std::vector<Line>> &byDay, const std::vector<int> &days)
{
    size_t total = 0;
    for (int day : days)
        for (const Line &line : byDay[size_t(day)])
            total += line.size;
    std::unique_ptr<char[]> out(new char[total + 1]);
    char *pos = out.get();
    for (int day : days)
        for (const Line &line : byDay[size_t(day)]) {
            std::memcpy(pos, line.start, line.size);
            pos += line.size;
        }
    return size_t(pos - out.get());
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "Usage: eval_floors LIST TODAY LASTCALL\n");
        return 2;
    }
    Content content;
    std::printf("read %.1f\n", bestOfFive([&] { content = readWhole(argv[1]); }));
    const char *begin = content.bytes.get();
    const char *end = begin + content.size;
    const char *middle = begin + content.size / 2;
    middle = std::find(middle, end, '\n') + (middle < end ? 1 : 0);
    middle = std::min(middle, end);

    std::vector<const char *> starts;
    const double indexOne = bestOfFive([&] { starts = lineStarts(begin, end); });
    const double indexTwo = bestOfFive([&] {
        std::vector<const char *> second;
        std::thread other([&] { second = lineStarts(middle, end); });
        std::vector<const char *> first = lineStarts(begin, middle);
        other.join();
    });
    std::printf("index %.1f %.1f\n", indexOne, indexTwo);

    std::vector<std::vector<Line>> byDay(367);
    for (size_t i = 0; i < starts.size(); ++i) {
        const char *lineEnd = i + 1 < starts.size() ? starts[i + 1] : end;
        byDay[size_t(dayOfLine(starts[i], lineEnd))].push_back({starts[i], size_t(lineEnd - starts[i])});
    }
    // The missed days, from the day after the last call to the day before today, round the year.
    std::vector<int> missed;
    const int today = dayOfDate(argv[2], argv[2] + std::strlen(argv[2]));
    const int lastCall = dayOfDate(argv[3], argv[3] + std::strlen(argv[3]));
    for (int day = lastCall % 366 + 1; today != 0 && day != today; day = day % 366 + 1)
        missed.push_back(day);
    const std::vector<int> firstHalf(missed.begin(), missed.begin() + ptrdiff_t(missed.size() / 2));
    const std::vector<int> secondHalf(missed.begin() + ptrdiff_t(missed.size() / 2), missed.end());
    const double gatherOne = bestOfFive([&] { gather(byDay, missed); });
    const double gatherTwo = bestOfFive([&] {
        std::thread other([&] { gather(byDay, secondHalf); });
        gather(byDay, firstHalf);
        other.join();
    });
    std::printf("gather %.1f %.1f\n", gatherOne, gatherTwo);
    return 0;
}
