// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors.h"

#include <QString>

namespace kerbelin {

// The option of the start that the autostart entry makes: the session's start, for which alone
// the once-a-day rule holds, and which starts the reminder beside the window.
inline const QString SessionStartOption = QStringLiteral("--session-start");

// "kerbelin.desktop" in the user's XDG autostart folder ($XDG_CONFIG_HOME/autostart).
QString DefaultAutostartEntryPath();

// The text of an autostart entry that starts `program` with SessionStartOption in `folder`; both
// are quoted and escaped as desktop entries require, so any path keeps its meaning (blanks,
// quotes, "$", "%", "\").
QString AutostartEntryText(const QString &program, const QString &folder);

// Whether there is an entry: a file, not a link (which no entry of Kerbelin's is).
bool HasAutostartEntry(const QString &entryPath);

// Writes the entry (creating its folder), replacing any earlier one in one step. Throws
// KerbelinError when it cannot be written, or when a link stands at the entry's place.
void WriteAutostartEntry(const QString &entryPath, const QString &program, const QString &folder);

// A folder without KERBELIN.TXT, where an autostarted program would find no list.
class FolderWithoutListError : public KerbelinError {
public:
    explicit FolderWithoutListError(const QString &folder);
};

// Starts `program` with the session in `folder`, which must hold the list: the autostarted
// program reads the list of the folder it starts in. Throws KerbelinError, writing nothing, for
// a folder without KERBELIN.TXT (FolderWithoutListError), and when the entry cannot be written.
void EnableAutostart(const QString &entryPath, const QString &program, const QString &folder);

// The folder an autostart entry starts the program in; empty without an entry.
QString AutostartFolder(const QString &entryPath);

// An entry written before its start had SessionStartOption gains it: its Exec line, the program
// alone, is given the option, every other byte of the entry kept. True when it was changed; false
// for no entry, an entry already up to date, one whose Exec line another hand wrote, and a
// symbolic link. Throws KerbelinError when the entry cannot be written.
bool UpdateAutostartEntry(const QString &entryPath);

// Whether the entry is there and starts the session's start: what the reminder runs for.
bool AutostartEntryStartsSession(const QString &entryPath);

// Removes the entry; true when there was one. Throws KerbelinError when it cannot be removed.
bool RemoveAutostartEntry(const QString &entryPath);

} // namespace kerbelin
