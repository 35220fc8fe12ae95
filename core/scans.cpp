#include "scans.h"

#include "conversions.h"
#include "datetext.h"


namespace kerbelin {

namespace {
constexpr int MissedDaysSearchedAtMost = 365;

// The name as UTF-8, without CR characters, as the decoded name would be.
void appendUtf8Name(QByteArray &out, QByteArrayView name, TextEncoding encoding)
{
    if (encoding != TextEncoding::Utf8) {
        out += DecodeListBytes(name, encoding).toUtf8();
        return;
    }
    for (qsizetype cr; (cr = name.indexOf('\r')) >= 0; name = name.sliced(cr + 1))
        out += name.first(cr);
    out += name;
}

// A result line in UTF-8: "Name  74 Jahre", and " am dd.mm." behind it when a date is given.
void appendResultLine(QByteArray &out, const BirthdayList &list, const NameOnDay &hit, QByteArrayView date = {})
{
    appendUtf8Name(out, hit.name, list.encoding());
    out += "  ";
    out += AgeTextOf(hit.age).bytes();
    out += " Jahre";
    if (!date.isEmpty()) {
        out += " am ";
        out += date;
    }
}

QString resultLine(const BirthdayList &list, const NameOnDay &hit, QByteArrayView date = {})
{
    QByteArray line;
    appendResultLine(line, list, hit, date);
    return QString::fromUtf8(line);
}

// One missed day's lines, built in `lines`, which the caller may hand in again for the next day:
// a buffer kept costs no new memory each day.
void scanMissedDay(const BirthdayList &list, const ScanDay &day, BirthdayResults &results, QByteArray &lines)
{
    // An entry falls on the day when its date text begins with the day's key, so the first six
    // characters of its date text are that key and a dot.
    const QByteArray date = day.key.toLatin1() + '.';
    lines.resize(0);
    list.forEachNameOnDay(day.key, day.year, [&](const NameOnDay &hit) {
        appendResultLine(lines, list, hit, date);
        lines += '\n';
    });
    if (!lines.isEmpty())
        results.showMissedBirthdays(lines);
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
    const QByteArray date = day.dateText.left(6).toUtf8();
    list.forEachNameOnDay(day.key, day.year, [&](const NameOnDay &hit) {
        results.showUpcomingBirthday(resultLine(list, hit, date));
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
    QByteArray lines;
    for (QDate day = std::max(lastCall, today.addDays(-MissedDaysSearchedAtMost)); day < today; day = day.addDays(1))
        scanMissedDay(list, ScanDayOf(day), results, lines);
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
