// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pathwalk.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace kerbelin {

// Where the journals of writes in place are kept: $XDG_STATE_HOME/kerbelin, else
// ~/.local/state/kerbelin.
QString JournalFolder();

// The journal folder, opened, when it is the user's own: owned by the user, no link, mode 0700
// (made so when the user's own folder was more open). Invalid otherwise: then nothing is replayed
// from it or kept in it (another user's folder behind a link, a start as root with a user's
// HOME). `create` makes it where it is missing, in a home of the user's own.
Descriptor OpenOwnJournalFolder(bool create);

// Whether `name` in the journal folder is a file of the user's own in a folder of the user's own.
bool IsOwnJournalFile(const QString &name);

// The largest journal trusted: 1 GiB of contents and its header. A larger one is dropped.
inline constexpr qint64 LargestJournal = (qint64(1) << 30) + 8192;

// The journal of one write in place: before a file is overwritten where it stands, its whole old
// content and the new one are kept in the journal folder and synced, with what identifies the
// write (the file's device and inode, both sizes, a SHA-256 of each); the journal is removed once
// the new content is synced. A program killed in between leaves the journal, and the next writer
// of the file (or the next start) puts the old content back, but only when the file is still what
// that write left of it: each byte the old one or the new one. A file changed since (another
// program wrote it in place, a new file that got the old inode number) keeps its content, and
// the journal is dropped, saying so once. While the write runs, the journal is locked, so that no
// one rolls back a write that is still going on.
class WriteJournal {
public:
    // Keeps the content of the open file `fd` (at `path`, whose status is `file`) and the content
    // `next` about to be written. Throws KerbelinError, naming both files, when the journal
    // cannot be written: nothing is changed.
    WriteJournal(const QString &path, int fd, const struct stat &file, const QByteArray &next);
    WriteJournal(const WriteJournal &) = delete;
    WriteJournal &operator=(const WriteJournal &) = delete;
    // Leaves the journal when finish() was not reached: the write was cut short.
    ~WriteJournal() = default;

    // The new content is synced: the journal is removed.
    void finish();
    // A write that failed (a full disk): the old content is put back at once, and the journal
    // removed; where that fails too, the journal stays for the next writer or start.
    void rollBack(const QString &path, const struct stat &file);

private:
    Descriptor m_folder;
    QByteArray m_name;
    Descriptor m_fd;
};

// Puts back the old content of the file at `path` (whose status is `file`) when a write in
// place of it was cut short and the file is still what it left. The caller holds the file's
// write lock.
void RollBackInterruptedWrite(const QString &path, const struct stat &file);

// Whether a journal of the file (by its device and inode) waits in the journal folder.
bool HasJournal(const struct stat &file);

// The files that a write in place left half done when its writer was killed, as their journals
// name them, or a name of the file in the same folder when that one was moved; only the
// journals' headers are read. A journal half written (the file was not touched then), one
// larger than LargestJournal, and one whose file has been nowhere to be found for 30 days are
// removed on the way; one that is no journal of the user's own is left alone.
QStringList FilesWithJournals();

} // namespace kerbelin
