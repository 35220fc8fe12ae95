// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesave.h"

#include "errors.h"
#include "fileaccess.h"
#include "pathwalk.h"
#include "writejournal.h"
#include "writelock.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kerbelin {

namespace {
using Stage = FileWriteError::Stage;

bool canGiveGroup(gid_t group);

// Whether a new file in the old one's place keeps what its group may do: the user can give it
// the group, or the group may do no more than everyone may.
bool keepsGroupInOneStep(const struct stat &file)
{
    const mode_t group = (file.st_mode >> 3) & 7, others = file.st_mode & 7;
    return (group & ~others) == 0 || canGiveGroup(file.st_gid);
}

// Whether a file of the group `group` can be made by this user: the user's group, one of their
// others, or any for root.
bool canGiveGroup(gid_t group)
{
    if (::geteuid() == 0 || group == ::getegid())
        return true;
    gid_t groups[256];
    const int count = ::getgroups(256, groups);
    return std::find(groups, groups + std::max(count, 0), group) != groups + std::max(count, 0);
}

// 0, or the errno of a write that failed (ENOSPC for one that wrote nothing).
int writeBytes(int fd, const QByteArray &bytes)
{
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t got = ::pwrite(fd, bytes.constData() + written, size_t(bytes.size() - written), written);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : ENOSPC;
        written += got;
    }
    return 0;
}

void writeAll(int fd, const QByteArray &bytes, const QString &path)
{
    if (const int error = writeBytes(fd, bytes))
        throw FileWriteError(Stage::Write, path, error, false);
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

void syncFolder(int folder)
{
    const Descriptor fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.fd());
}

// A new file beside the old one, put in its place in one step: in the folder walked, so that a
// folder renamed meanwhile takes nothing outside it. It gets the old file's mode and group.
void replaceInOneStep(const WalkedPath &walked, const struct stat *old, const QByteArray &bytes)
{
    const QString &path = walked.path;
    const QByteArray draft = '.' + walked.name + '.' + QByteArray::number(::getpid()) + ".neu";
    const int folder = walked.folder.fd();
    ::unlinkat(folder, draft.constData(), 0); // left by a killed writer whose number this one has now
    const Descriptor file(
        ::openat(folder, draft.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, old ? 0600 : 0666));
    if (!file.valid())
        throw FileWriteError(Stage::Open, path, errno, true);
    const auto fail = [&](int error) {
        ::unlinkat(folder, draft.constData(), 0);
        throw FileWriteError(Stage::Write, path, error, true);
    };
    if (const int error = writeBytes(file.fd(), bytes))
        fail(error);
    // The group where the user can give it (else it grants no more than everyone has).
    if (old && canGiveGroup(old->st_gid) && ::fchown(file.fd(), uid_t(-1), old->st_gid) != 0)
        fail(errno);
    if (old && ::fchmod(file.fd(), old->st_mode & 0777) != 0)
        fail(errno);
    if (::fsync(file.fd()) != 0)
        fail(errno);
    if (::renameat(folder, draft.constData(), folder, walked.name.constData()) != 0)
        fail(errno);
    syncFolder(folder);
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

namespace {
void writeInPlace(const WalkedPath &walked, const QByteArray &bytes, const std::function<void(InPlaceStep)> &done)
{
    const QString &path = walked.path;
    // Open for reading too: the journal keeps the old content.
    const Descriptor file(OpenWalked(walked, O_RDWR | O_NONBLOCK));
    if (!file.valid()) {
        const int error = errno;
        ThrowIfNotAFile(path);
        throw FileWriteError(Stage::Open, path, error, true);
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0)
        throw FileWriteError(Stage::Open, path, errno, true);
    if (!S_ISREG(info.st_mode))
        throw NotAFileError(path, info.st_mode);
    done(InPlaceStep::Opened);

    WriteJournal journal(path, file.fd(), info, bytes);
    done(InPlaceStep::Journaled);
    try {
        writeOver(file.fd(), info.st_size, bytes, path, done);
    } catch (const FileWriteError &) {
        journal.rollBack(path, info);
        throw;
    }
    journal.finish();
    done(InPlaceStep::Shortened);
}
} // namespace

void WriteInPlace(const QString &path, const QByteArray &bytes, const std::function<void(InPlaceStep)> &afterStep)
{
    writeInPlace(WalkPath(path), bytes, [&](InPlaceStep step) {
        if (afterStep)
            afterStep(step);
    });
}

void ReplaceFileContent(const QString &path, const QByteArray &bytes, const FileIdentity &folder)
{
    const WalkedPath walked = WalkPath(path);
    if (!walked.folder.valid())
        throw FileWriteError(Stage::Open, path, walked.error, true);
    // Checked on the folder that is written in, so that no rename after the check can move it.
    if (folder.known() && IdentityOf(walked.folder.fd()) != folder)
        throw KerbelinError(QStringLiteral("Der Ordner von %1 ist nicht mehr der, aus dem die Liste gelesen wurde. "
                                           "Es wurde nichts gespeichert.")
                                .arg(FullPath(path)));
    struct stat info {};
    const bool exists = ::fstatat(walked.folder.fd(), walked.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(info.st_mode))
        throw NotAFileError(path, info.st_mode);
    // In place where a new file could not take the old one's place whole: more names than this
    // one, a folder the user may not write, a group that the user cannot give the new file.
    const bool folderWritable = ::faccessat(walked.folder.fd(), ".", W_OK, AT_EACCESS) == 0;
    const bool inPlace = exists && (info.st_nlink > 1 || !folderWritable || !keepsGroupInOneStep(info));
    if (inPlace)
        writeInPlace(walked, bytes, [](InPlaceStep) {});
    else
        replaceInOneStep(walked, exists ? &info : nullptr, bytes);
}

} // namespace kerbelin
