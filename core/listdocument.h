// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "listtext.h"
#include "pathwalk.h"
#include "writelock.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kerbelin {

// One line of the list as the file holds it: its text, and the bytes of its content and of the
// end that follows it (none after the last line).
struct ListDocumentLine {
    QString text;
    QByteArray content;
    QByteArray end; // LF, CR LF, a lone CR, or a paragraph separator U+2029
};

// The list file as the editor holds it: its text with line breaks, and what it takes to write
// the text back as the file was written (encoding, byte order mark, each line's bytes and end).
struct ListDocument {
    QString path;
    QString text; // every line end (CR LF, lone CR, LF, U+2029) as "\n", as the editor shows it
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;
    QByteArray lineEnd = "\n"; // for new lines: the file's first line end, CR LF for a lone CR
    QList<ListDocumentLine> lines; // the file line by line
    QByteArray originalBytes; // written back as they were when the text is unchanged
    // The folder the list was read from: a save writes only there, or asks. Unknown for a
    // document not read from a file (then not checked).
    FileIdentity folder;
};

// The largest list the editor takes.
inline constexpr qsizetype EditorCapacity = qsizetype(64) * 1024 * 1024;

// True when `path` names a file (not a folder) that exists.
bool ListFileExists(const QString &path);

// Reads the list file for editing, and notes the folder it was read from. Throws KerbelinError
// "Datei %s kann nicht geöffnet werden" (with the file's full path), NotAFileError for a pipe,
// device or socket, or "Text überschreitet Memo-Kapazität".
ListDocument LoadListDocument(const QString &path);

// The document of a list file's bytes (UTF-8, else Windows-1252; a byte order mark kept aside).
ListDocument ListDocumentOf(const QString &path, QByteArray bytes);

// The bytes that saving `text` writes. Unchanged text gives the original bytes. Otherwise every
// line the edit left alone keeps its bytes and its line end, a lone CR becoming CR LF so that the
// list's readers see the lines the editor showed; new and changed lines get the document's line
// end, in its encoding (UTF-8 when Windows-1252 cannot write a character, then for every line);
// the byte order mark stays, and no line end is added after the last line.
QByteArray EncodeListDocument(const ListDocument &document, const QString &text);

// The first character (a code point) of `text` that Windows-1252 cannot write, or empty.
QString CharacterWindows1252Lacks(const QString &text);

// Writes `text` over the list file of `document` (EncodeListDocument, ReplaceFileContent), as it
// stands, in the document's folder: for a caller that holds the list's write lock and has just
// read the document. Throws FileWriteError or NotAFileError, naming the file's full path, or
// KerbelinError for a folder replaced meanwhile; a save that fails leaves the previous list whole.
void WriteListDocument(const ListDocument &document, const QString &text);

// Why another program's version of the list is taken as damaged rather than as an edit: a sync
// client or a crash that left the file empty or cut short, half the list gone, or bytes that are
// no text of the list's encoding.
enum class OtherDamage { None, Emptied, CutShort, MostLinesRemoved, Undecodable };

// The merge of the editor's text with another program's version of the list.
struct ListMerge {
    QString text; // on a conflict, the editor's lines with theirs where both changed the same
    QList<qsizetype> conflicts; // where both changed the same lines, 1-based in `text`
    OtherDamage damage = OtherDamage::None; // then `text` is the editor's text, unmerged
    qsizetype othersAdded = 0, othersRemoved = 0; // lines the other program added and removed
    bool clean() const { return damage == OtherDamage::None && conflicts.isEmpty(); }
};

// Merges `ours`, the editor's edit of `loaded`, with `theirs`, the file as another program left
// it. A damaged other side is never merged: that is a conflict. Otherwise lines both changed are
// a conflict, and lines both added after the last line are kept, ours first.
ListMerge MergeListEdit(const ListDocument &loaded, const QString &ours, const ListDocument &theirs);

// What saving the editor's text did.
struct ListSave {
    bool saved = false; // false: a conflict, nothing written
    ListDocument document; // the list file as the save found it
    QString text; // the text saved, or on a conflict the merge with the editor's lines standing
    bool mergedWithOthers = false; // the file had changed since it was loaded
    ListMerge merge; // when it had: what came in, and where the edits met
    QString newEncodingCause; // the character for which a Windows-1252 list became UTF-8
    // The path now leads into another folder than the one the list was loaded from (the folder
    // renamed or swapped for another, another file system mounted there): nothing written. A save
    // of the loaded document with `folder` set to `folderNow` writes to the file now there.
    bool folderReplaced = false;
    FileIdentity folderNow;
};

// Where a save of `loaded` writes: the file it was loaded from, or, when that is gone, the list
// the folder now holds under another case of its name (renamed by another program).
QString SavePathOf(const ListDocument &loaded);

// Saves `text`, the editor's edit of `loaded`, under the list's write lock, which the caller
// holds on SavePathOf(loaded). When the file changed since it was loaded (another writer, also
// one that put a new file in its place), the two edits are merged (MergeListEdit) and the merge
// is written; on a conflict nothing is written. A list deleted meanwhile is written anew. When the
// path now leads into another folder than the one `loaded` came from, nothing is written
// (`folderReplaced`). Throws as WriteListDocument does.
ListSave SaveListDocument(const ListDocument &loaded, const QString &text, const WriteLock &lock);
// The same, waiting for the lock as long as a writer waits (WriteLockPatience).
ListSave SaveListDocument(const ListDocument &loaded, const QString &text);

// Writes `text` over `document` when the file is still the one it was read from (under the
// list's write lock, against programs that take none); false when another program wrote it
// since, and nothing was written.
bool WriteListDocumentIfUnchanged(const ListDocument &document, const QString &text);

} // namespace kerbelin
