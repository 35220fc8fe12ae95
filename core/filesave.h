// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pathwalk.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace kerbelin {

// Replaces a file's content by `bytes`, keeping its permissions and any symbolic link to it (but
// never through a link that someone else could have turned: ResolveForWriting).
// Where its folder allows, a new file is written and put in the old one's place in one step, so
// a failure leaves the old content whole. Where only the file itself is writable (a shared list
// in a read-only folder), and for a file with several hard links (so that every link sees the
// new content), it is written in place (WriteInPlace). Throws FileWriteError naming the file's
// full path, or NotAFileError for a pipe, device, socket or folder, which is never replaced.
// With a known `folder`, the file is written only in that folder: when the path now leads into
// another one (renamed, swapped, mounted over), KerbelinError, and nothing is written.
void ReplaceFileContent(const QString &path, const QByteArray &bytes, const FileIdentity &folder = {});

// The steps of a write in place, in their order.
enum class InPlaceStep { Opened, Journaled, Reserved, Written, Synced, Shortened };

// Writes `bytes` over an existing regular file without ever emptying it: its old content is
// kept in a journal first (WriteJournal), so that a kill at any byte leaves the old text or the
// new one after the next start; the space for the new content is reserved (a full disk or quota refuses the write before any byte
// changes), then the content is written from the start and synced, and the file shortened last. Until it is shortened, what is
// left of a longer old content has become blank lines, so that a program killed at any step leaves the old text or the new one
// (then perhaps followed by blank lines), never a torn line or an empty file. `afterStep` is called after each step (for tests).
void WriteInPlace(const QString &path, const QByteArray &bytes, const std::function<void(InPlaceStep)> &afterStep = {});

} // namespace kerbelin
