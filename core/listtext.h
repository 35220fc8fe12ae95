// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lineend.h"

#include "core/index/bytesearch.h"
#include "core/index/utf8.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace kerbelin {

enum class TextEncoding { Utf8, Windows1252 };

// The byte order mark that may open a UTF-8 text.
inline constexpr QByteArrayView Utf8ByteOrderMark("\xEF\xBB\xBF", 3);

// The bytes of a list that are read, and how they are to be decoded: valid UTF-8 (a leading
// byte order mark skipped) is UTF-8, anything else Windows-1252. A Ctrl-Z where a line would
// begin ends the text.
struct ListText {
    QByteArrayView bytes;
    TextEncoding encoding;
};
ListText ClassifyListBytes(QByteArrayView fileContent);

// The same for a caller that checks the encoding and seeks the end-of-file mark itself, as a
// parse can, part by part: only a text with a byte order mark, whose skipping depends on the
// check, is checked and cut here, and gives `encoding`. Any other text comes whole.
struct ListTextToCheck {
    QByteArrayView bytes;
    std::optional<TextEncoding> encoding; // set once checked and cut
};
ListTextToCheck ListTextOf(QByteArrayView fileContent);

// Where in text[from, to) the first Ctrl-Z stands where a line would begin, or -1: the list's text
// ends there.
qsizetype EndOfFileMark(QByteArrayView text, qsizetype from, qsizetype to);

// The first end-of-file mark in [from, to) of `text` as EndOfFileMark finds it, -1 for none,
// and whether the bytes from `from` up to it (or up to `to`) are UTF-8, in one pass over the
// bytes where they are: a long list's parts seek their mark and check their encoding at once.
struct TextUpToMark {
    qsizetype endOfFileMark;
    bool isUtf8;
};
TextUpToMark CheckTextUpToEndOfFileMark(QByteArrayView text, qsizetype from, qsizetype to);

// UTF-8 for bytes that are valid UTF-8, Windows-1252 for any others.
inline TextEncoding EncodingOf(QByteArrayView bytes)
{
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

// Decodes UTF-8 with every character kept, a U+FEFF at the start too (a zero-width no-break space
// pasted into a name; the file's byte order mark is skipped before).
QString DecodeUtf8(QByteArrayView bytes);

// Decodes text in the given encoding, every byte kept.
QString DecodeText(QByteArrayView bytes, TextEncoding encoding);

// Decodes one piece of the list; CR characters are dropped (a CR before LF belongs to the line
// end, and a CR alone ends nothing: core/lineend.h).
QString DecodeListBytes(QByteArrayView bytes, TextEncoding encoding);

// Calls `onLine(lineBytes)` for each line of the list text: a line ends at LF (core/lineend.h; a
// CR before it and any lone CR stay in the bytes for the caller to drop); the last line needs no
// line end.
template <typename OnLine> void ForEachListLine(QByteArrayView text, OnLine &&onLine)
{
    const char *pos = text.data();
    const char *const end = pos + text.size();
    while (pos < end) {
        const char *const lineEnd = FindByte(pos, end, LineEnd);
        onLine(QByteArrayView(pos, lineEnd - pos));
        pos = lineEnd == end ? end : lineEnd + 1;
    }
}

} // namespace kerbelin
