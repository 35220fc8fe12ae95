// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "errors.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace kerbelin {

// A symbolic link that another user could have turned: owned by someone else (other than root),
// or in a folder that others may write to and leading out of it or to another user's file.
class ForeignLinkError : public KerbelinError {
public:
    ForeignLinkError(const QString &link, const QString &target, bool writing = true);
};

// A descriptor, closed when this ends.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor &&other) noexcept : m_fd(other.release()) {}
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor();

    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// Where a path leads, walked one name at a time from the root: every symbolic link on the way,
// a folder's as much as the file's, is followed only when no one else could have turned it
// (the rule the kernel applies to links in sticky folders, for every shared folder). The folder
// stays open, so that what is opened in it is what was checked, whatever is renamed meanwhile.
struct WalkedPath {
    Descriptor folder; // the folder holding `name` (O_PATH); invalid when the way was blocked
    QByteArray name; // the last name, as the file system spells it
    QString path; // the full path it stands for, links resolved
    int error = 0; // why the way was blocked (a folder missing, no folder, no access)
};

// What tells one file or folder from another, whatever its name: its device and inode number.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known() const { return inode != 0; }
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The identity of what `fd` is open on; unknown when it cannot be told.
FileIdentity IdentityOf(int fd);

// Walks `path`, for a write of it or (`writing` false) a read. Throws ForeignLinkError; a missing
// last name is no error (a file to create).
WalkedPath WalkPath(const QString &path, bool writing = true);

// Opens the walked file (never through a link, O_CLOEXEC added): the descriptor, or -1 with errno.
int OpenWalked(const WalkedPath &walked, int flags, mode_t mode = 0);

// The folder that holds what `path` now leads to (WalkPath); unknown when the way is blocked.
// Throws ForeignLinkError.
FileIdentity FolderIdentityOf(const QString &path, bool writing = true);

} // namespace kerbelin
