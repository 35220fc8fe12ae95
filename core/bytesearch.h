#pragma once

#include <cstdint>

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

#ifdef __SSE2__
// A bit for each of the 64 bytes at `pos` that is `wanted`, the first byte's the lowest.
inline std::uint64_t ByteMask64(const char *pos, __m128i wanted)
{
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pos + 16 * part));
        mask |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)))) << (16 * part);
    }
    return mask;
}
#endif

// Calls `onLine(start, comma, end)` for every line of [begin, end) as ForEachListLine divides
// them, `comma` at the line's first comma or at its end. A long list's lines are found 64 bytes
// at a time, their line ends and commas as bits: no search starts anew for each line and each
// field, which took longer than reading the dates.
template <typename OnLine> void ForEachLineWithComma(const char *begin, const char *const end, OnLine &&onLine)
{
    const char *lineStart = begin;
    const char *comma = nullptr; // the line's first, once found
    const char *pos = begin;
#ifdef __SSE2__
    const __m128i lineEnd = _mm_set1_epi8('\n');
    const __m128i commaByte = _mm_set1_epi8(',');
    for (; end - pos >= 64; pos += 64) {
        std::uint64_t lineEnds = ByteMask64(pos, lineEnd);
        std::uint64_t commas = ByteMask64(pos, commaByte); // those of lines already handed on cleared
        while (lineEnds) {
            const unsigned at = unsigned(__builtin_ctzll(lineEnds));
            const std::uint64_t upToLineEnd = (std::uint64_t(2) << at) - 1; // all bits for at == 63
            if (!comma && (commas & upToLineEnd))
                comma = pos + __builtin_ctzll(commas);
            onLine(lineStart, comma ? comma : pos + at, pos + at);
            lineStart = pos + at + 1;
            comma = nullptr;
            commas &= ~upToLineEnd;
            lineEnds &= lineEnds - 1;
        }
        if (!comma && commas)
            comma = pos + __builtin_ctzll(commas);
    }
#endif
    for (; pos < end; ++pos) {
        if (*pos == ',' && !comma)
            comma = pos;
        else if (*pos == '\n') {
            onLine(lineStart, comma ? comma : pos, pos);
            lineStart = pos + 1;
            comma = nullptr;
        }
    }
    if (lineStart < end)
        onLine(lineStart, comma ? comma : end, end);
}

} // namespace kerbelin
