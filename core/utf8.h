#pragma once

#include <QByteArrayView>

namespace kerbelin {

// Whether `bytes` are valid UTF-8 (no overlong forms, surrogates or code points beyond
// U+10FFFF), as QByteArrayView::isValidUtf8 tells, but quicker on text that is mostly ASCII
// with two-byte characters: a German list's check must not cost more than its parse.
bool IsValidUtf8(QByteArrayView bytes);

// Where the first Ctrl-Z of `bytes` is (bytes.size() for none), and whether the bytes before it
// are UTF-8, in one pass over the bytes: a long list's parts seek their end-of-file mark and
// check their encoding at once (CheckTextUpToEndOfFileMark).
struct BytesBeforeCtrlZ {
    qsizetype ctrlZ;
    bool isUtf8;
};
BytesBeforeCtrlZ CheckUtf8UpToCtrlZ(QByteArrayView bytes);

} // namespace kerbelin
