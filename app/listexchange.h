// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/birthdaylist.h"

#include <QString>
#include <QStringList>

namespace kerbelin {

// What an import or export from the window did: its report, or why it failed.
struct ExchangeOutcome {
    bool done = false;
    QString text;
};

// Adds the address-book exports `files` to the list at `listPath`, as --import does (ImportContacts,
// through the exchange module): the report names the list, what was added and every card left
// out with why.
ExchangeOutcome ImportIntoList(const QString &listPath, const QStringList &files, int todayYear);

// Writes the list at `listPath` as a calendar to `icsPath`, as --export-ics does.
ExchangeOutcome ExportListCalendar(const QString &listPath, const QString &icsPath, int todayYear, LeapDayRule leapDays);

} // namespace kerbelin
