// SPDX-License-Identifier: GPL-3.0-or-later
#include "autostart.h"

#include "core/errors.h"
#include "core/listfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace kerbelin {

namespace {
// The escapes of a desktop entry's string values: a value is one line, and a backslash starts
// an escape.
QString escapedString(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        case '\t': escaped += QStringLiteral("\\t"); break;
        default: escaped += c;
        }
    }
    // Only a blank at the very start is written as \s, since readers of a desktop entry drop
    // blanks that follow the "=". A folder named " a b" becomes "\sa b", the inner blank staying
    // as it is. An Exec argument begins with a quote, so this never touches one.
    if (escaped.startsWith(u' '))
        escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

// Undoes escapedString in one pass from left to right. An escape that is not in the table yields
// its second character, which is also how a doubled backslash becomes a single one.
QString unescapedString(QStringView text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as text; the same check
        // keeps the ++i below inside the string.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        switch (text[++i].unicode()) {
        case 's': plain += u' '; break;
        case 'n': plain += u'\n'; break;
        case 'r': plain += u'\r'; break;
        case 't': plain += u'\t'; break;
        default: plain += text[i];
        }
    }
    return plain;
}

// One argument of an Exec line: always quoted, with the characters that keep a meaning inside
// the quotes escaped, and "%" doubled so that no field code is expanded. The string escapes
// apply on top, so a backslash in the path becomes four.
QString execArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // For example, /a$b is quoted as "/a\$b", and the string escapes then double the
        // backslash: "/a\\$b" is what stands in the file.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    quoted += u'"';
    return escapedString(quoted);
}
} // namespace

QString DefaultAutostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/kerbelin.desktop");
}

QString AutostartEntryText(const QString &program, const QString &folder)
{
    // The program is an argument of a command line and needs the quoting as well as the string
    // escapes, while Path is a plain string and gets the escapes alone. The option comes last,
    // after one blank and unquoted, because startsSession recognises an entry by exactly that
    // ending.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Kerbelin\n"
                          "GenericName=Geburtstags-Erinnerung\n"
                          "Comment=Zeigt die Geburtstage von heute, die kommenden und die verpassten\n"
                          "Icon=kerbelin\n"
                          "Terminal=false\n"
                          "StartupNotify=true\n")
        + QStringLiteral("Exec=") + execArgument(program) + u' ' + SessionStartOption + u'\n' + QStringLiteral("Path=")
        + escapedString(folder) + u'\n' + QStringLiteral("X-GNOME-Autostart-enabled=true\n");
}

bool HasAutostartEntry(const QString &entryPath)
{
    // isFile() follows a link and is true for one that leads to a regular file, so the link has to
    // be ruled out separately.
    const QFileInfo entry(entryPath);
    return entry.isFile() && !entry.isSymLink();
}

void WriteAutostartEntry(const QString &entryPath, const QString &program, const QString &folder)
{
    // QSaveFile would write to where a link leads: a notes file would become a desktop entry.
    if (QFileInfo(entryPath).isSymLink())
        throw KerbelinError(QStringLiteral("%1 ist eine Verknüpfung; Kerbelin schreibt seinen Autostart-Eintrag nicht "
                                           "dorthin, wohin sie führt. Bitte die Verknüpfung entfernen.")
                                .arg(entryPath));
    const QString notWritten = QStringLiteral("%1 kann nicht geschrieben werden").arg(entryPath);
    if (!QDir().mkpath(QFileInfo(entryPath).absolutePath()))
        throw KerbelinError(notWritten);
    QSaveFile file(entryPath);
    const QByteArray text = AutostartEntryText(program, folder).toUtf8();
    // The sizes compared are UTF-8 bytes, not characters. The new text replaces the entry only in
    // commit(); when an earlier step fails, commit() is not reached and the entry that was there
    // stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw KerbelinError(notWritten);
}

FolderWithoutListError::FolderWithoutListError(const QString &folder)
    : KerbelinError(QStringLiteral("Im Ordner %1 liegt keine KERBELIN.TXT; der Autostart startet Kerbelin im Ordner "
                                   "der Liste")
                        .arg(folder))
{
}

