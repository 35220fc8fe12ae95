// SPDX-License-Identifier: GPL-3.0-or-later
#include "writelock.h"

#include "fileaccess.h"
#include "showntext.h"
#include "writejournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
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

FileInUseError::FileInUseError(const QString &path) : KerbelinError(inUseMessage(path)) {}

QString ResolveForWriting(const QString &path)
{
    return WalkPath(path).path;
}

namespace {
// Whether what holds the lock up is only a read lock: no writer takes one, and anyone who may
// read the file can.
bool onlyReadersHoldIt(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_RDLCK;
}

// The lock file's mode: read and write for those who may write the file, nothing for the rest,
// so that no one who may only read the file can lock it.
mode_t lockFileMode(mode_t file)
{
    mode_t mode = 0;
    for (const auto &[write, both] :
         {std::pair{S_IWUSR, S_IRUSR | S_IWUSR}, std::pair{S_IWGRP, S_IRGRP | S_IWGRP}, std::pair{S_IWOTH, S_IROTH | S_IWOTH}}) {
        if (file & write)
            mode |= both;
    }
    return mode;
}

void tellNoLocks(const QString &path)
{
    TellOnce(QStringLiteral("no-locks"),
             QStringLiteral("%1 liegt auf einem Dateisystem ohne Dateisperren. Kerbelin schreibt dort ohne Sperre, wie "
                            "andere Programme auch; schreiben zwei Programme zugleich, kann eines die Änderungen des "
                            "anderen überschreiben.")
                 .arg(path));
}

std::mutex noticeMutex;
std::function<void(const QString &)> noticeHandler;
QStringList noticesTold; // for a handler set later
} // namespace

void TellOnce(const QString &key, const QString &text)
{
    static QSet<QString> told;
    std::function<void(const QString &)> handler;
    {
        const std::lock_guard<std::mutex> guard(noticeMutex);
        if (told.contains(key))
            return;
        told.insert(key);
        noticesTold << text;
        handler = noticeHandler;
    }
    std::fprintf(stderr, "kerbelin: %s\n", EscapeControlCharacters(text).toLocal8Bit().constData());
    if (handler)
        handler(text);
}

void SetNoticeHandler(std::function<void(const QString &)> handler)
{
    QStringList earlier;
    {
        const std::lock_guard<std::mutex> guard(noticeMutex);
        noticeHandler = handler;
        earlier = noticesTold;
    }
    for (const QString &text : earlier)
        handler(text);
}

WriteLock::WriteLock(const QString &path, std::chrono::milliseconds patience) : m_given(path)
{
    if (!take(patience))
        throw FileInUseError(m_path);
}

WriteLock::WriteLock(const QString &path, TryOnce) : m_given(path) {}

std::unique_ptr<WriteLock> WriteLock::tryTake(const QString &path)
{
    std::unique_ptr<WriteLock> lock(new WriteLock(path, TryOnce{}));
    if (!lock->take(std::chrono::milliseconds(0)))
        return nullptr;
    return lock;
}

WriteLock::~WriteLock() = default; // the descriptors' closing releases the locks

bool WriteLock::take(std::chrono::milliseconds patience)
{
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const struct stat opened = open();
        // The descriptors stay open while it waits, so that the waiting shows in /proc.
        for (;;) {
            openLockFile(opened);
            if (tryBoth()) {
                // The name may lead to another file by now: one a writer before us put in place.
                if (stillNamed(opened)) {
                    RollBackInterruptedWrite(m_path, opened);
                    return true;
                }
                break;
            }
            if (std::chrono::steady_clock::now() >= giveUp) {
                m_file.reset();
                m_lockFile.reset();
                m_lockFileHeld = false;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_file.reset();
    }
}

// The lock file first, then the file: every writer of ours takes them in this order.
bool WriteLock::tryBoth()
{
    if (m_lockFile.valid() && !m_lockFileHeld) {
        const LockAttempt own = TryLockDescriptor(m_lockFile.fd());
        if (own == LockAttempt::Held)
            return false;
        if (own == LockAttempt::NoLocks) {
            tellNoLocks(m_path);
            return true;
        }
        m_lockFileHeld = true;
    }
    switch (TryLockDescriptor(m_file.fd())) {
    case LockAttempt::Taken: return true;
    case LockAttempt::NoLocks: tellNoLocks(m_path); return true;
    case LockAttempt::Held: break;
    }
    // Holding the lock file, a writer excludes every other writer of ours: a reader's lock on the
    // file is passed over. Without it, a read lock might be all that keeps two writers apart.
    return m_lockFileHeld && onlyReadersHoldIt(m_file.fd());
}

bool WriteLock::stillNamed(const struct stat &opened) const
{
    struct stat now {};
    return ::fstatat(m_folder.fd(), m_name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == opened.st_dev
        && now.st_ino == opened.st_ino;
}

struct stat WriteLock::open()
{
    WalkedPath walked = WalkPath(m_given);
    m_path = walked.path;
    m_created = false;
    m_file.reset(OpenWalked(walked, O_WRONLY | O_NONBLOCK));
    if (!m_file.valid() && errno == ENOENT && walked.folder.valid()) {
        m_file.reset(OpenWalked(walked, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0666));
        m_created = m_file.valid();
        if (!m_file.valid() && errno == EEXIST)
            return open(); // another writer created it meanwhile
    }
    if (!m_file.valid()) {
        const int error = errno;
        ThrowIfNotAFile(m_path);
        throw FileWriteError(FileWriteError::Stage::Open, m_path, error, true);
    }
    struct stat opened {};
    if (::fstat(m_file.fd(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        m_file.reset();
        throw NotAFileError(m_path, opened.st_mode);
    }
    if (walked.name != m_name) { // the path leads elsewhere now: another lock file
        m_lockFile.reset();
        m_lockFileHeld = false;
    }
    m_name = walked.name;
    m_folder = std::move(walked.folder);
    return opened;
}

// The writers' lock file beside the file, made where it is missing; none where the folder
// cannot hold one (then the lock on the file alone keeps writers apart).
void WriteLock::openLockFile(const struct stat &file)
{
    if (m_lockFile.valid())
        return;
    const QByteArray name = '.' + m_name + ".lock";
    // Another writer's lock file may still be its own alone for a moment: tried again then.
    Descriptor lock(::openat(m_folder.fd(), name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat info {};
    if (!lock.valid() || ::fstat(lock.fd(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    if (info.st_uid == ::geteuid()) {
        // Kept lockable by exactly the file's writers, in the file's group.
        (void)!::fchown(lock.fd(), uid_t(-1), file.st_gid);
        ::fchmod(lock.fd(), lockFileMode(file.st_mode));
    }
    m_lockFile = std::move(lock);
}

void RollBackInterruptedWrites(const QStringList &alsoFiles)
{
    QStringList files = FilesWithJournals();
    for (const QString &path : alsoFiles) {
        struct stat file {};
        if (::stat(QFile::encodeName(path).constData(), &file) == 0 && S_ISREG(file.st_mode) && HasJournal(file))
            files << path;
    }
    for (const QString &path : files) {
        try {
            WriteLock::tryTake(path); // rolls the write back when it takes the lock
        } catch (const KerbelinError &) {
            // A file Kerbelin may no longer write: its writer rolls it back, or no one.
        }
    }
}

} // namespace kerbelin
