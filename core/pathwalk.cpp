// SPDX-License-Identifier: GPL-3.0-or-later
#include "pathwalk.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kerbelin {

// Resolves a path one name at a time from the root and opens files relative to the folder it
// arrives at. WalkPath keeps a stack of open folders and a queue of names still to go; a link
// passes checkLink, then its target's names go to the front of the queue. The WalkedPath it
// returns holds either the open folder and the last name or an errno value, and OpenWalked turns
// that into a descriptor or a failed open. A refused link leaves as a ForeignLinkError instead.
ForeignLinkError::ForeignLinkError(const QString &link, const QString &target, bool writing)
    : KerbelinError(
        QStringLiteral("%1 ist eine Verknüpfung auf %2, die ein anderer Benutzer angelegt oder umgelenkt "
                       "haben kann. Kerbelin %3.")
            .arg(FullPath(link), target, writing ? QStringLiteral("schreibt nicht dorthin") : QStringLiteral("liest dort nicht")))
{
}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    // release() empties `other` before reset() closes anything, so a move onto itself keeps its
    // descriptor: 5 is released, nothing is closed, and 5 is stored again.
    reset(other.release());
    return *this;
}

Descriptor::~Descriptor()
{
    reset();
}

int Descriptor::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void Descriptor::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

FileIdentity IdentityOf(int fd)
{
    struct stat info {};
    // A blocked walk hands in -1 and gets the all-zero identity, for which known() is false.
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return {};
    return {info.st_dev, info.st_ino};
}

namespace {
// More links on one way than this: a loop.
constexpr int MostLinks = 40;

struct Folder {
    Descriptor fd;
    QByteArray path; // "/" for the root, else without a slash at the end
};

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder == "/" ? QByteArray("/" + name) : QByteArray(folder + '/' + name);
}

QList<QByteArray> namesOf(const QByteArray &path)
{
    // "/a//b/./c/" leaves a, b, c. A ".." stays in, since what it leads to is known only once the
    // links before it are followed.
    QList<QByteArray> names = path.split('/');
    names.removeAll(QByteArray());
    names.removeAll(QByteArrayLiteral("."));
    return names;
}

QByteArray linkTarget(int folder, const QByteArray &name)
{
    QByteArray target(4096, Qt::Uninitialized);
    // readlinkat returns a length and writes no closing zero, so the buffer is cut to it. A
    // failure gives an empty target, which WalkPath reports as ELOOP.
    const ssize_t got = ::readlinkat(folder, name.constData(), target.data(), size_t(target.size()));
    target.truncate(got < 0 ? 0 : got);
    return target;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A link is followed when its owner is the user (or root) and, in a folder others may write to,
// it leads to a name in that same folder that is no other user's.
void checkLink(int folder, const struct stat &link, const QByteArray &target, const QByteArray &linkPath, bool writing)
{
    const uid_t user = ::geteuid();
    struct stat holder {};
    bool refused = link.st_uid != user && link.st_uid != 0;
    if (!refused && ::fstat(folder, &holder) == 0 && (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        const qsizetype slash = target.lastIndexOf('/');
        // The folder part of the target: "b" gives ".", "/b" gives "/", "../x/b" gives "../x".
        const QByteArray targetFolder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
        struct stat within {
        }, file{};
        // Folders are compared by identity, not spelling, so an absolute target that names this
        // same folder counts as inside.
        const bool inside = ::fstatat(folder, targetFolder.constData(), &within, 0) == 0 && sameFile(within, holder);
        // A target that does not exist yet is not foreign, as fstatat fails for it.
        const bool foreign = ::fstatat(folder, target.constData(), &file, 0) == 0 && file.st_uid != user;
        refused = !inside || foreign;
    }
    if (refused) {
        const QString shown = QFile::decodeName(linkPath);
        // The canonical path is empty when the target is missing; the message then shows the
        // link's own text.
        const QString canonical = QFileInfo(shown).canonicalFilePath();
        throw ForeignLinkError(shown, canonical.isEmpty() ? QFile::decodeName(target) : canonical, writing);
    }
}

WalkedPath blocked(int error, const QByteArray &path)
{
    WalkedPath walked;
    walked.path = QFile::decodeName(path);
    walked.error = error;
    return walked;
}
} // namespace

WalkedPath WalkPath(const QString &path, bool writing)
{
    if (path.isEmpty())
        return blocked(ENOENT, {});
    const QByteArray full = QFile::encodeName(FullPath(path));
    std::vector<Folder> folders;
    folders.push_back({Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/"});
    if (!folders.back().fd.valid())
        return blocked(errno, full);
    QList<QByteArray> todo = namesOf(full);
    QByteArray last = "."; // a path that ends at a folder names the folder itself
    int links = 0;
    while (!todo.isEmpty()) {
        const QByteArray name = todo.takeFirst();
        if (name == "..") {
            // Links are never pushed as folders, so popping gives the real parent. At the root
            // ".." stays there.
            if (folders.size() > 1)
                folders.pop_back();
            continue;
        }
        // This reference holds only until `folders` changes; resize and push_back below come after
        // its last use.
        const Folder &at = folders.back();
        const QByteArray here = joined(at.path, name);
        struct stat entry {};
        if (::fstatat(at.fd.fd(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            // Only the last name may be missing: "/a/new" passes when /a exists, while a missing
            // /a is an error.
            if (todo.isEmpty() && errno == ENOENT) {
                last = name; // a file to be created
                break;
            }
            return blocked(errno, full);
        }
        if (S_ISLNK(entry.st_mode)) {
            const QByteArray target = linkTarget(at.fd.fd(), name);
            checkLink(at.fd.fd(), entry, target, here, writing);
            if (++links > MostLinks || target.isEmpty())
                return blocked(ELOOP, full);
            // An absolute target starts again from the root, a relative one from the folder that
            // holds the link.
            if (target.startsWith('/'))
                folders.resize(1);
            // With "/a/l/x" and l leading to "../b", the queue becomes "..", "b", "x" and the walk
            // ends at /b/x.
            todo = namesOf(target) + todo;
            continue;
        }
        if (todo.isEmpty()) {
            last = name;
            break;
        }
        // Should the name have become a link since fstatat looked at it, these flags make the open
        // fail rather than follow it.
        Descriptor next(::openat(at.fd.fd(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return blocked(errno, full);
        folders.push_back({std::move(next), here});
    }
    WalkedPath walked;
    walked.path = QFile::decodeName(last == "." ? folders.back().path : joined(folders.back().path, last));
    walked.name = last;
    // Only the last folder's descriptor moves out; those of the folders above it close when
    // `folders` ends.
    walked.folder = std::move(folders.back().fd);
    return walked;
}

int OpenWalked(const WalkedPath &walked, int flags, mode_t mode)
{
    if (!walked.folder.valid()) {
        errno = walked.error;
        return -1;
    }
    // O_NOFOLLOW covers the time since the walk: a link put at the last name meanwhile is not
    // followed.
    return ::openat(walked.folder.fd(), walked.name.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

FileIdentity FolderIdentityOf(const QString &path, bool writing)
{
    return IdentityOf(WalkPath(path, writing).folder.fd());
}

} // namespace kerbelin
