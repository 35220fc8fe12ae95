#include "filesave.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

namespace kerbelin {

namespace {
bool hasSeveralHardLinks(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1;
}

// Unbuffered, so that a write cut short (a full disk) shows in the count written.
template <class File>
SaveOutcome write(File &file, const QByteArray &bytes)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return SaveOutcome::NotOpened;
    return file.write(bytes) == bytes.size() ? SaveOutcome::Saved : SaveOutcome::NotWritten;
}
} // namespace

SaveOutcome ReplaceFileContent(const QString &path, const QByteArray &bytes)
{
    if (hasSeveralHardLinks(path)) {
        QFile file(path);
        return write(file, bytes);
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    const SaveOutcome outcome = write(file, bytes);
    if (outcome != SaveOutcome::Saved)
        return outcome;
    return file.commit() ? SaveOutcome::Saved : SaveOutcome::NotWritten;
}

} // namespace kerbelin
