#pragma once

#include "listfile.h"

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
    QByteArray lineEnd = "\n";    // for new lines: the file's first line end, CR LF for a lone CR
    QList<ListDocumentLine> lines; // the file line by line
    QByteArray originalBytes;      // written back as they were when the text is unchanged
};

// The largest list the editor takes.
inline constexpr qsizetype EditorCapacity = qsizetype(64) * 1024 * 1024;

// True when `path` names a file (not a folder) that exists.
bool ListFileExists(const QString &path);

// Reads the list file for editing. Throws KerbelinError "Datei %s kann nicht geöffnet werden"
// (with the file's path) or "Text überschreitet Memo-Kapazität".
ListDocument LoadListDocument(const QString &path);

// The document of a list file's bytes (UTF-8, else Windows-1252; a byte order mark kept aside).
ListDocument ListDocumentOf(const QString &path, QByteArray bytes);

// The bytes that saving `text` writes. Unchanged text gives the original bytes. Otherwise every
// line the edit left alone keeps its bytes and its line end, a lone CR becoming CR LF so that the
// list's readers see the lines the editor showed; new and changed lines get the document's line
// end, in its encoding (UTF-8 when Windows-1252 cannot write a character, then for every line);
// the byte order mark stays, and no line end is added after the last line.
QByteArray EncodeListDocument(const ListDocument &document, const QString &text);

// Replaces the list file by `text` (ReplaceFileContent). Throws KerbelinError
// "Datei %s kann nicht erstellt werden" (with the file's path) or "Stream-Schreibfehler"; a save
// that fails leaves the previous list whole wherever it could be replaced in one step.
void SaveListDocument(const ListDocument &document, const QString &text);

} // namespace kerbelin
