#include "filesave.h"

#include "errors.h"
#include "fileaccess.h"
#include "writejournal.h"
#include "writelock.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kerbelin {

namespace {
using Stage = FileWriteError::Stage;

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool folderIsWritable(const QString &path)
{
    return ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0;
}

void writeAll(int fd, const QByteArray &bytes, const QString &path)
{
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t got = ::pwrite(fd, bytes.constData() + written, size_t(bytes.size() - written), written);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw FileWriteError(Stage::Write, path, got < 0 ? errno : ENOSPC, false);
        written += got;
    }
}

// Reserves the blocks for `size` bytes without changing the file's size or content.
void reserve(int fd, qint64 size, const QString &path)
{
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return;
    if (errno == EOPNOTSUPP || errno == ENOSYS)
        return; // a file system that cannot reserve: written as before, without the guarantee
    throw FileWriteError(Stage::Write, path, errno, true);
}

void replaceInOneStep(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that a write cut short (a full disk) shows in the count written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileWriteError(Stage::Open, path, 0, true);
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int error = errno;
        file.cancelWriting();
        throw FileWriteError(Stage::Write, path, error, true);
    }
    errno = 0;
    if (!file.commit())
        throw FileWriteError(Stage::Write, path, errno, true);
}
// The steps of a write in place after the journal: reserve, write, sync, shorten.
void writeOver(int fd, qint64 oldSize, const QByteArray &bytes, const QString &path, const std::function<void(InPlaceStep)> &done)
{
    reserve(fd, bytes.size(), path);
    done(InPlaceStep::Reserved);

    // The rest of a longer old content becomes line feeds: blank lines to every reader of ours.
    const QByteArray content = oldSize > bytes.size() ? bytes + QByteArray(oldSize - bytes.size(), '\n') : bytes;
    writeAll(fd, content, path);
    done(InPlaceStep::Written);

    if (::fdatasync(fd) != 0)
        throw FileWriteError(Stage::Write, path, errno, false);
    done(InPlaceStep::Synced);

    if (oldSize > bytes.size()) {
        if (::ftruncate(fd, bytes.size()) != 0 || ::fdatasync(fd) != 0)
            throw FileWriteError(Stage::Write, path, errno, false);
    }
}
} // namespace

void WriteInPlace(const QString &path, const QByteArray &bytes, const std::function<void(InPlaceStep)> &afterStep)
{
    const std::function<void(InPlaceStep)> done = [&](InPlaceStep step) {
        if (afterStep)
            afterStep(step);
    };
    // Open for reading too: the journal keeps the old content.
    const Descriptor file{::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        const int error = errno;
        ThrowIfNotAFile(path);
        throw FileWriteError(Stage::Open, path, error, true);
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        throw FileWriteError(Stage::Open, path, errno, true);
    if (!S_ISREG(info.st_mode))
        throw NotAFileError(path, info.st_mode);
    done(InPlaceStep::Opened);

    WriteJournal journal(path, file.fd, info);
    done(InPlaceStep::Journaled);
    try {
        writeOver(file.fd, info.st_size, bytes, path, done);
    } catch (const FileWriteError &) {
        journal.rollBack(path, info);
        throw;
    }
    journal.finish();
    done(InPlaceStep::Shortened);
}

void ReplaceFileContent(const QString &path, const QByteArray &bytes)
{
    const QString target = ResolveForWriting(path);
    struct stat info {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
        throw NotAFileError(path, info.st_mode);
    const bool inPlace = exists && (info.st_nlink > 1 || !folderIsWritable(target));
    if (inPlace)
        WriteInPlace(target, bytes);
    else
        replaceInOneStep(target, bytes);
}

} // namespace kerbelin
