// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileaccess.h"

#include "errors.h"
#include "pathwalk.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kerbelin {

// Opens regular files under a size limit, reads them whole or in part, and tries for write locks.
// The ReadableFile constructor settles type and size on the open descriptor, after which readAll()
// and readUpTo() move one shared file position. Failures to open or read are thrown, whereas a
// lock attempt returns its outcome.
void ThrowIfNotAFile(const QString &path)
{
    struct stat info {};
    // A failed stat or a folder passes quietly, leaving the caller to report its own error.
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        throw NotAFileError(path, info.st_mode);
}

ReadableFile::ReadableFile(const QString &path, qint64 limit) : m_path(path), m_limit(limit)
{
    m_fd = OpenWalked(WalkPath(path, false), O_RDONLY | O_NONBLOCK);
    if (m_fd < 0) {
        // Saved first, because the stat in ThrowIfNotAFile may overwrite errno.
        const int error = errno;
        ThrowIfNotAFile(path); // a socket cannot even be opened
        throw FileError(error, path);
    }
    struct stat info {};
    // Asks the descriptor, not the path, so the answer concerns the very file opened. From here on
    // each failure closes by hand: the destructor does not run when a constructor throws.
    if (::fstat(m_fd, &info) != 0) {
        const int error = errno;
        ::close(m_fd);
        throw FileError(error, path);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(m_fd);
        if (S_ISDIR(info.st_mode))
            throw FileError(EISDIR, path);
        throw NotAFileError(path, info.st_mode);
    }
    // A file of exactly `limit` bytes is still accepted.
    if (info.st_size > limit) {
        ::close(m_fd);
        throw FileTooLargeError(path, limit);
    }
    m_size = info.st_size;
    // Reads of a regular file never block; back to ordinary reads all the same.
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

ReadableFile::~ReadableFile()
{
    ::close(m_fd);
}

QByteArray ReadableFile::readAll()
{
    QByteArray bytes;
    // One byte more than the size reported tells whether the file grew; files under /proc
    // report no size at all.
    qsizetype chunk = qsizetype(std::min(m_size + 1, m_limit + 1));
    // At least 64 KiB, or a reported size of 0 would mean reading byte by byte.
    chunk = std::max<qsizetype>(chunk, 64 * 1024);
    for (;;) {
        const qsizetype filled = bytes.size();
        // One byte beyond the limit may be requested, as proof that the file is too large.
        // `filled` never exceeds the limit here, so at least one byte is wanted and a read of 0
        // can only mean the end.
        const qsizetype wanted = std::min<qsizetype>(chunk, m_limit + 1 - filled);
        bytes.resize(filled + wanted);
        const ssize_t got = ::read(m_fd, bytes.data() + filled, size_t(wanted));
        if (got < 0) {
            bytes.truncate(filled);
            if (errno == EINTR)
                continue;
            throw FileError(errno, m_path);
        }
        bytes.truncate(filled + got);
        if (bytes.size() > m_limit)
            throw FileTooLargeError(m_path, m_limit);
        // Only a read of 0 ends the loop; a short read just leads to the next one.
        if (got == 0)
            return bytes;
    }
}

QByteArray ReadableFile::readUpTo(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (;;) {
        // The first read that succeeds is the result, so it may be shorter than `count`, and it is
        // empty at the end of the file. Only an interrupted read is repeated.
        const ssize_t got = ::read(m_fd, bytes.data(), size_t(count));
        if (got >= 0) {
            bytes.truncate(got);
            return bytes;
        }
        if (errno != EINTR)
            throw FileError(errno, m_path);
    }
}

LockAttempt TryLockDescriptor(int fd)
{
    // Start and length stay 0, which covers the whole file however far it grows; the zeroed l_pid
    // is required for this kind of lock.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return LockAttempt::Taken;
    // A conflicting lock is reported here as Held, and so is any errno not listed.
    return errno == ENOLCK || errno == ENOSYS || errno == EOPNOTSUPP ? LockAttempt::NoLocks : LockAttempt::Held;
}

QByteArray ReadRegularFile(const QString &path, qint64 limit)
{
    // The local object closes the file even when readAll() throws.
    ReadableFile file(path, limit);
    return file.readAll();
}

} // namespace kerbelin
