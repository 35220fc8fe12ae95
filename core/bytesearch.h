#pragma once

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kerbelin {

// The first `wanted` byte in [pos, end), or `end`. Inline and sixteen bytes at a time: a list's
// lines and fields are a few dozen bytes, for which a call to memchr costs more than the search.
// Bytes up to `readableEnd` may be read, not only those up to `end`: a field's last bytes are then
// searched in a block too, with the line behind it.
inline const char *FindByte(const char *pos, const char *end, char wanted, const char *readableEnd = nullptr)
{
    if (!readableEnd)
        readableEnd = end;
#ifdef __SSE2__
    const __m128i pattern = _mm_set1_epi8(wanted);
    for (; pos < end && readableEnd - pos >= 16; pos += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pos));
        if (const unsigned hits = _mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern))) {
            const char *const found = pos + __builtin_ctz(hits);
            return found < end ? found : end;
        }
    }
    if (pos > end)
        return end; // the last block reached beyond `end` and found nothing
#endif
    while (pos < end && *pos != wanted)
        ++pos;
    return pos;
}

} // namespace kerbelin
