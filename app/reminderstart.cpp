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

namespace {
// Whether the session bus may answer: an address is set, and a socket it names by path is there.
// The reminder itself finds out the rest; a start checks no more, so that it waits for nothing.
bool SessionBusMayAnswer()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return false;
    const QString byPath = QStringLiteral("unix:path=");
    if (!address.startsWith(byPath))
        return true;
    return QFileInfo::exists(address.mid(byPath.size()).section(u',', 0, 0).section(u';', 0, 0));
}
} // namespace

QString StartReminder()
{
    // Without a session bus there is nothing to notify on, and nothing would end the reminder
    // with the session.
    if (!SessionBusMayAnswer())
        return {};
    const QString program = ProgramHelperPath(ReminderFileName);
    if (!QFileInfo(program).isExecutable())
        return QStringLiteral("Die Erinnerung (%1) fehlt oder ist nicht ausführbar").arg(program);
    QProcess reminder;
    reminder.setProgram(program);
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
