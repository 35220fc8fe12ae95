// SPDX-License-Identifier: GPL-3.0-or-later
#include "inifile.h"

#include "core/conversions.h"
#include "core/errors.h"
#include "core/fileaccess.h"
#include "core/filesave.h"
#include "core/listfile.h"
#include "core/listtext.h"

#include <QDir>
#include <QFileInfo>

namespace kerbelin {

namespace {
constexpr qsizetype TextReadCapacity = 2047;

bool isSectionHeader(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

QStringView sectionName(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return trimmed.sliced(1, trimmed.size() - 2).trimmed();
}

// The key of a "key=value" line; empty for anything else.
QStringView keyName(QStringView line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QStringView() : line.first(equals).trimmed();
}

QString withoutLineBreaks(QString value)
{
    value.remove(u'\r');
    value.remove(u'\n');
    return value;
}
} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    // Reads never fail: a missing, unreadable or odd file reads as empty.
    if (!QFileInfo::exists(m_path))
        return;
    try {
        parse(ReadRegularFile(m_path));
    } catch (const NotAFileError &error) {
        m_refusal = error.message(); // a pipe, device or socket is never replaced
    } catch (const KerbelinError &) {
        // A file that exists but cannot be read is never replaced.
        m_refusal = QStringLiteral("In %1 kann nicht geschrieben werden").arg(FullPath(m_path));
    }
}

IniFile::IniFile(QString path, const QByteArray &content) : m_path(std::move(path))
{
    parse(content);
}

void IniFile::parse(const QByteArray &content)
{
    QString text = DecodeListBytes(content, EncodingOf(content));
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1); // a byte order mark, as an editor may write one
    m_lines = text.split(u'\n');
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast(); // the final line end ends a line, it starts none
}

qsizetype IniFile::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (isSectionHeader(m_lines[i]) && sectionName(m_lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype IniFile::findKey(qsizetype header, const QString &key) const
{
    for (qsizetype i = header + 1; i < m_lines.size() && !isSectionHeader(m_lines[i]); ++i) {
        if (keyName(m_lines[i]).compare(key, Qt::CaseInsensitive) == 0 && !keyName(m_lines[i]).isEmpty())
            return i;
    }
    return -1;
}

QString IniFile::readText(const QString &section, const QString &key, const QString &fallback) const
{
    const qsizetype header = findSection(section);
    const qsizetype line = header < 0 ? -1 : findKey(header, key);
    if (line < 0)
        return fallback;
    const QString &text = m_lines[line];
    return text.sliced(text.indexOf(u'=') + 1).trimmed().left(TextReadCapacity);
}

qint32 IniFile::readInteger(const QString &section, const QString &key, qint32 fallback) const
{
    return ParseInteger(readText(section, key, QString())).value_or(fallback);
}

void IniFile::writeText(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + u'=' + withoutLineBreaks(value);
    qsizetype header = findSection(section);
    if (header < 0) {
        m_lines << u'[' + section + u']' << line;
        return;
    }
    if (const qsizetype existing = findKey(header, key); existing >= 0) {
        // The stored key name keeps its spelling; only the value changes.
        m_lines[existing] = keyName(m_lines[existing]).toString() + u'=' + withoutLineBreaks(value);
        return;
    }
    qsizetype end = header + 1;
    while (end < m_lines.size() && !isSectionHeader(m_lines[end]))
        ++end;
    while (end > header + 1 && m_lines[end - 1].trimmed().isEmpty())
        --end; // keep blank lines between sections below the new key
    m_lines.insert(end, line);
}

void IniFile::writeInteger(const QString &section, const QString &key, qint32 value)
{
    writeText(section, key, QString::number(value));
}

QByteArray IniFile::content() const
{
    return m_lines.isEmpty() ? QByteArray() : (m_lines.join(u'\n') + u'\n').toUtf8();
}

void IniFile::commit()
{
    const QString path = FullPath(m_path);
    if (!m_refusal.isEmpty())
        throw KerbelinError(m_refusal);
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        throw KerbelinError(QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    try {
        ReplaceFileContent(m_path, content());
    } catch (const FileWriteError &error) {
        // A file that cannot be opened says no more than that; a write cut short says why.
        const QString details = error.stage() == FileWriteError::Stage::Write ? error.details() : QString();
        throw KerbelinError(QStringLiteral("In %1 kann nicht geschrieben werden").arg(path) + details);
    }
}

} // namespace kerbelin
