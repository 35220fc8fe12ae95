// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "utf8.h"

#include "core/lineend.h"

#include <cstdint>

#ifdef __SSE2__
#include <immintrin.h>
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

// Where a walk through a text's lines stands: the line's start and, once found, its first comma.
struct LineWalk {
    const char *lineStart;
    const char *comma = nullptr;

    // Hands on the lines that end in the 64 bytes at `pos`, given their line ends and commas as
    // bits (the first byte's the lowest).
    template <typename OnLine> void takeBlock(const char *pos, std::uint64_t lineEnds, std::uint64_t commas, OnLine &&onLine)
    {
        while (lineEnds) {
            const unsigned at = unsigned(__builtin_ctzll(lineEnds));
            const std::uint64_t upToLineEnd = (std::uint64_t(2) << at) - 1; // all bits for at == 63
            if (!comma && (commas & upToLineEnd))
                comma = pos + __builtin_ctzll(commas);
            onLine(lineStart, comma ? comma : pos + at, pos + at);
            lineStart = pos + at + 1;
            comma = nullptr;
            commas &= ~upToLineEnd; // those of lines handed on
            lineEnds &= lineEnds - 1;
        }
        if (!comma && commas)
            comma = pos + __builtin_ctzll(commas);
    }

    // The same a byte at a time, for the last bytes, and the last line without a line end.
    template <typename OnLine> void takeRest(const char *pos, const char *const end, OnLine &&onLine)
    {
        for (; pos < end; ++pos) {
            if (*pos == ',' && !comma)
                comma = pos;
            else if (*pos == LineEnd) {
                onLine(lineStart, comma ? comma : pos, pos);
                lineStart = pos + 1;
                comma = nullptr;
            }
        }
        if (lineStart < end)
            onLine(lineStart, comma ? comma : end, end);
    }
};

#ifdef __SSE2__
// The line ends and commas of the 64 bytes at `pos`, sixteen at a time.
template <typename OnLine> void ForEachLineWithCommaSse2(const char *pos, const char *const end, OnLine &&onLine)
{
    LineWalk walk{pos};
    const __m128i lineEnd = _mm_set1_epi8(LineEnd);
    const __m128i commaByte = _mm_set1_epi8(',');
    for (; end - pos >= 64; pos += 64) {
        std::uint64_t lineEnds = 0, commas = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pos + 16 * part));
            lineEnds |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineEnd)))) << (16 * part);
            commas |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, commaByte)))) << (16 * part);
        }
        walk.takeBlock(pos, lineEnds, commas, onLine);
    }
    walk.takeRest(pos, end, onLine);
}

// Which of the 64 bytes in `low` and `high` are `byte`, as bits, the first byte's the lowest.
__attribute__((target("avx2"), always_inline)) inline std::uint64_t ByteBits(__m256i low, __m256i high, char byte)
{
    const __m256i pattern = _mm256_set1_epi8(byte);
    return unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, pattern)))
        | std::uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, pattern)))) << 32;
}

// The same thirty-two bytes at a time, for processors with AVX2.
template <typename OnLine>
__attribute__((target("avx2"))) void ForEachLineWithCommaAvx2(const char *pos, const char *const end, OnLine &&onLine)
{
    LineWalk walk{pos};
    for (; end - pos >= 64; pos += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pos));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pos + 32));
        walk.takeBlock(pos, ByteBits(low, high, LineEnd), ByteBits(low, high, ','), onLine);
    }
    walk.takeRest(pos, end, onLine);
}
#endif

// How far a walk that checks the text as it goes came: it stops before the first 64 bytes with a
// Ctrl-Z, or any Ctrl-Z in the last bytes, at the start of the line they are in (`stoppedAt`, the
// end when it went through); the bytes before `plainUpTo` (a character's start) are ASCII and
// two-byte characters, well-formed.
struct CheckedWalk {
    const char *stoppedAt;
    const char *plainUpTo;
};

#ifdef __SSE2__
// ForEachLineWithCommaAvx2 with the check of the bytes on the way: while they are ASCII and two-byte
// characters (`checkUtf8`), and for a Ctrl-Z, which may end the text.
template <typename OnLine>
__attribute__((target("avx2"))) CheckedWalk ForEachLineWithCommaCheckedAvx2(const char *pos, const char *const end,
                                                                            bool checkUtf8, OnLine &&onLine)
{
    LineWalk walk{pos};
    TwoByteBlocks utf8;
    const char *plainEnd = pos; // of the plain blocks, once a block is not
    for (; end - pos >= 64; pos += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pos));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pos + 32));
        if (ByteBits(low, high, EndOfFileMarkByte))
            return {walk.lineStart, plainEnd - utf8.endsWithLead()};
        checkUtf8 = checkUtf8 && utf8.takeIfPlain(low, high);
        if (checkUtf8)
            plainEnd = pos + 64;
        walk.takeBlock(pos, ByteBits(low, high, LineEnd), ByteBits(low, high, ','), onLine);
    }
    // The bytes before `plainUpTo` are plain, but for a lead at their end.
    const char *const plainUpTo = plainEnd - utf8.endsWithLead();
    if (FindByte(pos, end, EndOfFileMarkByte) != end)
        return {walk.lineStart, plainUpTo};
    walk.takeRest(pos, end, onLine);
    return {end, plainUpTo};
}
#endif

// Calls `onLine(start, comma, end)` for the lines of [begin, end) as ForEachLineWithComma, and
// checks the bytes as it goes (see CheckedWalk) where the processor allows; elsewhere it walks no
// line and stops at `begin`.
template <typename OnLine>
CheckedWalk ForEachLineWithCommaChecked(const char *begin, const char *const end, bool checkUtf8, OnLine &&onLine)
{
#ifdef __SSE2__
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2)
        return ForEachLineWithCommaCheckedAvx2(begin, end, checkUtf8, onLine);
#endif
    (void)checkUtf8, (void)onLine;
    return {begin, begin};
}

// Calls `onLine(start, comma, end)` for every line of [begin, end) as ForEachListLine divides
// them, `comma` at the line's first comma or at its end. A long list's lines are found 64 bytes
// at a time, their line ends and commas as bits: no search starts anew for each line and each
// field, which took longer than reading the dates.
template <typename OnLine> void ForEachLineWithComma(const char *begin, const char *const end, OnLine &&onLine)
{
#ifdef __SSE2__
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2)
        ForEachLineWithCommaAvx2(begin, end, onLine);
    else
        ForEachLineWithCommaSse2(begin, end, onLine);
#else
    LineWalk{begin}.takeRest(begin, end, onLine);
#endif
}

} // namespace kerbelin
