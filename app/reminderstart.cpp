#include "reminderstart.h"

#include "core/programmodule.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kerbelin {

QString StartReminder()
{
    // Without a session bus there is nothing to notify on, and nothing would end the reminder
    // with the session.
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return {};
    QProcess reminder;
    reminder.setProgram(ProgramHelperPath(ReminderFileName));
    reminder.setArguments({QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()});
    reminder.setWorkingDirectory(QDir::currentPath());
    reminder.setStandardInputFile(QProcess::nullDevice());
    reminder.setStandardOutputFile(QProcess::nullDevice());
    reminder.setStandardErrorFile(QProcess::nullDevice());
    if (!reminder.startDetached())
        return QStringLiteral("Die Erinnerung (%1) kann nicht gestartet werden: %2").arg(reminder.program(), reminder.errorString());
    return {};
}

} // namespace kerbelin
