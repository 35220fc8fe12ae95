#include "paths.h"

#include <QCoreApplication>
#include <QDir>

namespace kerbelin {

QString InstalledDataFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kerbelin")) + u'/';
}

QString InstalledSpeechFolder()
{
    return InstalledDataFolder() + QStringLiteral("Alphabet/");
}

} // namespace kerbelin
