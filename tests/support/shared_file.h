// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A list or settings file in a folder that others share, and its save as the program makes it:
// the set-up of the tests of the ways a save goes and of a full disk.
#include "app/settings.h"
#include "core/listdocument.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QRect>

#include <functional>

#include <unistd.h>

namespace kerbelin::test {

enum class SavedFile { List, Settings };

// The file's path in `folder`: the list or the settings file.
inline QString savedFilePath(const QString &folder, SavedFile saved)
{
    return folder + (saved == SavedFile::List ? "/KERBELIN.TXT" : "/Kerbelin.ini");
}

// Everyone may enter `parent` and read it, so that a save as another user reaches the folder in it.
inline void openToEveryone(const QString &parent)
{
    QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
}

// Writes `content` to `path`, writable by everyone, with a second name `otherLink` when given.
inline void writeSharedFile(const QString &path, const QByteArray &content, const QString &otherLink = {})
{
    writeFile(path, content);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    if (!otherLink.isEmpty()) {
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherLink).constData()), 0);
    }
}

// Others may enter and read `folder`; with `othersWrite`, they may also add and remove its files.
inline void shareFolder(const QString &folder, bool othersWrite)
{
    const auto others = othersWrite ? QFile::ReadOther | QFile::WriteOther | QFile::ExeOther : QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | others);
}

// The save the program makes of the file at `path`, in a child that first runs `asUser`: the
// list saved with `newList` as the editor's text, or a call recorded on `today`. The message it
// failed with, or "".
inline QString saveInChild(SavedFile saved, const QString &path, const std::function<void()> &asUser, const QString &newList,
                           QDate today)
{
    if (saved == SavedFile::List) {
        const ListDocument document = LoadListDocument(path);
        return messageInChild(asUser, [&] { SaveListDocument(document, newList); });
    }
    const FixedClock clock{today};
    return messageInChild(asUser, [&] { RecordCall(QRect(353, 180, 669, 654), clock, path); });
}

} // namespace kerbelin::test
