// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors.h"

#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace kerbelin {

namespace {
// Builds the German messages that the exceptions carry, choosing the wording by errno, file mode
// or size limit. Each constructor composes its text and hands it to KerbelinError, which keeps it
// along with a UTF-8 copy for what(). FileError words its causes as messages of their own, while
// FileWriteError words them as the tail of a sentence and also keeps the parts, so that callers
// can compose another message.
QString kindOf(unsigned fileMode)
{
    // The mode also holds permission bits; the mask leaves the type alone for comparison.
    switch (fileMode & S_IFMT) {
    case S_IFIFO: return QStringLiteral("eine Pipe (FIFO)");
    case S_IFCHR:
    case S_IFBLK: return QStringLiteral("ein Gerät");
    case S_IFSOCK: return QStringLiteral("ein Socket");
    case S_IFDIR: return QStringLiteral("ein Ordner");
    default: return QStringLiteral("etwas anderes");
    }
}
} // namespace

// The copy is made from the member, since the parameter has been moved from; this relies on
// m_message being declared before m_utf8. what() points into that copy, so its pointer lasts no
// longer than the exception.
KerbelinError::KerbelinError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

FileError::FileError(int errorNumber, const QString &path)
    : KerbelinError(path.isEmpty() ? messageFor(errorNumber) : messageFor(errorNumber) + QStringLiteral(": ") + path)
{
}

QString FileError::messageFor(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT: return QStringLiteral("Datei nicht gefunden");
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return QStringLiteral("Ungültiger Dateiname");
    case EMFILE:
    case ENFILE: return QStringLiteral("Zu viele geöffnete Dateien");
    case EACCES:
    case EPERM:
    case EISDIR: // a folder where a file is expected cannot be read as one
        return QStringLiteral("Dateizugriff verweigert");
    case ENOSPC: return QStringLiteral("Kein Platz mehr auf dem Datenträger");
    case EDQUOT: return QStringLiteral("Das Speicherkontingent ist erschöpft");
    // Keeps the number so that an unlisted cause can still be identified: 5 gives "E/A-Fehler 5".
    default: return QStringLiteral("E/A-Fehler %1").arg(errorNumber);
    }
}

// Both values go into one arg() call, so a "%2" within the file name is not taken for a
// placeholder.
NotAFileError::NotAFileError(const QString &path, unsigned fileMode)
    : KerbelinError(QStringLiteral("%1 ist keine gewöhnliche Datei, sondern %2").arg(FullPath(path), kindOf(fileMode)))
{
}

// The shift turns bytes into whole MiB: a limit of 2^30 reads as 1024 MiB.
FileTooLargeError::FileTooLargeError(const QString &path, qint64 limit)
    : KerbelinError(QStringLiteral("%1 ist größer als %2 MiB und wird nicht gelesen").arg(FullPath(path)).arg(limit >> 20))
{
}

// The plus binds tighter than the conditional, so only the write message ends in the details; for
// a failed opening, callers get the cause from cause() or details(). The base is built before the
// members, hence causeOf() on the argument here and again for m_cause.
FileWriteError::FileWriteError(Stage stage, const QString &path, int errorNumber, bool unchanged)
    : KerbelinError(stage == Stage::Open ? QStringLiteral("Datei %1 kann nicht erstellt werden").arg(FullPath(path))
                                         : QStringLiteral("Stream-Schreibfehler in %1").arg(FullPath(path))
                            + detailsOf(causeOf(errorNumber), unchanged)),
      m_stage(stage), m_path(FullPath(path)), m_cause(causeOf(errorNumber)), m_unchanged(unchanged)
{
}

QString FileWriteError::details() const
{
    return detailsOf(m_cause, m_unchanged);
}

QString FileWriteError::detailsOf(const QString &cause, bool unchanged)
{
    // With ENOSPC and an intact file this gives ": kein Platz mehr auf dem Datenträger; die Datei
    // ist unverändert"; without a cause the colon is left out too.
    QString text = cause.isEmpty() ? QString() : QStringLiteral(": ") + cause;
    if (unchanged)
        text += QStringLiteral("; die Datei ist unverändert");
    return text;
}

QString FileWriteError::causeOf(int errorNumber)
{
    switch (errorNumber) {
    // 0 stands for an unknown cause, and detailsOf() relies on the empty text.
    case 0: return {};
    case ENOSPC: return QStringLiteral("kein Platz mehr auf dem Datenträger");
    case EDQUOT: return QStringLiteral("das Speicherkontingent ist erschöpft");
    case EFBIG: return QStringLiteral("die Datei wäre zu groß");
    case EROFS: return QStringLiteral("das Dateisystem ist schreibgeschützt");
    case EACCES:
    case EPERM: return QStringLiteral("Zugriff verweigert");
    case EIO: return QStringLiteral("Ein-/Ausgabefehler des Datenträgers");
    default: return QStringLiteral("Fehler %1").arg(errorNumber);
    }
}

QString FullPath(const QString &path)
{
    // A relative path is resolved against the current directory. Links are kept as written, and
    // the file need not exist, so this also works for one that could not be created.
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

} // namespace kerbelin
