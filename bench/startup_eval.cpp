// Runs the list evaluation of a start (today, upcoming and missed days) on a list file and
// prints what the main window would show; the time it took goes to standard error, in total
// and by phase: reading the file, checking, parsing and indexing it (in parts, side by side),
// each scan, and the output. A long list's missed days are built on a second thread from before
// today's scan on, so the missed search's phase is what is left of it after the other scans.
//
// Usage: startup_eval LIST [TODAY [LASTCALL]]   (dates as dd.mm.yyyy; defaults: today, and a
// last call 255 days ago)

#include "core/conversions.h"
#include "core/datetext.h"
#include "core/errors.h"
#include "core/scans.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace kerbelin;

namespace {
// Prints the results as the evaluation delivers them, today's, the upcoming and the missed
// birthdays in the order in which a start delivers them, so that a huge result needs no memory.
class PrintingResults final : public BirthdayResults {
public:
    QElapsedTimer printing; // the time spent printing, which the scans' own times include
    qint64 printingNs = 0;

    void showTodaysBirthday(const QString &line) override { print(Today, line); }
    void showUpcomingBirthday(const QString &line) override { print(Upcoming, line); }
    void showMissedBirthdays(QByteArrayView lines) override
    {
        printing.start();
        printHeadersUpTo(Missed);
        std::fwrite(lines.data(), 1, lines.size(), stdout);
        printingNs += printing.nsecsElapsed();
    }
    void showMissedSearchCaption(const QString &caption) override { m_missedCaption = caption; }
    void scheduleAnnouncement() override {}

    void finish(const QStringList &messages)
    {
        printHeadersUpTo(Missed);
        std::printf("[Caption]\n%s\n[Errors]\n", m_missedCaption.toUtf8().constData());
        for (const QString &message : messages)
            std::printf("%s\n", message.toUtf8().constData());
    }

private:
    enum Section { Today, Upcoming, Missed };

    void print(Section section, const QString &line)
    {
        printing.start();
        printHeadersUpTo(section);
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
        std::fputc('\n', stdout);
        printingNs += printing.nsecsElapsed();
    }
    void printHeadersUpTo(Section section)
    {
        static const char *const headers[] = {"[Today]", "[Upcoming]", "[Missed]"};
        for (; m_headersPrinted <= int(section); ++m_headersPrinted)
            std::printf("%s\n", headers[m_headersPrinted]);
    }

    QString m_missedCaption;
    int m_headersPrinted = 0;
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
            today = StrToDate(QString::fromLocal8Bit(argv[2]));
        lastCall = argc > 3 ? QString::fromLocal8Bit(argv[3]) : DateToStr(today.addDays(-255));
    } catch (const KerbelinError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    ProgramState state;
    state.TodayText = DateTextOf(today);
    state.LastCallText = lastCall.left(DateTextCapacity);
    PrintingResults results;
    QStringList messages;
    // Each phase's time, without the printing it did.
    QList<std::pair<const char *, double>> phases;
    qint64 phaseStart = 0;
    const auto phaseDone = [&](const char *name) {
        const qint64 now = timer.nsecsElapsed();
        phases.append({name, (now - phaseStart - results.printingNs) / 1e6});
        results.printingNs = 0;
        phaseStart = now;
    };
    QList<ListLineError> skippedLines;
    try {
        EvaluateList(state, QString::fromLocal8Bit(argv[1]), today, results, skippedLines, phaseDone);
    } catch (const KerbelinError &error) {
        messages << error.message();
    }
    if (!skippedLines.isEmpty())
        messages.prepend(FormatSkippedLines(skippedLines));
    results.finish(messages);
    std::fflush(stdout);
    const qint64 elapsed = timer.nsecsElapsed();
    std::fprintf(stderr, "evaluation: %.3f ms\n", elapsed / 1e6);
    double phaseSum = 0;
    for (const auto &[name, ms] : phases) {
        std::fprintf(stderr, "  %s: %.1f ms\n", name, ms);
        phaseSum += ms;
    }
    std::fprintf(stderr, "  output (the printing of every phase): %.1f ms\n", elapsed / 1e6 - phaseSum);
    return 0;
}
