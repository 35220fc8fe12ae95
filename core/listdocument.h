#pragma once

#include "listfile.h"

#include <QByteArray>
#include <QString>

namespace kerbelin {

// The list file as the editor holds it: its text with line breaks, and what it takes to write
// the text back as the file was written (encoding, byte order mark, line ends).
struct ListDocument {
    QString path;
    QString text;              // every line end (CR LF, lone CR, LF) as "\n"
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;
    QByteArray lineEnd = "\n"; // the first line end of the file; LF when it had none
    QByteArray originalBytes;  // written back as they were when the text is unchanged
};

// The largest list the editor takes.
inline constexpr qsizetype EditorCapacity = qsizetype(64) * 1024 * 1024;

// True when `path` names a file (not a folder) that exists.
bool ListFileExists(const QString &path);

// Reads the list file for editing. Throws KerbelinError "Datei %s kann nicht geöffnet werden"
// or "Text überschreitet Memo-Kapazität".
ListDocument LoadListDocument(const QString &path);

// The bytes that saving `text` writes: unchanged text gives the original bytes; otherwise the
// file's encoding (UTF-8 when Windows-1252 cannot write a character), its byte order mark and
// line end, and no line end added after the last line.
QByteArray EncodeListDocument(const ListDocument &document, const QString &text);

// Replaces the list file by `text` in one step, keeping its permissions; a list that is a
// symbolic link stays one and its target is replaced. Throws KerbelinError
// "Datei %s kann nicht erstellt werden" or "Stream-Schreibfehler"; the previous list stays whole.
void SaveListDocument(const ListDocument &document, const QString &text);

} // namespace kerbelin
