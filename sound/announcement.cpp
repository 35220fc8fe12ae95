// SPDX-License-Identifier: GPL-3.0-or-later
#include "announcement.h"

#include <QDir>
#include <QFileInfo>

namespace kerbelin {

// Splits the prefix at its last slash, so "/a/b" gives folder "/a/" and name prefix "b", while
// "/a/b/" leaves the name prefix empty. The lookups search the listing taken here, so a file added
// later is not found through this object.
SpeechFolder::SpeechFolder(const QString &prefix)
{
    const qsizetype slash = prefix.lastIndexOf(u'/');
    m_folder = slash < 0 ? QStringLiteral(".") : prefix.first(slash + 1);
    m_namePrefix = prefix.sliced(slash + 1);
    const QDir dir(m_folder);
    m_files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : std::as_const(m_files)) {
        // The length test keeps prefix and extension from sharing characters: with prefix "b.wav",
        // the file "b.wav" passes both other tests but has 5 characters, not the 9 needed.
        if (name.size() >= m_namePrefix.size() + 4 && name.startsWith(m_namePrefix, Qt::CaseInsensitive)
            && name.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive))
            m_hasAnyWave = true;
    }
}

QString SpeechFolder::find(const QString &name) const
{
    // A character is part of a file name, never a path: "/" or ".." cannot leave the folder.
    const QString wanted = m_namePrefix + name;
    if (wanted.contains(u'/'))
        return {};
    if (m_files.contains(wanted))
        return m_folder + wanted;
    // Where several names differ only in case, the first in the sorted listing wins.
    for (const QString &file : m_files) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return m_folder + file;
    }
    return {};
}

bool SpeechFolder::holdsRecordings() const
{
    const QString extension = QStringLiteral(".wav");
    for (const QString &file : m_files) {
        // Also ensures that cutting off prefix and extension below never takes more than the name
        // has.
        if (file.size() < m_namePrefix.size() + extension.size() || !file.startsWith(m_namePrefix, Qt::CaseInsensitive)
            || !file.endsWith(extension, Qt::CaseInsensitive))
            continue;
        const QString name = file.sliced(m_namePrefix.size()).chopped(extension.size());
        // Counted in code points, so a character stored as two UTF-16 units still counts as one.
        if (name.toUcs4().size() == 1 || name.compare(u"Kerbelin", Qt::CaseInsensitive) == 0
            || name.compare(u"Und", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void SpellText(const SpeechFolder &folder, QStringView text, QList<AnnouncementSound> &sounds)
{
    // Without such a file no lookup below could succeed, so the scans are spared.
    if (!folder.hasAnyWave())
        return;
    for (const char32_t character : text.toUcs4()) { // characters, not UTF-16 halves
        const QString path = folder.find(QString::fromUcs4(&character, 1) + QStringLiteral(".wav"));
        if (!path.isEmpty())
            sounds.append({path});
    }
}

QList<AnnouncementSound> AnnouncementSequence(const QString &speechFolder, const QStringList &queue, int announceCount)
{
    const SpeechFolder folder(speechFolder);
    // A missing greeting or joining recording is replaced by the default sound.
    const AnnouncementSound greeting{folder.find(QStringLiteral("Kerbelin.wav"))};
    const AnnouncementSound joining{folder.find(QStringLiteral("Und.wav"))};
    QList<AnnouncementSound> sounds{greeting};
    // With a count of 3 and five keys queued, two are spelled; a count of 1 or 0 leaves only the
    // greeting.
    const qsizetype keys = std::min<qsizetype>(announceCount - 1, queue.size());
    for (qsizetype i = 0; i < keys; ++i) {
        SpellText(folder, queue[i], sounds);
        // Added even when the key before it had no recordings.
        if (i + 1 < keys)
            sounds.append(joining);
    }
    return sounds;
}

} // namespace kerbelin
