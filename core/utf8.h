#pragma once

#include <QByteArrayView>

namespace kerbelin {

// Whether `bytes` are valid UTF-8 (no overlong forms, surrogates or code points beyond
// U+10FFFF), as QByteArrayView::isValidUtf8 tells, but quicker on text that is mostly ASCII
// with two-byte characters: a German list's check must not cost more than its parse.
bool IsValidUtf8(QByteArrayView bytes);

// The first end-of-file mark (a Ctrl-Z at a line's start, see EndOfFileMark) in [from, to) of
// `text`, -1 for none, and whether the bytes from `from` up to it (or up to `to`) are UTF-8, in
// one pass over the bytes where they are: a long list's parts seek their mark and check their
// encoding at once.
struct TextUpToMark {
    qsizetype endOfFileMark;
    bool isUtf8;
};
TextUpToMark CheckTextUpToEndOfFileMark(QByteArrayView text, qsizetype from, qsizetype to);

} // namespace kerbelin
