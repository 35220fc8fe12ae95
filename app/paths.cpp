/*
 * Resolves the running executable's link to find the data folder: /usr/bin/kerbelin gives
 * /usr/share/kerbelin/.
 */
#include "paths.h"

#include <QDir>
#include <QFileInfo>

namespace kerbelin {

QString InstalledDataFolder()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(program).path() + QStringLiteral("/../share/kerbelin")) + u'/';
}

} // namespace kerbelin
