// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kerbelin {

// The reminder's program, beside the program's modules (lib/kerbelin/).
inline const QString ReminderFileName = QStringLiteral("kerbelin-reminder");

// Starts the reminder for this session (ReminderFileName, detached, in the current folder, with
// this program's path for "Öffnen"), where there is a session bus to notify on; a reminder
// already running in the session lets the new one end at once. The German message when it could
// not be started, else empty.
QString StartReminder();

// What the reminder does first: it closes the pipes and sockets it was handed (a terminal's, a
// test runner's, the window's), which would otherwise stay open for the session's length and
// keep whoever reads their other end waiting.
void CloseInheritedPipes();

} // namespace kerbelin
