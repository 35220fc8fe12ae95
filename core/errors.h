// SPDX-License-Identifier: GPL-3.0-or-later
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

// A name that stands for something other than a file: a pipe, a device, a socket. Reading it
// could block for ever or never end, and replacing it would destroy it, so it is refused.
class NotAFileError : public KerbelinError {
public:
    NotAFileError(const QString &path, unsigned fileMode);
};

// A file larger than any birthday list or address book can be.
class FileTooLargeError : public KerbelinError {
public:
    FileTooLargeError(const QString &path, qint64 limit);
};

// A write that failed. `unchanged` tells whether the file still holds its previous content;
// `cause` is the reason in German ("kein Platz mehr auf dem Datenträger"), empty when unknown.
// The message names the file's full path; callers with a message of their own build it from
// path() and cause().
class FileWriteError : public KerbelinError {
public:
    enum class Stage { Open, Write };
    FileWriteError(Stage stage, const QString &path, int errorNumber, bool unchanged);

    Stage stage() const { return m_stage; }
    const QString &path() const { return m_path; }
    const QString &cause() const { return m_cause; }
    bool unchanged() const { return m_unchanged; }
    // ": <cause>" and, when the file is intact, "; die Datei ist unverändert", for a message's end.
    QString details() const;

    static QString causeOf(int errorNumber);

private:
    static QString detailsOf(const QString &cause, bool unchanged);

    Stage m_stage;
    QString m_path;
    QString m_cause;
    bool m_unchanged;
};

// The path as messages name it: absolute, so that the user finds the file.
QString FullPath(const QString &path);

} // namespace kerbelin
