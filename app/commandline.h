// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/birthdaylist.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace kerbelin {

// What the program was asked to do by its arguments.
enum class CommandKind {
    ShowWindow, // no argument: the birthday window
    SessionStart, // --session-start: the window as the once-a-day rule says, and the reminder
    Help, // --help
    Version, // --version
    EnableAutostart, // --autostart
    DisableAutostart, // --no-autostart
    Import, // --import FILE...
    ExportCalendar, // --export-ics FILE
    Invalid, // anything else: a usage message, status 2
};

struct Command {
    CommandKind kind = CommandKind::ShowWindow;
    QString complaint; // for Invalid: what is wrong with the call
    QStringList files; // for Import and ExportCalendar
    bool force = false; // ExportCalendar over a file that is no calendar of Kerbelin's (--force)
};

// The command named by the arguments (without the program's own name). --help and --version
// win over anything after them.
Command ParseCommandLine(const QStringList &arguments);

// Where a command without a window works.
struct CommandPlaces {
    QString program; // the absolute path of the running program
    QString currentFolder; // where the list file is looked up (else in the autostart entry's folder)
    QString autostartEntry; // the user's XDG autostart entry for the program
    int todayYear = 0; // resolves two-digit years of the list
    LeapDayRule leapDays = LeapDayRule::OnFeb28; // where the export puts 29 February in other years
};

// Runs a command that needs no window: prints its result to `out` or its complaint to `err`, in
// German, and returns the exit status (0 done, 1 failed, 2 a wrong call).
int RunCommand(const Command &command, const CommandPlaces &places, QTextStream &out, QTextStream &err);

} // namespace kerbelin
