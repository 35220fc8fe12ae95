#pragma once

#include "errors.h"

#include <QString>

#include <sys/stat.h>

#include <chrono>
#include <memory>

namespace kerbelin {

// How long a writer waits for another writer's lock before it gives up.
inline constexpr std::chrono::milliseconds WriteLockPatience{3000};

// A symbolic link that another user could have turned: owned by someone else, or in a folder
// that others may write to and leading out of it or to another user's file.
class ForeignLinkError : public KerbelinError {
public:
    ForeignLinkError(const QString &link, const QString &target);
};

// Another program holds the file's write lock for longer than a writer waits.
class FileInUseError : public KerbelinError {
public:
    explicit FileInUseError(const QString &path);
};

// Where a write of `path` really goes: the path itself, or the file a symbolic link leads to.
// Throws ForeignLinkError for a link that someone else could have turned (see above).
QString ResolveForWriting(const QString &path);

// The write lock of one file, held from reading it to writing it back, so that writers (the
// editor, an import, the settings, a second Kerbelin) take turns instead of overwriting each
// other. It is a lock on the file itself (an open file description lock), which only a
// descriptor open for writing can take: a reader cannot hold a writer up (a read lock, which
// any reader may take and no writer does, is passed over). A file replaced in
// one step is a new file, so a waiter checks after it got the lock that the name still leads
// to the file it locked, and locks the new one otherwise. A missing file is created empty (a
// first list, a first settings file). A write that another's death left half done is rolled
// back as soon as the lock is taken (RollBackInterruptedWrite).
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

    // Where the file really is (through a symbolic link).
    const QString &path() const { return m_path; }
    // Whether the file was missing and taking the lock created it, empty.
    bool createdFile() const { return m_created; }

private:
    struct TryOnce {};
    WriteLock(const QString &path, TryOnce);
    bool take(std::chrono::milliseconds patience);
    struct stat open(); // opens the file for writing, creating it where it is missing

    QString m_path;
    int m_fd = -1;
    bool m_created = false;
};

// Rolls back every write in place that a killed program left half done (the journals in
// JournalFolder), except those whose file another program holds now: its writer rolls it back
// when it takes the lock. For the start, before anything is read.
void RollBackInterruptedWrites();

} // namespace kerbelin
