/*
 * Keeps a file's old content in a separate journal while the file is overwritten in place, and
 * puts it back when that write is cut short. The WriteJournal constructor syncs the copy before it
 * returns; only then may the caller overwrite, and end with finish() or rollBack(). Journals are
 * named after device and inode, so RollBackInterruptedWrite finds one from the file's status,
 * while FilesWithJournals goes from journals to paths. The lock on a journal's descriptor tells a
 * running write from one whose writer died.
 */
#include "writejournal.h"

#include "errors.h"
#include "fileaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kerbelin {

namespace {
// A journal is this line, the file's path and its size in decimal, each ended by a newline, then
// the raw old content.
constexpr char Header[] = "KERBELIN-JOURNAL 1\n";

// Device in hexadecimal, inode in decimal: device 2049 and inode 1234 give "801-1234.journal".
QString journalOf(const struct stat &file)
{
    return JournalFolder() + QStringLiteral("/%1-%2.journal").arg(quint64(file.st_dev), 0, 16).arg(quint64(file.st_ino));
}

bool writeAll(int fd, QByteArrayView bytes, qint64 offset)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t got = ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // A write of nothing sets no errno, but the caller reports one.
            if (got == 0)
                errno = ENOSPC;
            return false;
        }
        done += got;
    }
    return true;
}

bool readAll(int fd, QByteArray &bytes, qint64 size)
{
    bytes.resize(size);
    for (qint64 done = 0; done < size;) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(size - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        // An end before `size` bytes fails too, so a file that shrank is never taken for whole.
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// Makes a rename or removal in the folder itself durable; syncing the file alone does not cover
// its name.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A journal's file name, the file's old size and content.
struct Kept {
    QString path;
    QByteArray content;
};

std::optional<Kept> readJournal(int fd)
{
    struct stat info {};
    QByteArray bytes;
    if (::fstat(fd, &info) != 0 || info.st_nlink == 0 || !readAll(fd, bytes, info.st_size))
        return std::nullopt; // removed meanwhile: its write finished
    if (!bytes.startsWith(Header))
        return std::nullopt;
    // sizeof counts the closing NUL, hence the - 1: the header has 19 characters, so the path
    // starts at index 19.
    const qsizetype pathEnd = bytes.indexOf('\n', qsizetype(sizeof Header) - 1);
    if (pathEnd < 0)
        return std::nullopt;
    const qsizetype sizeEnd = bytes.indexOf('\n', pathEnd + 1);
    bool isNumber = false;
    const qint64 size = bytes.mid(pathEnd + 1, sizeEnd - pathEnd - 1).toLongLong(&isNumber);
    // The content must have exactly the recorded length, so a truncated journal is never written
    // back.
    if (sizeEnd < 0 || !isNumber || bytes.size() - sizeEnd - 1 != size)
        return std::nullopt;
    const QByteArray path = bytes.mid(qsizetype(sizeof Header) - 1, pathEnd - qsizetype(sizeof Header) + 1);
    return Kept{QFile::decodeName(path), bytes.sliced(sizeEnd + 1)};
}

void removeJournal(const QString &journal)
{
    ::unlink(QFile::encodeName(journal).constData());
    syncFolder(JournalFolder());
}

QString journalRefusal(const QString &path, int error)
{
    return QStringLiteral("%1 wird nicht geschrieben: Die Sicherungskopie, die die Datei bei einem Abbruch schützt, "
                          "kann in %2 nicht angelegt werden (%3). Die Datei ist unverändert.")
        .arg(FullPath(path), JournalFolder(), FileError::messageFor(error));
}
} // namespace

QString JournalFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is passed over, as the folder would then change with the working
    // directory.
    const QString base = QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/kerbelin");
}

