#include "writelock.h"

#include "fileaccess.h"
#include "writejournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace kerbelin {

namespace {
struct stat statusOf(const QString &path, bool followLinks)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        info.st_mode = 0;
    return info;
}

bool othersMayWrite(const struct stat &folder)
{
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// "Prozess 1234, „kerbelin“" for a process id.
QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("Prozess %1").arg(pid) : QStringLiteral("Prozess %1, „%2“").arg(pid).arg(name);
}

// The process whose descriptor holds a lock on the inode (the system names no owner of a lock on
// an open file description in /proc/locks, but each descriptor's fdinfo lists its locks): only
// processes whose /proc entries the user may read.
qint64 processHoldingLock(const QString &inode)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit() || pid.toLongLong() == ::getpid())
            continue;
        const QDir fdinfo(proc.filePath(pid + QStringLiteral("/fdinfo")));
        for (const QString &fd : fdinfo.entryList(QDir::Files)) {
            QFile info(fdinfo.filePath(fd));
            if (info.open(QIODevice::ReadOnly) && QString::fromLatin1(info.readAll()).contains(inode))
                return pid.toLongLong();
        }
    }
    return 0;
}

// The process holding a lock on the file, as the system tells, or empty.
QString holderOf(const struct stat &file)
{
    const QString inode = QStringLiteral(" %1:%2:%3 ")
                              .arg(major(file.st_dev), 2, 16, QChar(u'0'))
                              .arg(minor(file.st_dev), 2, 16, QChar(u'0'))
                              .arg(file.st_ino);
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QString text = QString::fromLatin1(line);
        if (!text.contains(inode) || text.contains(u"->"))
            continue;
        const QStringList fields = text.simplified().split(u' ');
        const qint64 pid = fields.size() > 4 ? fields[4].toLongLong() : 0;
        if (pid > 0)
            return processName(pid);
        if (const qint64 holder = processHoldingLock(inode))
            return processName(holder);
    }
    return {};
}

QString inUseMessage(const QString &path)
{
    const QString holder = holderOf(statusOf(path, true));
    return QStringLiteral("%1 wird gerade von einem anderen Programm geändert%2. Es wurde nichts geschrieben; bitte "
                          "versuchen Sie es gleich noch einmal.")
        .arg(FullPath(path), holder.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder));
}
} // namespace

ForeignLinkError::ForeignLinkError(const QString &link, const QString &target)
    : KerbelinError(QStringLiteral("%1 ist eine Verknüpfung auf %2, die ein anderer Benutzer angelegt oder umgelenkt "
                                   "haben kann. Kerbelin schreibt nicht dorthin.")
                        .arg(FullPath(link), target))
{
}

FileInUseError::FileInUseError(const QString &path) : KerbelinError(inUseMessage(path)) {}

// A link owned by someone else is refused, as is one in a folder others may write to that
// leads out of that folder or to another user's file: the rule the kernel applies to links in
// sticky folders (fs.protected_symlinks), here for every shared folder.
QString ResolveForWriting(const QString &path)
{
    const struct stat link = statusOf(path, false);
    if (!S_ISLNK(link.st_mode))
        return path;
    const QFileInfo info(path);
    const QString target = info.canonicalFilePath();
    const QString named = target.isEmpty() ? info.symLinkTarget() : target;
    if (link.st_uid != ::geteuid())
        throw ForeignLinkError(path, named);
    const QString folder = info.absolutePath();
    if (othersMayWrite(statusOf(folder, true))) {
        const bool leavesFolder = QFileInfo(named).absolutePath() != QFileInfo(folder).canonicalFilePath();
        const struct stat file = statusOf(named, true);
        if (leavesFolder || (file.st_mode != 0 && file.st_uid != ::geteuid()))
            throw ForeignLinkError(path, named);
    }
    return target.isEmpty() ? path : target;
}

namespace {
// Whether what holds the lock up is only a read lock: no writer takes one, and anyone who may
// read the file can, so it must hold no writer up.
bool onlyReadersHoldIt(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_RDLCK;
}
} // namespace

WriteLock::WriteLock(const QString &path, std::chrono::milliseconds patience) : m_path(ResolveForWriting(path))
{
    if (!take(patience))
        throw FileInUseError(m_path);
}

WriteLock::WriteLock(const QString &path, TryOnce) : m_path(ResolveForWriting(path)) {}

std::unique_ptr<WriteLock> WriteLock::tryTake(const QString &path)
{
    std::unique_ptr<WriteLock> lock(new WriteLock(path, TryOnce{}));
    if (!lock->take(std::chrono::milliseconds(0)))
        return nullptr;
    return lock;
}

WriteLock::~WriteLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

bool WriteLock::take(std::chrono::milliseconds patience)
{
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const struct stat opened = open();
        // The descriptor stays open while it waits, so that the waiting shows in /proc.
        for (;;) {
            if (TryLockDescriptor(m_fd) || onlyReadersHoldIt(m_fd)) {
                // The name may lead to another file by now: one a writer before us put in place.
                const struct stat now = statusOf(m_path, false);
                if (now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
                    RollBackInterruptedWrite(m_path, opened);
                    return true;
                }
                break;
            }
            if (std::chrono::steady_clock::now() >= giveUp) {
                ::close(m_fd);
                m_fd = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(m_fd);
        m_fd = -1;
    }
}

struct stat WriteLock::open()
{
    const QByteArray name = QFile::encodeName(m_path);
    m_created = false;
    // No link is followed here: the name was resolved, and a link put there since is refused.
    m_fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0 && errno == ENOENT) {
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        m_created = m_fd >= 0;
        if (m_fd < 0 && errno == EEXIST)
            return open(); // another writer created it meanwhile
    }
    if (m_fd < 0) {
        const int error = errno;
        ThrowIfNotAFile(m_path);
        throw FileWriteError(FileWriteError::Stage::Open, m_path, error, true);
    }
    struct stat opened {};
    if (::fstat(m_fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        throw NotAFileError(m_path, opened.st_mode);
    }
    return opened;
}

void RollBackInterruptedWrites()
{
    for (const QString &path : FilesWithJournals()) {
        try {
            WriteLock::tryTake(path); // rolls the write back when it takes the lock
        } catch (const KerbelinError &) {
            // A file Kerbelin may no longer write: its writer rolls it back, or no one.
        }
    }
}

} // namespace kerbelin
