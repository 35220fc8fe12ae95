// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings.h"

#include "core/scans.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace kerbelin {

// How a reminder names a birthday: as missed (its day passed without a reminder of it), as
// today's, or ahead of its day (within the lead time).
enum class ReminderKind { Missed, Today, Ahead };

struct ReminderItem {
    BirthdayOnDay birthday;
    ReminderKind kind;
    bool again = false; // named again after "Morgen erinnern"
};

// A birthday to be named again ("Morgen erinnern"), from `from` on at the time of day.
struct SnoozedBirthday {
    QDate from;
    BirthdayOnDay birthday;
    bool operator==(const SnoozedBirthday &) const = default;
};

// What the reminder has notified, kept across sessions (ReadReminderState, WriteReminderState).
struct ReminderState {
    QDate checked; // the day of the last check: missed birthdays are sought from it on
    QSet<QString> notified; // ReminderKey of each birthday named today or ahead of its day
    QList<SnoozedBirthday> again;
    QString listFailure; // why the list could not be read, as last named

    bool operator==(const ReminderState &) const = default;
};

// The key a birthday is kept under once notified as `kind` (Today or Ahead).
QString ReminderKey(ReminderKind kind, const BirthdayOnDay &birthday);

// The missed days a check looks at, at most: a notification names no more than a month gone by.
inline constexpr int MissedDaysRemindedAtMost = 31;

// What a check at `now` names: today's birthdays, those missed since the last check (days from
// `state.checked` up to yesterday, those named as today's then left out), those of the lead
// time's days after today, and the snoozed ones due (from their day, once the time of day has
// come); each at most once, none that was notified before as that kind.
QList<ReminderItem> PlanReminder(const BirthdayList &list, const ReminderState &state, const QDateTime &now,
                                 const StoredChoices &choices);

// The state after the items of a check at `today` were notified (or none was due): they are
// kept, the snoozed ones among them dropped, the check's day recorded, and what no later check
// can ask about forgotten.
ReminderState StateAfterNotifying(ReminderState state, const QList<ReminderItem> &notified, QDate today);

// The state after "Morgen erinnern" on `today` for the items of one notification.
ReminderState StateAfterSnoozing(ReminderState state, const QList<ReminderItem> &items, QDate today);

// One notification's texts: a summary and a line for each birthday, at most ShownReminderLines
// and then "und N weitere" ("So, 14.03., in 3 Tagen: Hans Otto Meier wird 75").
struct NotificationText {
    QString summary;
    QString body;
};
inline constexpr int ShownReminderLines = 10;
NotificationText ReminderText(const QList<ReminderItem> &items, QDate today);

// The one line of a birthday, as of `today`. The name's control characters are written as \xNN
// (a NUL would end the text at the server, an escape sequence reach it raw), and a name longer
// than LongestShownName ends in "…".
inline constexpr qsizetype LongestShownName = 100;
QString ReminderLine(const BirthdayOnDay &birthday, QDate today);

// More than any state holds: a larger one is refused unread (and replaced at the next write).
inline constexpr qint64 LargestReminderState = qint64(1) << 20;

// The state as kept in `path`; an empty state when there is none. Reads only a regular file,
// without blocking, through no link another user could have turned (ReadRegularFile). Throws
// KerbelinError when it cannot be read (a pipe, a folder, a file over LargestReminderState): a
// state that is lost only makes today's birthdays be named again.
ReminderState ReadReminderState(const QString &path);
// Replaces the kept state in one step (ReplaceFileContent, under the file's write lock). Throws
// KerbelinError when it cannot be written. Both read and write only in a folder of the user's own
// (owned, no link, mode 0700, tightened where it was more open), never through a link.
void WriteReminderState(const QString &path, const ReminderState &state);

// "$XDG_STATE_HOME/kerbelin/erinnert" (~/.local/state by default).
QString DefaultReminderStatePath();

} // namespace kerbelin
