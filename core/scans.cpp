#include "scans.h"

#include "conversions.h"
#include "datetext.h"

#include <QStringBuilder>

namespace kerbelin {

namespace {
constexpr int MissedDaysSearchedAtMost = 365;

QString resultLine(const DayHit &hit, QStringView date = {})
{
    // Built in one piece: a missed year can have hundreds of thousands of lines.
    if (date.isEmpty())
        return hit.displayName % u"  " % hit.ageText % u" Jahre";
    return hit.displayName % u"  " % hit.ageText % u" Jahre am " % date;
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
    list.forEachOnDay(today.key, today.year, [&](const DayHit &hit) {
        results.showTodaysBirthday(resultLine(hit));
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
    const QString date = day.dateText.left(6);
    list.forEachOnDay(day.key, day.year, [&](const DayHit &hit) {
        results.showUpcomingBirthday(resultLine(hit, date));
        ++search.upcomingCount;
    });
}

void ScanMissedDay(const BirthdayList &list, const ScanDay &day, BirthdayResults &results)
{
    // An entry falls on the day when its date text begins with the day's key, so the first six
    // characters of its date text are that key and a dot.
    const QString date = day.key + u'.';
    list.forEachOnDay(day.key, day.year, [&](const DayHit &hit) {
        results.showMissedBirthday(resultLine(hit, date));
    });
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
    for (QDate day = std::max(lastCall, today.addDays(-MissedDaysSearchedAtMost)); day < today; day = day.addDays(1))
        ScanMissedDay(list, ScanDayOf(day), results);
}

void EvaluateList(ProgramState &state, const QString &listPath, QDate today, BirthdayResults &results,
                  QList<ListLineError> &skippedLines)
{
    const ScanDay todaysScan = ScanDayOf(today);
    const BirthdayList list = LoadBirthdayList(listPath, today.year());
    skippedLines = list.errors();
    ScanToday(state, list, todaysScan, results);
    SearchUpcoming(list, today, results);
    SearchMissed(state.LastCallText, list, today, results);
}

} // namespace kerbelin
