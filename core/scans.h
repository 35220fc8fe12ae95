// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "birthdaylist.h"
#include "core/index/misseddays.h"
#include "core/index/parallelism.h"

#include <QByteArrayList>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kerbelin {

// Today's birthdays, in list order: the result lines ("Name  74 Jahre", a birthday without a year
// by its name alone) and each one's spoken key. Every scan and search finds a 29 February where
// `leapDays` puts it in a year without one (BirthdayDaysOn).
struct TodaysBirthdays {
    QStringList lines;
    QStringList spokenKeys;
};
TodaysBirthdays ScanToday(const BirthdayList &list, QDate today, LeapDayRule leapDays);

// The upcoming birthdays ("Name  74 Jahre am dd.mm.", without a year "Name am dd.mm.") and where the search stopped: days after
// today searched, birthdays listed plus 1.
struct UpcomingSearch {
    QStringList lines;
    int dayOffset = 0;
    int upcomingCount = 0;
};
// The days after `today` until five birthdays are listed (all of the fifth one's day), at most
// up to the day before today's date next year.
UpcomingSearch SearchUpcoming(const BirthdayList &list, QDate today, LeapDayRule leapDays);

// The missed birthdays: the caption naming the last call (empty when no search ran) and the
// lines ("Name  74 Jahre am dd.mm.") as UTF-8, each ended by a line break, a day's in each part.
// A year missed of a long list has hundreds of thousands of lines: one text of them would be
// copied again and again while it grew.
struct MissedBirthdays {
    QString caption;
    QByteArrayList days; // the days with lines, in order
};

// One birthday of a day, as a reminder names it: the name decoded, the age reached that day
// (none for a birthday without a year).
struct BirthdayOnDay {
    QDate day;
    QString name;
    std::optional<qint64> age;
    bool operator==(const BirthdayOnDay &) const = default;
};
// The birthdays of the days from `first` to `last`, in order of the days and, on each day, as
// today's scan finds them (the 29 February rule and birthdays without a year included).
QList<BirthdayOnDay> BirthdaysOnDays(const BirthdayList &list, QDate first, QDate last, LeapDayRule leapDays);

// What the list evaluation of a start found, in the order the window shows it.
struct ListEvaluation {
    SkippedLines skippedLines;
    bool listHasLines = false;
    TodaysBirthdays today;
    QStringList upcoming;
    MissedBirthdays missed;
};

// The list evaluation of a start, from today's scan to the missed search, on one reading of the
// list file at `listPath`, into `found`. A failure is thrown; what was found before it stays in
// `found`, the skipped lines first of all. Each step records its time (KERBELIN_METRIC_RECORD).
// With `onMissedDay`, the missed days go there, a day at a time, instead of into `found` (a
// benchmark that prints them needs no memory for a year's lines).
void EvaluateList(const QString &listPath, QDate today, LeapDayRule leapDays, const QString &lastCallText, ListEvaluation &found,
                  Parallelism parallelism = Parallelism::BySize, const MissedDayHandler &onMissedDay = {});

// The same on a list already read: the scans and searches, from today's to the missed days (the
// days after the last call up to yesterday, at most the last 365; none without a last call, or
// with one on or after today). Throws ConversionError for a last call that is not a date.
void EvaluateList(const BirthdayList &list, QDate today, LeapDayRule leapDays, const QString &lastCallText, ListEvaluation &found,
                  Parallelism parallelism = Parallelism::BySize, const MissedDayHandler &onMissedDay = {});

} // namespace kerbelin
