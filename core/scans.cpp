#include "scans.h"

#include "conversions.h"
#include "datetext.h"

namespace kerbelin {

namespace {
constexpr int MissedDaysSearchedAtMost = 365;

QString resultLine(const DayHit &hit, QStringView date = {})
{
    if (date.isEmpty())
        return hit.displayName + u"  " + hit.ageText + u" Jahre";
    return hit.displayName + u"  " + hit.ageText + u" Jahre am " + date;
}

// Sets the fields the scans read for `day`, from its normalised rendering.
void setDayUnderEvaluation(ProgramState &state, QDate day)
{
    state.TodayText = NormalizeDateText(DateToStr(day)).left(DateTextCapacity);
    state.CurrentYear = StrToInt(YearText(state.TodayText));
    state.TargetKey = DayKey(state.TodayText).toString();
}
} // namespace

void ScanToday(ProgramState &state, const BirthdayList &list, BirthdayResults &results)
{
    state.AnnounceNext = 1;
    list.forEachOnDay(state.TargetKey, state.CurrentYear, [&](const DayHit &hit) {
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

void ScanUpcomingDay(ProgramState &state, const BirthdayList &list, BirthdayResults &results)
{
    const QString date = state.TodayText.left(6);
    list.forEachOnDay(state.TargetKey, state.CurrentYear, [&](const DayHit &hit) {
        results.showUpcomingBirthday(resultLine(hit, date));
        ++state.UpcomingCount;
    });
}

void ScanMissedDay(const ProgramState &state, const BirthdayList &list, BirthdayResults &results)
{
    // An entry falls on the day when its date text begins with the day's key, so the first six
    // characters of its date text are that key and a dot.
    const QString date = state.TargetKey + u'.';
    list.forEachOnDay(state.TargetKey, state.CurrentYear, [&](const DayHit &hit) {
        results.showMissedBirthday(resultLine(hit, date));
    });
}

void SearchUpcoming(ProgramState &state, const BirthdayList &list, QDate today, BirthdayResults &results)
{
    // A year ahead at most, so a short list ends and no entry shows twice.
    const QDate end = today.addYears(1);
    state.DayOffset = 1;
    state.UpcomingCount = 1;
    do {
        setDayUnderEvaluation(state, today.addDays(state.DayOffset));
        ScanUpcomingDay(state, list, results);
        ++state.DayOffset;
    } while (state.UpcomingCount <= 5 && today.addDays(state.DayOffset) < end);
}

void SearchMissed(ProgramState &state, const BirthdayList &list, QDate today, BirthdayResults &results)
{
    // No call recorded yet (a first start): nothing can have been missed.
    if (state.LastCallText.isEmpty())
        return;
    const QDate lastCall = StrToDate(state.LastCallText);
    // A last call after today (a clock set back) leaves nothing to search either.
    if (lastCall >= today)
        return;
    results.showMissedSearchCaption(QStringLiteral("verschlafene Termine seit ") + state.LastCallText);
    for (QDate day = std::max(lastCall, today.addDays(-MissedDaysSearchedAtMost)); day < today; day = day.addDays(1)) {
        state.TargetKey = DayKey(NormalizeDateText(DateToStr(day))).toString();
        state.CurrentYear = day.year();
        ScanMissedDay(state, list, results);
    }
}

void EvaluateList(ProgramState &state, const QString &listPath, QDate today, BirthdayResults &results,
                  QList<ListLineError> &skippedLines)
{
    state.CurrentYear = StrToInt(YearText(state.TodayText));
    state.TargetKey = DayKey(state.TodayText).toString();
    const BirthdayList list = LoadBirthdayList(listPath, today.year());
    skippedLines = list.errors();
    ScanToday(state, list, results);
    SearchUpcoming(state, list, today, results);
    SearchMissed(state, list, today, results);
}

} // namespace kerbelin
