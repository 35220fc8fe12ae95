// SPDX-License-Identifier: GPL-3.0-or-later
#include "unsavededits.h"

#include "core/errors.h"
#include "core/fileaccess.h"
#include "core/writejournal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kerbelin {

namespace {
constexpr char Header[] = "KERBELIN-EDITS 1\n";

// The list's path as the kept edits name it: where the file really is (through a link).
QString listKey(const QString &listPath)
{
    const QString canonical = QFileInfo(listPath).canonicalFilePath();
    // The canonical path is empty when the file does not exist, so a missing list still gets a
    // key.
    return canonical.isEmpty() ? FullPath(listPath) : canonical;
}

// One file per list, named by its path.
QString keptEditsName(const QString &listPath)
{
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(listKey(listPath)), QCryptographicHash::Sha1);
    return QStringLiteral("edits-") + QString::fromLatin1(hash.toHex().left(16));
}

QString keptEditsFile(const QString &listPath)
{
    return JournalFolder() + u'/' + keptEditsName(listPath);
}
} // namespace

void KeepUnsavedEdits(const ListDocument &loaded, const QString &text)
{
    const QString path = keptEditsFile(loaded.path);
    QSaveFile file(path);
    const QByteArray content = Header + QFile::encodeName(listKey(loaded.path)) + '\n'
        + QByteArray::number(loaded.originalBytes.size()) + '\n' + loaded.originalBytes + text.toUtf8();
    // Only in a folder of the user's own, where no one else can plant edits to be saved.
    if (!OpenOwnJournalFolder(true).valid() || !file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(content) != content.size()
        || !file.commit())
        throw KerbelinError(QStringLiteral("Die ungesicherten Änderungen an %1 können in %2 nicht aufbewahrt werden")
                                .arg(FullPath(loaded.path), path));
}

std::optional<KeptEdits> FindKeptEdits(const QString &listPath)
{
    const QString path = keptEditsFile(listPath);
    if (!IsOwnJournalFile(keptEditsName(listPath)))
        return std::nullopt; // none, or none of the user's own
    QByteArray bytes;
    try {
        bytes = ReadRegularFile(path);
    } catch (const KerbelinError &) {
        return std::nullopt;
    }
    const QByteArray name = QFile::encodeName(listKey(listPath));
    const QByteArray head = Header + name + '\n';
    const qsizetype sizeEnd = bytes.indexOf('\n', head.size());
    bool isNumber = false;
    const qint64 baseSize = sizeEnd < 0 ? -1 : bytes.mid(head.size(), sizeEnd - head.size()).toLongLong(&isNumber);
    if (!bytes.startsWith(head) || !isNumber || baseSize < 0 || bytes.size() - sizeEnd - 1 < baseSize)
        return std::nullopt;
    return KeptEdits{bytes.mid(sizeEnd + 1, baseSize), QString::fromUtf8(bytes.sliced(sizeEnd + 1 + baseSize)),
                     QFileInfo(path).lastModified()};
}

void DiscardKeptEdits(const QString &listPath)
{
    QFile::remove(keptEditsFile(listPath));
}

} // namespace kerbelin
