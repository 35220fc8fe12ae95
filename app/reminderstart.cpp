// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminderstart.h"

#include "core/programmodule.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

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
        return QStringLiteral("Die Erinnerung (%1) kann nicht gestartet werden: %2")
            .arg(reminder.program(), reminder.errorString());
    return {};
}

void CloseInheritedPipes()
{
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    std::vector<int> pipes;
    while (const dirent *entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        struct stat info {};
        if (fd > 2 && fd != ::dirfd(folder) && ::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
            pipes.push_back(fd);
    }
    ::closedir(folder);
    for (const int fd : pipes)
        ::close(fd);
}

} // namespace kerbelin
