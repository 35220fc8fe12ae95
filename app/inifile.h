// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kerbelin {

// One accessor on an INI file: reads the file when created, collects writes, and puts them in
// place with one replacement of the whole file. Section and key names match without regard to
// case; a key's value is replaced in place and every other line is kept.
class IniFile {
public:
    explicit IniFile(QString path);
    // The accessor on a file's given content, read nowhere (for tests and fuzzing).
    IniFile(QString path, const QByteArray &content);

    // The stored text, at most 2047 characters; `fallback` when the file, section or key is missing.
    QString readText(const QString &section, const QString &key, const QString &fallback) const;
    // The stored integer ("0x"/"$"/"x" hexadecimal, leading blanks, a sign); `fallback` when
    // missing or malformed.
    qint32 readInteger(const QString &section, const QString &key, qint32 fallback) const;

    // Line breaks in a value are dropped: a value can never add lines, sections or keys.
    void writeText(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint32 value);

    // The file's text with every write so far, in UTF-8.
    QByteArray content() const;

    // Replaces the file by content() (ReplaceFileContent), or throws KerbelinError "In <path>
    // kann nicht geschrieben werden" with the cause, when known. A file that could not be read (no
    // right to, or no regular file) is never replaced.
    void commit();

private:
    void parse(const QByteArray &content);
    // Index of the section's header line, or -1.
    qsizetype findSection(const QString &section) const;
    // Index of the key's line inside the section starting at `header`, or -1.
    qsizetype findKey(qsizetype header, const QString &key) const;

    QString m_path;
    QStringList m_lines;
    QString m_refusal; // why a file that exists could not be read; it is then never replaced
};

} // namespace kerbelin