// `fd` must be open for reading, since the old content is read through it.
WriteJournal::WriteJournal(const QString &path, int fd, const struct stat &file) : m_journal(journalOf(file))
{
    const QString folder = JournalFolder();
    if (!QDir().mkpath(folder))
        throw KerbelinError(journalRefusal(path, EACCES));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // The process id keeps two writers' drafts apart.
    const QString draft = m_journal + QStringLiteral(".%1.new").arg(::getpid());
    m_fd = ::open(QFile::encodeName(draft).constData(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    QByteArray old;
    const QByteArray head = Header + QFile::encodeName(FullPath(path)) + '\n' + QByteArray::number(qint64(file.st_size)) + '\n';
    // The order matters: the draft is locked before it gets its final name, so no one finds that
    // name unlocked, and synced before the rename, so the name never stands for half a copy. The
    // lock belongs to the descriptor and survives the rename.
    const bool kept = m_fd >= 0 && TryLockDescriptor(m_fd) && readAll(fd, old, file.st_size) && writeAll(m_fd, head, 0)
        && writeAll(m_fd, old, head.size()) && ::fsync(m_fd) == 0
        && ::rename(QFile::encodeName(draft).constData(), QFile::encodeName(m_journal).constData()) == 0;
    if (!kept) {
        // Saved first, because unlink and close may overwrite errno.
        const int error = errno;
        ::unlink(QFile::encodeName(draft).constData());
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        throw KerbelinError(journalRefusal(path, error));
    }
    syncFolder(folder);
}

WriteJournal::~WriteJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WriteJournal::finish()
{
    // Removed while still locked: whoever opened the journal before gets the lock only afterwards,
    // and readJournal then sees a link count of 0.
    removeJournal(m_journal);
    ::close(m_fd);
    m_fd = -1;
}

void WriteJournal::rollBack(const QString &path, const struct stat &file)
{
    ::close(m_fd); // lets RollBackInterruptedWrite take the journal
    m_fd = -1;
    RollBackInterruptedWrite(path, file);
}

void RollBackInterruptedWrite(const QString &path, const struct stat &file)
{
    const QString journal = journalOf(file);
    const int fd = ::open(QFile::encodeName(journal).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    // A journal still locked belongs to a write that is going on.
    const auto kept = TryLockDescriptor(fd) ? readJournal(fd) : std::nullopt;
    // A journal of another file that had the same number (a file removed since) is stale.
    if (kept && kept->path != FullPath(path))
        removeJournal(journal);
    else if (kept) {
        const int target = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat now {};
        // The path is opened anew, so it must still lead to the file the journal was made for.
        const bool same = target >= 0 && ::fstat(target, &now) == 0 && now.st_dev == file.st_dev && now.st_ino == file.st_ino;
        // Truncated after writing: if 500 new bytes replaced 300 old ones, the first 300 are
        // restored and the other 200 cut off. The journal goes only after the sync; until then a
        // failed attempt can be repeated from it.
        if (same && writeAll(target, kept->content, 0) && ::ftruncate(target, kept->content.size()) == 0
            && ::fdatasync(target) == 0)
            removeJournal(journal);
        if (target >= 0)
            ::close(target);
    }
    ::close(fd);
}

QStringList FilesWithJournals()
{
    const QDir folder(JournalFolder());
    QStringList files;
    for (const QString &name : folder.entryList(QDir::Files)) {
        const QString journal = folder.filePath(name);
        const int fd = ::open(QFile::encodeName(journal).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (name.endsWith(QLatin1String(".new"))) {
            // A journal half written when its writer was killed: the file was not touched yet.
            if (TryLockDescriptor(fd))
                ::unlink(QFile::encodeName(journal).constData());
            ::close(fd);
            continue;
        }
        // No lock is asked for here, so the file of a running write may be listed too;
        // RollBackInterruptedWrite checks the lock before it touches anything.
        const std::optional<Kept> kept = name.endsWith(QLatin1String(".journal")) ? readJournal(fd) : std::nullopt;
        ::close(fd);
        if (!kept)
            continue;
        if (QFileInfo::exists(kept->path))
            files << kept->path;
        else
            removeJournal(journal); // the file is gone, and its torn content with it
    }
    return files;
}

} // namespace kerbelin
