#include "paths.h"

#include <QDir>
#include <QFileInfo>

namespace kerbelin {

QString ProgramFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

QString InstalledDataFolder()
{
    return QDir::cleanPath(ProgramFolder() + QStringLiteral("/../share/kerbelin")) + u'/';
}

} // namespace kerbelin
