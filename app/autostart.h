#pragma once

#include <QString>

namespace kerbelin {

// "kerbelin.desktop" in the user's XDG autostart folder ($XDG_CONFIG_HOME/autostart).
QString DefaultAutostartEntryPath();

// The text of an autostart entry that starts `program` in `folder`; both are quoted and escaped
// as desktop entries require, so any path keeps its meaning (blanks, quotes, "$", "%", "\").
QString AutostartEntryText(const QString &program, const QString &folder);

// Writes the entry (creating its folder), replacing any earlier one in one step. Throws
// KerbelinError when it cannot be written.
void WriteAutostartEntry(const QString &entryPath, const QString &program, const QString &folder);

// The folder an autostart entry starts the program in; empty without an entry.
QString AutostartFolder(const QString &entryPath);

// Removes the entry; true when there was one. Throws KerbelinError when it cannot be removed.
bool RemoveAutostartEntry(const QString &entryPath);

} // namespace kerbelin
