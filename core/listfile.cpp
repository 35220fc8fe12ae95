#include "listfile.h"

#include "errors.h"
#include "fileaccess.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtAlgorithms>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace kerbelin {

QString FindListFile(const QString &folder)
{
    const QDir dir(folder);
    const QString exact = QString::fromLatin1(ListFileName);
    if (QFileInfo::exists(dir.filePath(exact)))
        return dir.filePath(exact);
    // Linux tells case apart; the list file is named without regard to it.
    const auto entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : entries) {
        if (name.compare(exact, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return dir.filePath(exact);
}

namespace {
constexpr qsizetype HugePage = qsizetype(2) << 20;
constexpr qsizetype SmallestHugeBuffer = qsizetype(4) << 20;

// Reads from `offset` until the end of the file or until `size` bytes are in `buffer`; the count
// read. Without an offset, from where the file stands.
qsizetype readInto(int fd, char *buffer, qsizetype size, const QString &path, qsizetype offset = -1)
{
    qsizetype filled = 0;
    while (filled < size) {
        const ssize_t got = offset < 0 ? ::read(fd, buffer + filled, size - filled)
                                       : ::pread(fd, buffer + filled, size - filled, offset + filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(errno, path);
        }
        if (got == 0)
            break;
        filled += got;
    }
    return filled;
}
} // namespace

LargeBuffer::LargeBuffer(qsizetype size)
{
    if (size < SmallestHugeBuffer) {
        m_mapping = std::calloc(size_t(std::max<qsizetype>(size, 1)), 1);
        if (!m_mapping)
            throw FileError(ENOMEM);
        m_data = static_cast<char *>(m_mapping);
        m_size = size;
        return;
    }
    // Aligned to a huge page, so that the kernel can back it by whole ones.
    const qsizetype rounded = (size + HugePage - 1) / HugePage * HugePage;
    m_mappingSize = rounded + HugePage;
    m_mapping = ::mmap(nullptr, m_mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m_mapping == MAP_FAILED) {
        m_mapping = nullptr;
        throw FileError(errno);
    }
    m_data = reinterpret_cast<char *>((reinterpret_cast<quintptr>(m_mapping) + HugePage - 1) & ~quintptr(HugePage - 1));
    m_size = size;
    ::madvise(m_data, rounded, MADV_HUGEPAGE);
}

LargeBuffer::~LargeBuffer()
{
    if (m_mapping && m_mappingSize > 0)
        ::munmap(m_mapping, m_mappingSize);
    else
        std::free(m_mapping);
}

void LargeBuffer::swap(LargeBuffer &other) noexcept
{
    std::swap(m_mapping, other.m_mapping);
    std::swap(m_mappingSize, other.m_mappingSize);
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
}

FileContent ReadWholeFile(const QString &path)
{
    ReadableFile file(path);
    FileContent content;
    const qsizetype expected = file.size();
    if (expected >= HugePage) {
        // One byte more than expected tells whether the file grew meanwhile. The second half is
        // read on a second thread: faulting in fresh memory is most of a large read.
        content.m_large = LargeBuffer(expected + 1);
        char *const bytes = content.m_large.data();
        const qsizetype half = expected / 2 / HugePage * HugePage;
        auto secondHalf = std::async(std::launch::async,
                                     [&] { return readInto(file.descriptor(), bytes + half, expected + 1 - half, path, half); });
        const qsizetype firstHalf = readInto(file.descriptor(), bytes, half, path, 0);
        content.m_largeSize = firstHalf + secondHalf.get();
        if (firstHalf == half && content.m_largeSize <= expected)
            return content;
        // The file changed its size meanwhile: read anew, from the start.
        content.m_large = LargeBuffer();
        content.m_largeSize = 0;
        if (::lseek(file.descriptor(), 0, SEEK_SET) != 0)
            throw FileError(errno, path);
    }
    // Small files, files that report no size (like those under /proc) and files that change.
    content.m_small = file.readAll();
    return content;
}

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
        if (continuation != (((lead << 1) | carry) & 0xFFFF))
            return std::nullopt;
        carry = lead >> 15;
    }
    return carry ? pos - 1 : pos;
}

// The same thirty-two bytes at a time, for processors with AVX2.
__attribute__((target("avx2"))) std::optional<const unsigned char *> skipTwoByteTextAvx2(const unsigned char *pos,
                                                                                         const unsigned char *const end)
{
    const __m256i continuationAbove = _mm256_set1_epi8(-64);
    const __m256i leadBelow = _mm256_set1_epi8(-63);
    const __m256i leadAbove = _mm256_set1_epi8(-32);
    quint32 carry = 0;
    for (; end - pos >= 32; pos += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pos));
        const quint32 high = _mm256_movemask_epi8(block);
        const quint32 continuation = _mm256_movemask_epi8(_mm256_cmpgt_epi8(continuationAbove, block));
        const quint32 lead =
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpgt_epi8(block, leadBelow), _mm256_cmpgt_epi8(leadAbove, block)));
        if (high & ~(continuation | lead))
            break;
        if (continuation != ((lead << 1) | carry))
            return std::nullopt;
        carry = lead >> 31;
    }
    return carry ? pos - 1 : pos;
}

// The quick check this processor can run.
std::optional<const unsigned char *> skipTwoByteTextQuickly(const unsigned char *pos, const unsigned char *const end)
{
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2 ? skipTwoByteTextAvx2(pos, end) : skipTwoByteText(pos, end);
}
#endif
} // namespace

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto *pos = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = pos + bytes.size();
    while (pos < end) {
#ifdef __SSE2__
        const std::optional<const unsigned char *> rest = skipTwoByteTextQuickly(pos, end);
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

qsizetype EndOfFileMark(QByteArrayView text, qsizetype from, qsizetype to)
{
    const QByteArrayView searched = text.first(to);
    for (qsizetype mark = searched.indexOf('\x1a', from); mark >= 0; mark = searched.indexOf('\x1a', mark + 1)) {
        if (mark == 0 || text[mark - 1] == '\n')
            return mark;
    }
    return -1;
}

static QByteArrayView cutAtEndOfFileMark(QByteArrayView text)
{
    const qsizetype mark = EndOfFileMark(text, 0, text.size());
    return mark < 0 ? text : text.first(mark);
}

ListTextToCheck ListTextOf(QByteArrayView fileContent)
{
    if (fileContent.startsWith(Utf8ByteOrderMark)) {
        const QByteArrayView text = cutAtEndOfFileMark(fileContent.sliced(Utf8ByteOrderMark.size()));
        if (IsValidUtf8(text))
            return {text, TextEncoding::Utf8};
        return {cutAtEndOfFileMark(fileContent), TextEncoding::Windows1252};
    }
    return {fileContent, std::nullopt};
}

ListText ClassifyListBytes(QByteArrayView fileContent)
{
    const ListTextToCheck text = ListTextOf(fileContent);
    if (text.encoding)
        return {text.bytes, *text.encoding};
    const QByteArrayView bytes = cutAtEndOfFileMark(text.bytes);
    return {bytes, EncodingOf(bytes)};
}

QString DecodeText(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return QString::fromUtf8(bytes);
    // One decoder for the thread: looking up the code page is dearer than decoding a name.
    thread_local QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless);
    return decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromLatin1(bytes);
}

QString DecodeListBytes(QByteArrayView bytes, TextEncoding encoding)
{
    QString text = DecodeText(bytes, encoding);
    text.remove(u'\r');
    return text;
}

} // namespace kerbelin