void EnableAutostart(const QString &entryPath, const QString &program, const QString &folder)
{
    // Checked before anything is written, so a refused folder leaves an existing entry as it was.
    if (!QFileInfo(FindListFile(folder)).isFile())
        throw FolderWithoutListError(folder);
    WriteAutostartEntry(entryPath, program, folder);
}

QString AutostartFolder(const QString &entryPath)
{
    QFile entry(entryPath);
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : entry.readAll().split('\n')) {
        // The first Path line decides, and its value is unescaped because AutostartEntryText wrote
        // it escaped. The 5 is the length of "Path=".
        if (line.startsWith("Path="))
            return unescapedString(QString::fromUtf8(line.sliced(5)));
    }
    return {};
}

namespace {
constexpr QByteArrayView ExecKey = "Exec=";

// The entry's lines, or nothing when there is no regular file to read (a link is left alone).
std::optional<QByteArrayList> entryLines(const QString &entryPath)
{
    const QFileInfo info(entryPath);
    if (info.isSymLink() || !info.isFile())
        return std::nullopt;
    QFile entry(entryPath);
    if (!entry.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Text that ends in a line break gives an empty last element. It must stay in the list:
    // joining the lines with the same character then gives back the file byte for byte.
    return entry.readAll().split('\n');
}

bool startsSession(QByteArrayView execValue)
{
    // The leading blank makes the option an argument of its own rather than the tail of a longer
    // word. Anything after the option, even a blank, makes this false.
    return execValue.endsWith(" " + SessionStartOption.toUtf8());
}

// An Exec value as an earlier version wrote it: the program alone, one quoted argument (inside
// the quotes a backslash escapes the next character).
bool isProgramAlone(QByteArrayView execValue)
{
    // The string escapes lie on the outside, so they come off first; what remains is the quoted
    // argument with its own backslashes.
    const QString exec = unescapedString(QString::fromUtf8(execValue));
    if (exec.size() < 2 || !exec.startsWith(u'"'))
        return false;
    // The first unescaped quote must be the last character. In "/opt/kerbelin" it stands at index
    // 14 of 15 characters, which is true; with " --session-start" behind it the text has 31
    // characters and the answer is false. An entry that already has the option is therefore not
    // given it twice.
    for (qsizetype i = 1; i < exec.size(); ++i) {
        if (exec[i] == u'\\')
            ++i;
        else if (exec[i] == u'"')
            return i == exec.size() - 1;
    }
    return false;
}
} // namespace

bool UpdateAutostartEntry(const QString &entryPath)
{
    std::optional<QByteArrayList> lines = entryLines(entryPath);
    if (!lines)
        return false;
    // Only the first Exec line is considered. The iterator points into the list, so appending to
    // it changes the line that is joined again below.
    const auto exec = std::find_if(lines->begin(), lines->end(), [](const QByteArray &line) { return line.startsWith(ExecKey); });
    if (exec == lines->end() || !isProgramAlone(QByteArrayView(*exec).sliced(ExecKey.size())))
        return false;
    *exec += ' ' + SessionStartOption.toUtf8();
    QSaveFile file(entryPath);
    const QByteArray text = lines->join('\n');
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw KerbelinError(QStringLiteral("%1 kann nicht geschrieben werden").arg(entryPath));
    return true;
}

bool AutostartEntryStartsSession(const QString &entryPath)
{
    const std::optional<QByteArrayList> lines = entryLines(entryPath);
    if (!lines)
        return false;
    return std::any_of(lines->begin(), lines->end(), [](const QByteArray &line) {
        // Here one matching Exec line anywhere in the file is enough, unlike in
        // UpdateAutostartEntry, which looks at the first.
        return line.startsWith(ExecKey) && startsSession(QByteArrayView(line).sliced(ExecKey.size()));
    });
}

bool RemoveAutostartEntry(const QString &entryPath)
{
    // exists() follows links and is false for one whose target is gone. Asking for the link first
    // lets such a leftover be removed too; QFile::remove then takes away the link, not what it
    // leads to.
    if (!QFileInfo(entryPath).isSymLink() && !QFileInfo::exists(entryPath))
        return false;
    if (!QFile::remove(entryPath))
        throw KerbelinError(QStringLiteral("%1 kann nicht entfernt werden").arg(entryPath));
    return true;
}

} // namespace kerbelin
