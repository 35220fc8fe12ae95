// SPDX-License-Identifier: GPL-3.0-or-later
#include "writejournal.h"

#include "errors.h"
#include "fileaccess.h"
#include "writelock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace kerbelin {

namespace {
constexpr char Header[] = "KERBELIN-JOURNAL 2\n";
constexpr qint64 HeaderRoom = 8192; // the header at most: the path and four numbers, two sums
constexpr time_t JournalKeptFor = 30 * 24 * 3600; // for a file no longer where it was written

QByteArray journalName(const struct stat &file)
{
    return QByteArray::number(quint64(file.st_dev), 16) + '-' + QByteArray::number(quint64(file.st_ino), 16) + ".journal";
}

bool writeAll(int fd, QByteArrayView bytes, qint64 offset)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t got = ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // A write of nothing sets no errno, but the caller reports one.
            if (got == 0)
                errno = ENOSPC;
            return false;
        }
        done += got;
    }
    return true;
}

// `size` bytes from `offset`; fewer where the file ends first.
QByteArray readAt(int fd, qint64 size, qint64 offset)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(size - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

void syncFolder(int folder)
{
    const Descriptor fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.fd());
}

void removeJournal(int folder, const QByteArray &name)
{
    ::unlinkat(folder, name.constData(), 0);
    syncFolder(folder);
}

QByteArray sumOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// What a journal's header says of its write.
struct JournalHead {
    QString path;
    quint64 device = 0, inode = 0;
    qint64 oldSize = 0, newSize = 0;
    QByteArray oldSum, newSum;
    qint64 bodyStart = 0;
};

QByteArray headOf(const JournalHead &head)
{
    return Header + QFile::encodeName(head.path) + '\n' + QByteArray::number(head.device) + ' ' + QByteArray::number(head.inode)
        + ' ' + QByteArray::number(head.oldSize) + ' ' + QByteArray::number(head.newSize) + '\n' + head.oldSum + ' ' + head.newSum
        + '\n';
}

// The header of a journal of `size` bytes, read alone: the contents stay on disk.
std::optional<JournalHead> readHead(int fd, qint64 size)
{
    const QByteArray bytes = readAt(fd, std::min(size, HeaderRoom), 0);
    if (!bytes.startsWith(Header))
        return std::nullopt;
    const QList<QByteArray> lines = bytes.sliced(qsizetype(sizeof Header) - 1).split('\n');
    if (lines.size() < 4)
        return std::nullopt;
    const QList<QByteArray> numbers = lines[1].split(' '), sums = lines[2].split(' ');
    if (numbers.size() != 4 || sums.size() != 2)
        return std::nullopt;
    JournalHead head{QFile::decodeName(lines[0]),
                     numbers[0].toULongLong(),
                     numbers[1].toULongLong(),
                     numbers[2].toLongLong(),
                     numbers[3].toLongLong(),
                     sums[0],
                     sums[1],
                     0};
    head.bodyStart = headOf(head).size();
    if (head.oldSize < 0 || head.newSize < 0 || head.bodyStart + head.oldSize + head.newSize != size
        || !bytes.startsWith(headOf(head)))
        return std::nullopt;
    return head;
}

QString journalRefusal(const QString &path, int error)
{
    return QStringLiteral("%1 wird nicht geschrieben: Die Sicherungskopie, die die Datei bei einem Abbruch schützt, "
                          "kann in %2 nicht angelegt werden (%3). Die Datei ist unverändert.")
        .arg(FullPath(path), JournalFolder(), FileWriteError::causeOf(error));
}

