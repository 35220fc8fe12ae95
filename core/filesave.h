#pragma once

#include <QByteArray>
#include <QString>

namespace kerbelin {

enum class SaveOutcome {
    Saved,
    NotOpened, // the file could not be opened or created for writing
    NotWritten // a write or the replacement failed part way
};

// Replaces a file's content by `bytes`, keeping its permissions and any symbolic link to it.
// Where its folder allows, a new file is written and put in the old one's place in one step, so
// a failure leaves the old content whole; where only the file itself is writable (a shared list
// in a read-only folder), it is written in place. A file with several hard links is always
// written in place, so that every link sees the new content.
SaveOutcome ReplaceFileContent(const QString &path, const QByteArray &bytes);

} // namespace kerbelin
