#pragma once

#include <QByteArrayView>

namespace kerbelin {

// Whether `bytes` are valid UTF-8 (no overlong forms, surrogates or code points beyond
// U+10FFFF), as QByteArrayView::isValidUtf8 tells, but quicker on text that is mostly ASCII
// with two-byte characters: a German list's check must not cost more than its parse.
bool IsValidUtf8(QByteArrayView bytes);

} // namespace kerbelin
