#pragma once

#include <QString>

#include <exception>

namespace kerbelin {

// A failure of the platform (a file that cannot be opened, a text that is no number or date,
// a write refused). It carries the German message that the error display shows.
class KerbelinError : public std::exception {
public:
    explicit KerbelinError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that cannot be converted: "'%s' ist kein gültiger Integerwert" and the like.
class ConversionError : public KerbelinError {
public:
    using KerbelinError::KerbelinError;
};

// A file that cannot be opened or read. The message follows the cause given by errno and names
// the file's path, when there is one: "Datei nicht gefunden: /home/anna/KERBELIN.TXT".
class FileError : public KerbelinError {
public:
    explicit FileError(int errorNumber, const QString &path = {});

    static QString messageFor(int errorNumber);
};

} // namespace kerbelin
