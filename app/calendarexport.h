// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/birthdaylist.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kerbelin {

// What an export wrote, and the list lines it skipped (reported as at start-up).
struct ExportReport {
    int events = 0;
    int anniversaries = 0; // of the events, the anniversaries
    SkippedLines skippedLines;
};

// The list's birthdays as an iCalendar file (RFC 5545): one yearly all-day event per good line,
// starting on the day of birth, summary "Geburtstag: Name", the birth year in the description,
// an anniversary's line ("Hochzeitstag Name") one with that summary and the year of the wedding,
// and a UID made from the name and the date, so that a second export updates a calendar instead
// of adding to it. A 29 February comes round in the other years where `leapDays` puts it. A
// birthday without a year starts in a leap year and names no year. Lines without a date that
// exists are left out; lines whose year is no number are reported.
QByteArray CalendarOfList(QByteArrayView listContent, int todayYear, LeapDayRule leapDays, ExportReport &report);

// Refuses a target that is the list itself (its name in any letter case, or the same file through
// a link), no regular file, or an existing file that is no calendar Kerbelin wrote (its product
// id tells) unless `force`: throws KerbelinError naming its full path.
void CheckCalendarTarget(const QString &listPath, const QString &icsPath, bool force = false);

// Checks the target (CheckCalendarTarget), reads the list file at `listPath` and writes its
// calendar to `icsPath` in one step. Throws KerbelinError when the list cannot be read or the
// calendar not written.
ExportReport ExportCalendar(const QString &listPath, const QString &icsPath, int todayYear, LeapDayRule leapDays,
                            bool force = false);

} // namespace kerbelin
