// SPDX-License-Identifier: GPL-3.0-or-later
#include "utf8.h"

#include "bytesearch.h"

#include <QtAlgorithms>

#include <cstring>
#include <optional>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace kerbelin {

namespace {
// The check byte by byte, with a quick path over ASCII, from a character's start up to the first
// character's start from `stopAt` on. Returns where it stopped, or nothing when the bytes are no
// UTF-8.
std::optional<const unsigned char *> checkUtf8Bytewise(const unsigned char *pos, const unsigned char *const end,
                                                       const unsigned char *const stopAt)
{
    while (pos < stopAt) {
        while (end - pos >= 8) {
            quint64 word;
            memcpy(&word, pos, 8);
            if (const quint64 high = word & 0x8080808080808080ULL) {
                pos += qCountTrailingZeroBits(high) / 8; // straight to the first non-ASCII byte
                break;
            }
            pos += 8;
        }
        if (pos == end)
            break;
        const unsigned char lead = *pos;
        if (lead < 0x80) {
            ++pos;
            continue;
        }
        int follow;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the first continuation byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F; // nothing beyond U+10FFFF
        } else {
            return std::nullopt;
        }
        if (end - pos <= follow)
            return std::nullopt;
        if (pos[1] < low || pos[1] > high)
            return std::nullopt;
        for (int i = 2; i <= follow; ++i) {
            if ((pos[i] & 0xC0) != 0x80)
                return std::nullopt;
        }
        pos += follow + 1;
    }
    return pos;
}

#ifdef __SSE2__
// A German list is ASCII with two-byte characters (umlauts, ß) here and there. Sixteen bytes at a
// time: a byte continues a character exactly where the byte before it starts a two-byte one. The
// first block with any other byte from 0x80 on is left to the check byte by byte. Returns where
// that check is to go on (a character's start), or nothing when the bytes are no UTF-8.
template <bool StopAtCtrlZ>
std::optional<const unsigned char *> skipTwoByteText(const unsigned char *pos, const unsigned char *const end)
{
    // As signed bytes, continuation bytes 0x80-0xBF lie below -64, two-byte leads 0xC2-0xDF
    // between -63 and -32.
    const __m128i continuationAbove = _mm_set1_epi8(-64);
    const __m128i leadBelow = _mm_set1_epi8(-63);
    const __m128i leadAbove = _mm_set1_epi8(-32);
    unsigned carry = 0; // the block before ended with a lead
    for (; end - pos >= 16; pos += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pos));
        const unsigned high = _mm_movemask_epi8(block);
        const unsigned continuation = _mm_movemask_epi8(_mm_cmplt_epi8(block, continuationAbove));
        const unsigned lead =
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(block, leadBelow), _mm_cmplt_epi8(block, leadAbove)));
        if (high & ~(continuation | lead))
            break;
        if (StopAtCtrlZ && _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\x1a'))))
            break;
        if (continuation != (((lead << 1) | carry) & 0xFFFF))
            return std::nullopt;
        carry = lead >> 15;
    }
    return carry ? pos - 1 : pos;
}

// Sixty-four bytes at a time as long as nothing stops the check: ASCII and two-byte characters
// only, and no Ctrl-Z where one is to stop it. Returns where the check is to go on, and whether
// the last byte before it is a lead.
template <bool StopAtCtrlZ>
__attribute__((target("avx2"))) const unsigned char *skipPlainBlocksAvx2(const unsigned char *pos, const unsigned char *const end,
                                                                         quint32 &carry)
{
    TwoByteBlocks blocks;
    for (; end - pos >= 64; pos += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pos));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pos + 32));
        if ((StopAtCtrlZ && ByteBits(low, high, '\x1a')) || !blocks.takeIfPlain(low, high))
            break;
    }
    carry = blocks.endsWithLead();
    return pos;
}

