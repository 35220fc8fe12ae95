#include "errors.h"

#include <cerrno>

namespace kerbelin {

KerbelinError::KerbelinError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

FileError::FileError(int errorNumber, const QString &path)
    : KerbelinError(path.isEmpty() ? messageFor(errorNumber) : messageFor(errorNumber) + QStringLiteral(": ") + path)
{
}

QString FileError::messageFor(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
        return QStringLiteral("Datei nicht gefunden");
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return QStringLiteral("Ungültiger Dateiname");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele geöffnete Dateien");
    case EACCES:
    case EPERM:
    case EISDIR: // a folder where a file is expected cannot be read as one
        return QStringLiteral("Dateizugriff verweigert");
    default:
        return QStringLiteral("E/A-Fehler %1").arg(errorNumber);
    }
}

} // namespace kerbelin
