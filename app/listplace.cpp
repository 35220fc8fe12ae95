// SPDX-License-Identifier: GPL-3.0-or-later
#include "listplace.h"

#include "autostart.h"

#include "core/errors.h"
#include "core/listfile.h"

#include <QFile>
#include <QFileInfo>

namespace kerbelin {

namespace {
// Chooses the folder whose list a start uses, and creates a first list from an example file. An
// empty folder name counts as holding no list.
bool holdsList(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo::exists(FindListFile(folder));
}
} // namespace

QString ListFolderFor(const QString &startFolder, const QString &autostartEntry)
{
    if (holdsList(startFolder))
        return startFolder;
    // Looked up only when the start folder holds no list, so the start folder wins when both do.
    const QString autostartFolder = AutostartFolder(autostartEntry);
    return holdsList(autostartFolder) ? autostartFolder : startFolder;
}

void CreateListFromExample(const QString &examplePath, const QString &listPath)
{
    QFile example(examplePath);
    QFile list(listPath);
    // The example is opened before the list, so an unreadable example throws without leaving an
    // empty list file behind.
    if (!example.open(QIODevice::ReadOnly))
        throw KerbelinError(QStringLiteral("Die Beispielliste %1 kann nicht gelesen werden").arg(FullPath(examplePath)));
    // NewOnly: a list that appeared meanwhile is never overwritten.
    if (!list.open(QIODevice::WriteOnly | QIODevice::NewOnly) || list.write(example.readAll()) < 0 || !list.flush())
        throw KerbelinError(QStringLiteral("%1 kann nicht angelegt werden: %2").arg(FullPath(listPath), list.errorString()));
}

} // namespace kerbelin