// The same thirty-two bytes at a time, for processors with AVX2: 64 bytes at once first, and from
// the 64 bytes that stop that on, 32 at a time, judged as skipTwoByteText judges them.
template <bool StopAtCtrlZ>
__attribute__((target("avx2"))) std::optional<const unsigned char *> skipTwoByteTextAvx2(const unsigned char *pos,
                                                                                         const unsigned char *const end)
{
    const __m256i continuationAbove = _mm256_set1_epi8(-64);
    const __m256i leadBelow = _mm256_set1_epi8(-63);
    const __m256i leadAbove = _mm256_set1_epi8(-32);
    quint32 carry = 0;
    pos = skipPlainBlocksAvx2<StopAtCtrlZ>(pos, end, carry);
    for (; end - pos >= 32; pos += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pos));
        const quint32 high = _mm256_movemask_epi8(block);
        const quint32 continuation = _mm256_movemask_epi8(_mm256_cmpgt_epi8(continuationAbove, block));
        const quint32 lead =
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpgt_epi8(block, leadBelow), _mm256_cmpgt_epi8(leadAbove, block)));
        if (high & ~(continuation | lead))
            break;
        if (StopAtCtrlZ && _mm256_movemask_epi8(_mm256_cmpeq_epi8(block, _mm256_set1_epi8('\x1a'))))
            break;
        if (continuation != ((lead << 1) | carry))
            return std::nullopt;
        carry = lead >> 31;
    }
    return carry ? pos - 1 : pos;
}

// The quick check this processor can run; with StopAtCtrlZ it stops at a block with a Ctrl-Z too.
template <bool StopAtCtrlZ = false>
std::optional<const unsigned char *> skipTwoByteTextQuickly(const unsigned char *pos, const unsigned char *const end)
{
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2 ? skipTwoByteTextAvx2<StopAtCtrlZ>(pos, end) : skipTwoByteText<StopAtCtrlZ>(pos, end);
}
#endif

} // namespace

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto *pos = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = pos + bytes.size();
    while (pos < end) {
#ifdef __SSE2__
        const std::optional<const unsigned char *> rest = skipTwoByteTextQuickly<>(pos, end);
        if (!rest)
            return false;
        pos = *rest;
#endif
        // Byte by byte past what stopped the quick check (a longer character, the last bytes),
        // then quickly again: one euro sign must not slow down the rest of the list.
        const std::optional<const unsigned char *> next = checkUtf8Bytewise(pos, end, end - pos > 64 ? pos + 64 : end);
        if (!next)
            return false;
        pos = *next;
    }
    return true;
}

BytesBeforeCtrlZ CheckUtf8UpToCtrlZ(QByteArrayView bytes)
{
    const auto *const start = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *pos = start;
    const unsigned char *const end = start + bytes.size();
    // Bytes that are no UTF-8 somewhere: the Ctrl-Z sought on its own, and the bytes before it
    // checked, since the single pass cannot tell on which side of it they lie.
    const auto checkedOneAfterTheOther = [&] {
        const qsizetype ctrlZ = bytes.indexOf('\x1a');
        return BytesBeforeCtrlZ{ctrlZ < 0 ? bytes.size() : ctrlZ, IsValidUtf8(ctrlZ < 0 ? bytes : bytes.first(ctrlZ))};
    };
    while (pos < end) {
#ifdef __SSE2__
        // Quickly through ASCII and two-byte characters without a Ctrl-Z, as IsValidUtf8 goes.
        const std::optional<const unsigned char *> rest = skipTwoByteTextQuickly<true>(pos, end);
        if (!rest)
            return checkedOneAfterTheOther();
        pos = *rest;
#endif
        const unsigned char *const stopAt = end - pos > 64 ? pos + 64 : end;
        const std::optional<const unsigned char *> next = checkUtf8Bytewise(pos, end, stopAt);
        if (!next)
            return checkedOneAfterTheOther();
        if (const void *ctrlZ = std::memchr(pos, '\x1a', size_t(*next - pos)))
            return {static_cast<const unsigned char *>(ctrlZ) - start, true};
        pos = *next;
    }
    return {bytes.size(), true};
}

} // namespace kerbelin
