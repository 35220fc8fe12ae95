// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace kerbelin {

// More than any birthday list, settings file or address book can hold: a larger file is refused
// before it is read.
inline constexpr qint64 LargestReadableFile = qint64(1) << 30;

// Throws NotAFileError when `path` names a pipe, device or socket.
void ThrowIfNotAFile(const QString &path);

// A regular file opened for reading, closed when this ends. Opening does not block (a pipe
// without a writer would hang the program), and anything but a regular file is refused, as is a
// path through a link that someone else could have turned (WalkPath).
class ReadableFile {
public:
    // Throws FileError by the cause (a folder as EISDIR), NotAFileError for a pipe, device or
    // socket, FileTooLargeError above `limit`, ForeignLinkError.
    explicit ReadableFile(const QString &path, qint64 limit = LargestReadableFile);
    ReadableFile(const ReadableFile &) = delete;
    ReadableFile &operator=(const ReadableFile &) = delete;
    ~ReadableFile();

    int descriptor() const { return m_fd; }
    qint64 size() const { return m_size; } // as the file reported it when opened

    // Reads from the current position up to the end, refusing to hold more than the limit (a
    // file that grows meanwhile). Throws FileError on a read error.
    QByteArray readAll();
    // At most `count` bytes from the current position.
    QByteArray readUpTo(qsizetype count);

private:
    QString m_path;
    qint64 m_limit;
    int m_fd = -1;
    qint64 m_size = 0;
};

// What a try for a lock found: the lock, another holder, or a file system without locks
// (ENOLCK, ENOSYS: NFS without its lock service, some FUSE file systems).
enum class LockAttempt { Taken, Held, NoLocks };

// A write lock on the open file description of `fd` (open for writing), without waiting. The
// system releases it when the last descriptor of it closes.
LockAttempt TryLockDescriptor(int fd);

// The whole content of a regular file (see ReadableFile).
QByteArray ReadRegularFile(const QString &path, qint64 limit = LargestReadableFile);

} // namespace kerbelin
