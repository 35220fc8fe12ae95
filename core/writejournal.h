#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace kerbelin {

// Where the journals of writes in place are kept: $XDG_STATE_HOME/kerbelin, else
// ~/.local/state/kerbelin; a folder of the user's own.
QString JournalFolder();

// The journal of one write in place: before a file is overwritten where it stands, its whole
// content is kept in the journal folder and synced; the journal is removed once the new content
// is synced. A program killed in between leaves the journal, and the next writer of the file (or
// the next start) puts the old content back, so that the file holds the old text or the new one,
// never a mix. While the write runs, the journal is locked, so that no one rolls back a write
// that is still going on.
class WriteJournal {
public:
    // Keeps the content of the open file `fd` (at `path`, whose status is `file`). Throws
    // KerbelinError, naming both files, when the journal cannot be written: nothing is changed.
    WriteJournal(const QString &path, int fd, const struct stat &file);
    WriteJournal(const WriteJournal &) = delete;
    WriteJournal &operator=(const WriteJournal &) = delete;
    // Leaves the journal when finish() was not reached: the write was cut short.
    ~WriteJournal();

    // The new content is synced: the journal is removed.
    void finish();
    // A write that failed (a full disk): the old content is put back at once, and the journal
    // removed; where that fails too, the journal stays for the next writer or start.
    void rollBack(const QString &path, const struct stat &file);

private:
    QString m_journal;
    int m_fd = -1;
};

// Puts back the old content of the file at `path` (whose status is `file`) when a write in
// place of it was cut short. The caller holds the file's write lock.
void RollBackInterruptedWrite(const QString &path, const struct stat &file);

// The files that a write in place left half done when its writer was killed: their journals'
// paths. A journal of a file that is gone, and a journal its writer never finished (the file
// was not touched then), are removed on the way.
QStringList FilesWithJournals();

} // namespace kerbelin
