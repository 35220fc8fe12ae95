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

} // namespace kerbelin