// A journal of the user's own, no larger than trusted; a larger one is dropped, saying so.
Descriptor openJournal(int folder, const QByteArray &name, int flags, struct stat &info)
{
    Descriptor fd(::openat(folder, name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || ::fstat(fd.fd(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return {};
    if (info.st_size > LargestJournal) {
        removeJournal(folder, name);
        TellOnce(QString::fromLatin1(name),
                 QStringLiteral("Die Sicherung %1/%2 ist mit %3 MiB größer als jede, die Kerbelin anlegt, und wurde "
                                "verworfen, ohne gelesen zu werden.")
                     .arg(JournalFolder(), QString::fromLatin1(name))
                     .arg(info.st_size >> 20));
        return {};
    }
    return fd;
}

QString nearestExisting(QString path)
{
    while (!QFileInfo::exists(path) && path != QFileInfo(path).absolutePath())
        path = QFileInfo(path).absolutePath();
    return path;
}

bool sameFile(const struct stat &file, const JournalHead &head)
{
    return quint64(file.st_dev) == head.device && quint64(file.st_ino) == head.inode;
}
} // namespace

QString JournalFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is passed over, as the folder would then change with the working
    // directory.
    const QString base = QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/kerbelin");
}

Descriptor OpenOwnJournalFolder(bool create)
{
    const QString path = JournalFolder();
    // Made only where the folders it would be made in are the user's own: root with a user's
    // HOME makes nothing there.
    if (create && QFileInfo(nearestExisting(path)).ownerId() == ::geteuid())
        QDir().mkpath(path);
    Descriptor folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder.valid() || ::fstat(folder.fd(), &info) != 0 || info.st_uid != ::geteuid())
        return {};
    if ((info.st_mode & 07777) != 0700 && ::fchmod(folder.fd(), 0700) != 0)
        return {};
    return folder;
}

bool IsOwnJournalFile(const QString &name)
{
    const Descriptor folder = OpenOwnJournalFolder(false);
    struct stat info {};
    return folder.valid() && ::fstatat(folder.fd(), QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

WriteJournal::WriteJournal(const QString &path, int fd, const struct stat &file, const QByteArray &next)
    : m_folder(OpenOwnJournalFolder(true)), m_name(journalName(file))
{
    if (!m_folder.valid())
        throw KerbelinError(journalRefusal(path, EACCES));
    if (file.st_size + next.size() > LargestJournal - HeaderRoom)
        throw KerbelinError(journalRefusal(path, EFBIG));
    const QByteArray draft = m_name + '.' + QByteArray::number(::getpid()) + ".new";
    m_fd.reset(::openat(m_folder.fd(), draft.constData(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    const QByteArray old = readAt(fd, file.st_size, 0);
    const JournalHead head{FullPath(path), quint64(file.st_dev), quint64(file.st_ino), old.size(),
                           next.size(),    sumOf(old),           sumOf(next),          0};
    const QByteArray start = headOf(head);
    const bool kept = m_fd.valid() && TryLockDescriptor(m_fd.fd()) != LockAttempt::Held && old.size() == file.st_size
        && writeAll(m_fd.fd(), start, 0) && writeAll(m_fd.fd(), old, start.size())
        && writeAll(m_fd.fd(), next, start.size() + old.size()) && ::fsync(m_fd.fd()) == 0
        && ::renameat(m_folder.fd(), draft.constData(), m_folder.fd(), m_name.constData()) == 0;
    if (!kept) {
        const int error = errno;
        ::unlinkat(m_folder.fd(), draft.constData(), 0);
        m_fd.reset();
        throw KerbelinError(journalRefusal(path, error));
    }
    syncFolder(m_folder.fd());
}

void WriteJournal::finish()
{
    removeJournal(m_folder.fd(), m_name);
    m_fd.reset();
}

void WriteJournal::rollBack(const QString &path, const struct stat &file)
{
    m_fd.reset(); // lets RollBackInterruptedWrite take the journal
    RollBackInterruptedWrite(path, file);
}

namespace {
// Whether `now` is what a write of `next` over `old` can have left: each byte the new one's or
// the old one's, and as long as one of the steps makes it. What it writes is the new content,
// padded with line feeds up to the old length.
bool isTornWrite(const QByteArray &now, const QByteArray &old, const QByteArray &next)
{
    const QByteArray written = old.size() > next.size() ? next + QByteArray(old.size() - next.size(), '\n') : next;
    if (now.size() < old.size() || now.size() > written.size())
        return false;
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (now[i] != written[i] && (i >= old.size() || now[i] != old[i]))
            return false;
    }
    return true;
}

void tellChangedSince(const QString &path, const QByteArray &name)
{
    TellOnce(QString::fromLatin1(name),
             QStringLiteral("%1 wurde nach einem abgebrochenen Schreiben von einem anderen Programm geändert; Kerbelin "
                            "lässt die Datei, wie sie ist, und verwirft seine Sicherung des alten Inhalts.")
                 .arg(FullPath(path)));
}

// Puts `old` back into the file, when the file is still what the journal's write left of it.
// True when the journal has done its work (or never can): then it is removed.
bool restore(const QString &path, const struct stat &file, const QByteArray &old, const QByteArray &next, const QByteArray &name)
{
    const Descriptor target(OpenWalked(WalkPath(path), O_RDWR | O_NONBLOCK));
    struct stat now {};
    if (!target.valid() || ::fstat(target.fd(), &now) != 0 || now.st_dev != file.st_dev || now.st_ino != file.st_ino)
        return false;
    if (now.st_size > std::max(old.size(), next.size())) {
        tellChangedSince(path, name);
        return true;
    }
    const QByteArray content = readAt(target.fd(), now.st_size, 0);
    if (content == old)
        return true; // not begun
    if (!isTornWrite(content, old, next)) {
        if (content != next) // else finished but for the journal's removal
            tellChangedSince(path, name);
        return true;
    }
    return writeAll(target.fd(), old, 0) && ::ftruncate(target.fd(), old.size()) == 0 && ::fdatasync(target.fd()) == 0;
}
} // namespace

void RollBackInterruptedWrite(const QString &path, const struct stat &file)
{
    const Descriptor folder = OpenOwnJournalFolder(false);
    if (!folder.valid())
        return;
    const QByteArray name = journalName(file);
    struct stat info {};
    const Descriptor fd = openJournal(folder.fd(), name, O_RDWR, info);
    // A journal still locked belongs to a write that is going on.
    if (!fd.valid() || TryLockDescriptor(fd.fd()) == LockAttempt::Held)
        return;
    const std::optional<JournalHead> head = readHead(fd.fd(), info.st_size);
    if (!head || !sameFile(file, *head)) {
        removeJournal(folder.fd(), name); // no journal of this file's
        return;
    }
    const QByteArray old = readAt(fd.fd(), head->oldSize, head->bodyStart);
    const QByteArray next = readAt(fd.fd(), head->newSize, head->bodyStart + head->oldSize);
    if (sumOf(old) != head->oldSum || sumOf(next) != head->newSum) {
        removeJournal(folder.fd(), name); // damaged: nothing it says can be trusted
        return;
    }
    if (restore(path, file, old, next, name))
        removeJournal(folder.fd(), name);
}

bool HasJournal(const struct stat &file)
{
    const Descriptor folder = OpenOwnJournalFolder(false);
    struct stat info {};
    return folder.valid() && ::fstatat(folder.fd(), journalName(file).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

namespace {
// A name in the folder of `path` that leads to the journal's file: the file moved within it.
QString movedWithinFolder(const JournalHead &head)
{
    const QFileInfo recorded(head.path);
    const QDir folder = recorded.absoluteDir();
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(folder.filePath(entry)).constData(), &info) == 0 && S_ISREG(info.st_mode)
            && sameFile(info, head))
            return folder.filePath(entry);
    }
    return {};
}

// The file a journal of the folder names, where it is now; empty when it is nowhere to be found.
QString fileOfJournal(int folder, const QByteArray &name)
{
    struct stat info {};
    const Descriptor fd = openJournal(folder, name, O_RDONLY, info);
    if (!fd.valid())
        return {};
    const std::optional<JournalHead> head = readHead(fd.fd(), info.st_size);
    if (!head) {
        removeJournal(folder, name);
        return {};
    }
    struct stat file {};
    if (::lstat(QFile::encodeName(head->path).constData(), &file) == 0 && sameFile(file, *head))
        return head->path;
    // Moved away: a writer who meets the file through another of its names rolls it back, for
    // as long as a journal is worth keeping.
    const QString moved = movedWithinFolder(*head);
    if (moved.isEmpty() && ::time(nullptr) - info.st_mtime > JournalKeptFor) {
        removeJournal(folder, name);
        TellOnce(QString::fromLatin1(name),
                 QStringLiteral("Die Sicherung %1/%2 des Schreibens von %3 wurde verworfen: Die Datei ist seit über 30 "
                                "Tagen nicht mehr zu finden.")
                     .arg(JournalFolder(), QString::fromLatin1(name), head->path));
    }
    return moved;
}
} // namespace

QStringList FilesWithJournals()
{
    const Descriptor folder = OpenOwnJournalFolder(false);
    if (!folder.valid())
        return {};
    QStringList files;
    for (const QString &entry : QDir(JournalFolder()).entryList(QDir::Files | QDir::System)) {
        const QByteArray name = QFile::encodeName(entry);
        if (name.endsWith(".new")) {
            // A journal half written when its writer was killed: the file was not touched yet.
            const Descriptor fd(::openat(folder.fd(), name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (fd.valid() && TryLockDescriptor(fd.fd()) != LockAttempt::Held)
                ::unlinkat(folder.fd(), name.constData(), 0);
        } else if (name.endsWith(".journal")) {
            const QString file = fileOfJournal(folder.fd(), name);
            if (!file.isEmpty())
                files << file;
        }
    }
    return files;
}

} // namespace kerbelin
