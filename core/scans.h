#pragma once

#include "birthdaylist.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kerbelin {

// Where the list evaluation delivers its results, so that it runs without a window. Each line
// comes without a line end, in list order.
class BirthdayResults {
public:
    virtual ~BirthdayResults() = default;
    virtual void showTodaysBirthday(const QString &line) = 0;
    virtual void showUpcomingBirthday(const QString &line) = 0;
    // One missed day's birthdays as UTF-8 text, each line ended by a line break. A year missed
    // of a long list has hundreds of thousands of lines: they come as text, a day at a time.
    virtual void showMissedBirthdays(QByteArrayView lines) = 0;
    // The heading of the missed birthdays once a search ran, naming the last call.
    virtual void showMissedSearchCaption(const QString &caption) = 0;
    // Today has a birthday: the announcement is to follow once the window is up. Asking again
    // changes nothing.
    virtual void scheduleAnnouncement() = 0;
};

// The one program-wide record of a run. Each field has one writer: the start-up sequence
// (TodayText), the settings' loading (LastCallText, CallMode, SpeechFolder) and the today scan
// (the announcement's queue and counters). Everything else a step needs is its own.
struct ProgramState {
    QString TodayText;    // today's date text
    QString LastCallText; // the last recorded call; empty before any
    quint8 CallMode = 0;  // 0: show at every start, 1: only at the first start of a day
    QString SpeechFolder; // prefix of every recording's file name
    QStringList AnnounceQueue; // spoken keys of today's birthdays; slot i is index i - 1
    int AnnounceNext = 0;      // the next free slot
    int AnnounceCount = 0;     // one more than the number of keys to announce
};

// The day a scan evaluates, as its date text, its year and its key dd.mm.
struct ScanDay {
    QString dateText;
    qint32 year = 0;
    QString key;
};
ScanDay ScanDayOf(QDate day);

// Where the upcoming search stands: days after today searched, birthdays listed plus 1.
struct UpcomingSearch {
    int dayOffset = 0;
    int upcomingCount = 0;
};

// Today's birthdays, with their spoken keys queued and the announcement scheduled on a hit.
void ScanToday(ProgramState &state, const BirthdayList &list, const ScanDay &today, BirthdayResults &results);
// One upcoming day's birthdays, counted in the search.
void ScanUpcomingDay(UpcomingSearch &search, const BirthdayList &list, const ScanDay &day, BirthdayResults &results);
// One missed day's birthdays.
void ScanMissedDay(const BirthdayList &list, const ScanDay &day, BirthdayResults &results);

// The days after `today` until five birthdays are listed (all of the fifth one's day), at most
// up to the day before today's date next year. Returns where the search stopped.
UpcomingSearch SearchUpcoming(const BirthdayList &list, QDate today, BirthdayResults &results);

// The days from the last call up to yesterday (at most the last 365), with the caption naming
// the last call. Nothing without a last call, or with one on or after today. Throws
// ConversionError for a last call that is not a date.
void SearchMissed(const QString &lastCallText, const BirthdayList &list, QDate today, BirthdayResults &results);

// The list evaluation of a start, from today's scan to the missed search, on one reading of
// the list file at `listPath`. Skipped lines land in `skippedLines` before any later step can
// fail; failures are thrown. `phaseDone`, when given, hears the name of each step as it ends
// (reading, parsing, each scan), for timing them.
void EvaluateList(ProgramState &state, const QString &listPath, QDate today, BirthdayResults &results,
                  QList<ListLineError> &skippedLines, const std::function<void(const char *)> &phaseDone = {});

} // namespace kerbelin
