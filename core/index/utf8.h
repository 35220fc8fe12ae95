// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#ifdef __SSE2__
#include <immintrin.h>
#endif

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

#ifdef __SSE2__
// Whether 64-byte blocks, one after the other, hold nothing but ASCII and two-byte characters with
// every continuation byte behind its lead, the last lead of the block before counted: judged as
// whole vectors with one branch a block, on processors with AVX2. Anything else (a longer
// character, a byte that is no UTF-8) is for IsValidUtf8 to judge.
class TwoByteBlocks {
public:
    // Whether the 64 bytes in `low` and `high` are such a block; if so, it is the block before the
    // next one.
    __attribute__((target("avx2"), always_inline)) bool takeIfPlain(__m256i low, __m256i high)
    {
        const __m256i continuationAbove = _mm256_set1_epi8(-64);
        const __m256i leadBelow = _mm256_set1_epi8(-63);
        const __m256i leadAbove = _mm256_set1_epi8(-32);
        const __m256i lowContinuations = _mm256_cmpgt_epi8(continuationAbove, low);
        const __m256i highContinuations = _mm256_cmpgt_epi8(continuationAbove, high);
        const __m256i lowLeads = _mm256_and_si256(_mm256_cmpgt_epi8(low, leadBelow), _mm256_cmpgt_epi8(leadAbove, low));
        const __m256i highLeads = _mm256_and_si256(_mm256_cmpgt_epi8(high, leadBelow), _mm256_cmpgt_epi8(leadAbove, high));
        // The sign bit of any other byte from 0x80 on, and every byte where a continuation is
        // and no lead before it, or a lead before and no continuation.
        __m256i stops = _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(lowContinuations, lowLeads), low),
                                        _mm256_andnot_si256(_mm256_or_si256(highContinuations, highLeads), high));
        stops = _mm256_or_si256(stops, _mm256_xor_si256(lowContinuations, leadsBefore(lowLeads, m_earlierLeads)));
        stops = _mm256_or_si256(stops, _mm256_xor_si256(highContinuations, leadsBefore(highLeads, lowLeads)));
        if (_mm256_movemask_epi8(stops))
            return false;
        m_earlierLeads = highLeads;
        return true;
    }
    // Whether the last byte of the last block taken is a lead, whose continuation comes next.
    __attribute__((target("avx2"), always_inline)) bool endsWithLead() const
    {
        return quint32(_mm256_movemask_epi8(m_earlierLeads)) >> 31;
    }

private:
    // The leads of the 32 bytes before each byte, `earlier` those of the 32 bytes before them:
    // where continuation bytes must be.
    __attribute__((target("avx2"), always_inline)) static __m256i leadsBefore(__m256i leads, __m256i earlier)
    {
        return _mm256_alignr_epi8(leads, _mm256_permute2x128_si256(earlier, leads, 0x21), 15);
    }

    __m256i m_earlierLeads{};
};

#endif

} // namespace kerbelin
