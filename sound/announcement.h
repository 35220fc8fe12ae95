// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kerbelin {

// One sound of the announcement: a recording, or the stand-in for the system's default sound
// where a greeting or joining recording is missing.
struct AnnouncementSound {
    QString path; // empty: the stand-in tone
    bool operator==(const AnnouncementSound &) const = default;
};

// The recordings under the speech folder, which is a plain prefix of every file name ("/a/b/"
// names files in /a/b, "/a/b" files in /a whose names begin with "b"). Names match without
// regard to case; an exact match wins. The folder is listed once.
class SpeechFolder {
public:
    explicit SpeechFolder(const QString &prefix);

    // The file named prefix + `name`, when it is a file (not a folder); empty otherwise.
    QString find(const QString &name) const;
    // True when some file's name matches prefix + "*.wav".
    bool hasAnyWave() const { return m_hasAnyWave; }
    // True when it holds a recording the announcement plays: the greeting, "Und.wav", or one of
    // a character ("M.wav").
    bool holdsRecordings() const;

private:
    QString m_folder;
    QString m_namePrefix;
    QStringList m_files; // names of the plain files in the folder
    bool m_hasAnyWave = false;
};

// The sounds of one key, a character at a time: each character's file, passed over when it
// has none; nothing at all when the folder holds no "*.wav".
void SpellText(const SpeechFolder &folder, QStringView text, QList<AnnouncementSound> &sounds);

// The whole announcement in playing order: the greeting, each of the first `announceCount` - 1
// keys spelled, "Und.wav" between two keys.
QList<AnnouncementSound> AnnouncementSequence(const QString &speechFolder, const QStringList &queue, int announceCount);

} // namespace kerbelin
