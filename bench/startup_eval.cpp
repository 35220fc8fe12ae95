// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the list evaluation of a start (today, upcoming and missed days) on a list file and
// prints what the main window would show; the time it took goes to standard error, in total
// and by step: reading the file, checking, parsing and indexing it (in parts, side by side),
// each scan, and the output. A long list's missed days are built on a second thread from before
// today's scan on, so the missed search's step is what is left of it after the other scans; it
// includes printing the missed days, which come a day at a time.
//
// Usage: startup_eval LIST [TODAY [LASTCALL]]   (dates as dd.mm.yyyy; defaults: today, and a
// last call 255 days ago)

#include "core/conversions.h"
#include "core/datetext.h"
#include "core/errors.h"
#include "core/index/metrics.h"
#include "core/scans.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace kerbelin;

namespace {
void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
}

// What the window would show, section by section: today's and the upcoming birthdays once the
// missed days begin to come (or at the end), the missed days as they come, a day at a time, so
// that a year's lines need no memory.
class Printer {
public:
    explicit Printer(const ListEvaluation &found) : m_found(found) {}

    void printMissedDay(const QByteArray &lines)
    {
        printHead();
        std::fwrite(lines.constData(), 1, lines.size(), stdout);
    }

    void finish(const QStringList &messages)
    {
        printHead();
        std::printf("[Caption]\n");
        printLine(m_found.missed.caption);
        std::printf("[Errors]\n");
        for (const QString &message : messages)
            printLine(message);
    }

private:
    void printHead()
    {
        if (m_headPrinted)
            return;
        m_headPrinted = true;
        std::printf("[Today]\n");
        for (const QString &line : m_found.today.lines)
            printLine(line);
        std::printf("[Upcoming]\n");
        for (const QString &line : m_found.upcoming)
            printLine(line);
        std::printf("[Missed]\n");
    }

    const ListEvaluation &m_found;
    bool m_headPrinted = false;
};
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s LIST [TODAY [LASTCALL]]\n", argv[0]);
        return 2;
    }
    QDate today = SystemClock().today();
    QString lastCall;
    try {
        if (argc > 2)
            today = StrToDate(QString::fromLocal8Bit(argv[2]), today.year());
        lastCall = argc > 3 ? QString::fromLocal8Bit(argv[3]) : DateToStr(today.addDays(-255));
    } catch (const KerbelinError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    const Metrics metrics;
    ListEvaluation found;
    Printer printer(found);
    QStringList messages;
    try {
        EvaluateList(QString::fromLocal8Bit(argv[1]), today, LeapDayRule::OnFeb28,
                     FirstCharacters(lastCall, DateTextCapacity).toString(), found, Parallelism::BySize,
                     [&](QByteArray &lines) { printer.printMissedDay(lines); });
    } catch (const KerbelinError &error) {
        messages << error.message();
    }
    if (!found.skippedLines.isEmpty())
        messages.prepend(FormatSkippedLines(found.skippedLines));
    const qint64 evaluated = timer.nsecsElapsed();
    printer.finish(messages);
    std::fflush(stdout);
    const qint64 elapsed = timer.nsecsElapsed();
    std::fprintf(stderr, "evaluation: %.3f ms\n", elapsed / 1e6);
    for (const Metrics::Step &step : metrics.steps())
        std::fprintf(stderr, "  %s: %.1f ms\n", step.name, step.nanoseconds / 1e6);
    std::fprintf(stderr, "  output: %.1f ms\n", (elapsed - evaluated) / 1e6);
    return 0;
}
