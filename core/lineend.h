// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

namespace kerbelin {

// Where a line of the list ends: at LF, and only there. The reader (ForEachListLine), the walks
// 64 bytes at a time (ForEachLineWithComma and its twins, core/index/bytesearch.h) and the
// editor's document (ListDocumentOf) divide a list by this one rule; LineEndTest holds each of
// them to it.
// - A CR before the LF, as Windows writes it, belongs to the line end; a lone CR ends nothing.
//   Both are dropped where a line is decoded (DecodeListBytes).
// - U+2028 and U+2029 are characters of their line.
// - A Ctrl-Z where a line would begin ends the list's text (EndOfFileMark); anywhere else it is a
//   character of its line.
inline constexpr char LineEnd = '\n';
inline constexpr char CarriageReturn = '\r';
inline constexpr char EndOfFileMarkByte = '\x1a';

// Where the editor's document differs: its text field has paragraphs, shows every byte of the file
// and writes each line's end back as it was. So a lone CR and, in UTF-8, the paragraph separator
// U+2029 end a paragraph of the editor's too (a text field shows both as a new line), while to
// the list's readers they stay in the line; U+2028 stays in its paragraph, as a line break inside
// it; a Ctrl-Z and all behind it are text the editor shows and keeps. The editor's line ends are
// thus CR LF, a lone CR, LF and U+2029; on a list with neither a lone CR nor U+2029 its lines are
// the list's lines.
inline constexpr QByteArrayView ParagraphSeparatorUtf8("\xE2\x80\xA9", 3);

// The length of the editor's line end at `at` of `bytes`, or 0 where none begins; `isUtf8`
// whether the bytes are UTF-8 (Windows-1252 has no paragraph separator).
inline qsizetype EditorLineEndAt(QByteArrayView bytes, qsizetype at, bool isUtf8)
{
    if (bytes[at] == CarriageReturn)
        return at + 1 < bytes.size() && bytes[at + 1] == LineEnd ? 2 : 1;
    if (bytes[at] == LineEnd)
        return 1;
    if (isUtf8 && bytes.sliced(at).startsWith(ParagraphSeparatorUtf8))
        return ParagraphSeparatorUtf8.size();
    return 0;
}

} // namespace kerbelin
