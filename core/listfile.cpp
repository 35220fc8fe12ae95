// SPDX-License-Identifier: GPL-3.0-or-later
#include "listfile.h"

#include <QDir>
#include <QFileInfo>

namespace kerbelin {

QString FindListFile(const QString &folder)
{
    const QDir dir(folder);
    const QString exact = QString::fromLatin1(ListFileName);
    if (QFileInfo::exists(dir.filePath(exact)))
        return dir.filePath(exact);
    // Linux tells case apart; the list file is named without regard to it.
    const auto entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : entries) {
        if (name.compare(exact, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return dir.filePath(exact);
}

} // namespace kerbelin
