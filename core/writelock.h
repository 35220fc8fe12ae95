// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "errors.h"
#include "pathwalk.h"

#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>

namespace kerbelin {

// How long a writer waits for another writer's lock before it gives up.
inline constexpr std::chrono::milliseconds WriteLockPatience{3000};

// Another program holds the file's write lock for longer than a writer waits.
class FileInUseError : public KerbelinError {
public:
    explicit FileInUseError(const QString &path);
};

// Where a write of `path` really goes, every link on the way followed (WalkPath). Throws
// ForeignLinkError for a link that someone else could have turned.
QString ResolveForWriting(const QString &path);

// The write lock of one file, held from reading it to writing it back, so that writers (the
// editor, an import, the settings, a second Kerbelin) take turns instead of overwriting each
// other. Two locks make it: a lock file of the writers' own beside the file (".NAME.lock",
// writable, and so lockable, only by those who may write the file), which no mere reader can
// take, and the lock on the file itself (an open file description lock), which other programs
// that lock before they write take too. A read lock on the file, which anyone who may read it
// can take, holds no writer up who has the lock file; where the folder can hold no lock file (a
// shared list in a read-only folder), a reader's lock makes writers wait as a writer's does. On
// a file system without locks (ENOLCK, ENOSYS) the writer goes on unlocked, after saying so once
// (TellOnce). A file replaced in one step is a new file, so a waiter checks after it got the lock
// that the name still leads to the file it locked, and locks the new one otherwise. A missing
// file is created empty (a first list, a first settings file). A write that another's death left
// half done is rolled back as soon as the lock is taken (RollBackInterruptedWrite).
class WriteLock {
public:
    // Waits up to `patience`; throws FileInUseError then, ForeignLinkError, NotAFileError, or
    // FileWriteError (Open) when the file cannot be opened for writing.
    explicit WriteLock(const QString &path, std::chrono::milliseconds patience = WriteLockPatience);
    // The lock when no one else holds it, else null. Throws as the constructor does.
    static std::unique_ptr<WriteLock> tryTake(const QString &path);
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;
    ~WriteLock();

    // Where the file really is (through symbolic links).
    const QString &path() const { return m_path; }
    // Whether the file was missing and taking the lock created it, empty.
    bool createdFile() const { return m_created; }

private:
    struct TryOnce {};
    WriteLock(const QString &path, TryOnce);
    bool take(std::chrono::milliseconds patience);
    bool tryBoth();
    struct stat open(); // opens the file for writing, creating it where it is missing
    void openLockFile(const struct stat &file);
    bool stillNamed(const struct stat &opened) const;

    QString m_given;
    QString m_path;
    Descriptor m_folder;
    QByteArray m_name;
    Descriptor m_file;
    Descriptor m_lockFile;
    bool m_lockFileHeld = false;
    bool m_created = false;
};

// Says `text` once a run (by `key`): a line on the terminal, and to the handler when one is set
// (the window shows it; a handler set later hears what was said before). For what a writer meets that the user should know of: a
// file system without locks, a journal that no longer fits its file.
void TellOnce(const QString &key, const QString &text);
void SetNoticeHandler(std::function<void(const QString &)> handler);

// Rolls back every write in place that a killed program left half done (the journals in
// JournalFolder), except those whose file another program holds now: its writer rolls it back
// when it takes the lock. For the start, before anything is read. `alsoFiles` are files the
// start is about to read (the list): a journal of theirs that names another of their names (a
// hard link moved away) repairs them too.
void RollBackInterruptedWrites(const QStringList &alsoFiles = {});

} // namespace kerbelin
