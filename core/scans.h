#pragma once

#include "birthdaylist.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kerbelin {

// The heading of the missed area as designed, kept while nothing was missed.
inline const QString Label5DesignCaption = QStringLiteral("... verschlafene Geburtstage \"keine\"");

// The three result areas of the main window.
enum class ResultArea { Memo1, Memo3, Memo4 };

// What the list evaluation needs of the main window, so it runs without one.
class MainWindowSink {
public:
    virtual ~MainWindowSink() = default;
    // Appends one result line (no line end) to a result area.
    virtual void insertLine(ResultArea area, const QString &line) = 0;
    // Sets the caption of the missed area's heading, Label5.
    virtual void setLabel5Caption(const QString &caption) = 0;
    // Arms the announcement timer, Timer1; arming it again changes nothing.
    virtual void armTimer1() = 0;
};

// The one program-wide record of a run.
struct ProgramState {
    QString TodayText;    // date text of the day under evaluation
    qint32 CurrentYear = 0;
    QString TargetKey;    // dd.mm of the day under evaluation
    QString LastCallText; // the last recorded call; empty before any
    quint8 CallMode = 0;  // 0: show at every start, 1: only at the first start of a day
    QString SpeechFolder; // prefix of every recording's file name
    int DayOffset = 0;     // upcoming search: days after today
    int UpcomingCount = 0; // upcoming search: birthdays listed plus 1
    QStringList AnnounceQueue; // spoken keys of today's birthdays; slot i is index i - 1
    int AnnounceNext = 0;      // the next free slot
    int AnnounceCount = 0;     // one more than the number of keys to announce
    quint8 SettingsCancelled = 0;
};

// Today's birthdays into Memo1 with their spoken keys queued; arms Timer1 on a hit.
void ScanToday(ProgramState &state, const BirthdayList &list, MainWindowSink &window);
// One day's birthdays into Memo3, counted in UpcomingCount; the day is TargetKey/TodayText.
void ScanUpcomingDay(ProgramState &state, const BirthdayList &list, MainWindowSink &window);
// One missed day's birthdays into Memo4.
void ScanMissedDay(const ProgramState &state, const BirthdayList &list, MainWindowSink &window);

// The days after `today` until five birthdays are listed (all of the fifth one's day), at most
// up to the day before today's date next year.
void SearchUpcoming(ProgramState &state, const BirthdayList &list, QDate today, MainWindowSink &window);

// The days from the last call up to yesterday (at most the last 365), with Label5 naming the
// last call. Nothing without a last call, or with one on or after today. Throws
// ConversionError for a last call that is not a date.
void SearchMissed(ProgramState &state, const BirthdayList &list, QDate today, MainWindowSink &window);

// The list evaluation of a start, from today's key to the missed search, on one reading of
// the list file at `listPath`; TodayText holds today's date text. Skipped lines land in `skippedLines` before any later step
// can fail; failures are thrown.
void EvaluateList(ProgramState &state, const QString &listPath, QDate today, MainWindowSink &window,
                  QList<ListLineError> &skippedLines);

} // namespace kerbelin
