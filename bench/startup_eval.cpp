// Runs the list evaluation of a start (today, upcoming and missed days) on a list file and
// prints what the main window would show; the time it took goes to standard error.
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
// Prints the result areas as the evaluation fills them, in the order Memo1, Memo3, Memo4 in
// which a start fills them, so that a huge result needs no memory.
class PrintingWindow final : public MainWindowSink {
public:
    QString label5 = Label5DesignCaption;

    void insertLine(ResultArea area, const QString &line) override
    {
        printHeadersUpTo(area);
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
        std::fputc('\n', stdout);
    }
    void setLabel5Caption(const QString &caption) override { label5 = caption; }
    void armTimer1() override {}

    void finish(const QStringList &messages)
    {
        printHeadersUpTo(ResultArea::Memo4);
        std::printf("[Label5]\n%s\n[Errors]\n", label5.toUtf8().constData());
        for (const QString &message : messages)
            std::printf("%s\n", message.toUtf8().constData());
    }

private:
    void printHeadersUpTo(ResultArea area)
    {
        static const char *const headers[] = {"[Memo1]", "[Memo3]", "[Memo4]"};
        for (; m_headersPrinted <= int(area); ++m_headersPrinted)
            std::printf("%s\n", headers[m_headersPrinted]);
    }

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
    state.TodayText = NormalizeDateText(DateToStr(today));
    state.LastCallText = lastCall.left(DateTextCapacity);
    PrintingWindow window;
    QList<ListLineError> skippedLines;
    QStringList messages;
    try {
        EvaluateList(state, QString::fromLocal8Bit(argv[1]), today, window, skippedLines);
    } catch (const KerbelinError &error) {
        messages << error.message();
    }
    if (!skippedLines.isEmpty())
        messages.prepend(FormatSkippedLines(skippedLines));
    window.finish(messages);
    std::fflush(stdout);
    const qint64 elapsed = timer.nsecsElapsed();
    std::fprintf(stderr, "evaluation: %.3f ms\n", elapsed / 1e6);
    return 0;
}
