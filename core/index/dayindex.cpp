// SPDX-License-Identifier: GPL-3.0-or-later
#include "dayindex.h"

#include "core/showntext.h"

#include "bytesearch.h"
#include "core/conversions.h"
#include "core/datetext.h"
#include "core/lineend.h"
#include "secondthread.h"
#include "utf8.h"

#include <algorithm>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kerbelin {

namespace {
// A date part as nearly every list writes it: one or two digits for the day and for the month
// and four for the year, with dots between and nothing else (but a CR at the line's end). Its
// day's bucket and its year are then plain numbers; every other form takes the general way.
// Two numbers, not an optional: a result in registers, not on the stack, for every line.
struct PlainDate {
    int bucket; // NotPlain for any other form, NoBucket for a day of no bucket ("0.1.1990")
    qint32 year;
    static constexpr int NotPlain = -1;
    static constexpr int NoBucket = -2;
};

// The bucket of a plain date's day and month, and the year of its four digits at `year`.
[[gnu::always_inline]] inline PlainDate plainDateOf(int day, int month, const char *year)
{
    // Both in range in one test, not one branch for each.
    const bool inRange = (unsigned(day - 1) < 31) & (unsigned(month - 1) < 12);
    // The year's four digits at once, the first in the lowest byte: each byte plus ten times the
    // one before makes the pairs in the second and the fourth, and the first pair times a
    // hundred plus the second lands in the high half.
    quint32 digits;
    std::memcpy(&digits, year, sizeof digits);
    digits -= 0x30303030u;
    const quint32 pairs = ((digits * 0x0A01u) >> 8) & 0x00FF00FFu;
    return {inRange ? BirthdayList::bucketOfDayInRange(day, month) : PlainDate::NoBucket, qint32((pairs * 0x00640001u) >> 16)};
}

// The same of a date part of the plain form whose first dot is at `firstDot` and the second at
// `secondDot`, every byte checked to be a digit or a dot where it belongs.
[[gnu::always_inline]] inline PlainDate plainDateAt(const char *pos, qsizetype firstDot, qsizetype secondDot)
{
    const unsigned twoDayDigits = unsigned(firstDot - 1);
    const unsigned twoMonthDigits = unsigned(secondDot - firstDot - 2);
    const auto digit = [](char c) { return unsigned(static_cast<unsigned char>(c)) - '0'; };
    const unsigned dayFirst = digit(pos[0]), dayLast = digit(pos[firstDot - 1]);
    const unsigned monthFirst = digit(pos[firstDot + 1]), monthLast = digit(pos[secondDot - 1]);
    // One digit: the first; two: ten times the first and the last.
    return plainDateOf(int(dayFirst + twoDayDigits * (9 * dayFirst + dayLast)),
                       int(monthFirst + twoMonthDigits * (9 * monthFirst + monthLast)), pos + secondDot + 1);
}

// Where the dots of a date part from `pos` to `end` stand if it is of the plain form: 8 to 10
// bytes without a CR at the end, the first dot behind one or two digits of the day, the second
// five bytes before the end, one or two digits of the month between. Whether the day and the
// month have one digit or two differs from line to line at random: the places are worked out
// without a branch on it, which the processor would guess wrong half the time. Of its bytes only
// the second is read.
struct PlainDateLayout {
    qsizetype size; // 0 for a date part of any other length
    qsizetype firstDot;
    qsizetype secondDot;
    bool monthOfOneOrTwoDigits;
};
[[gnu::always_inline]] inline PlainDateLayout plainDateLayout(const char *pos, const char *end)
{
    if (end != pos && end[-1] == CarriageReturn)
        --end;
    const qsizetype size = end - pos;
    if (size < 8 || size > 10)
        return {0, 0, 0, false};
    const qsizetype firstDot = pos[1] == '.' ? 1 : 2;
    const qsizetype secondDot = size - 5;
    return {size, firstDot, secondDot, unsigned(secondDot - firstDot - 2) <= 1};
}

// The digits (low sixteen bits) and the dots (high sixteen) of a plain date part's bytes, by its
// length and where its first dot is: the bits of the date's bytes, and which of them are set.
struct PlainDateBits {
    quint32 date;
    quint32 set;
};
constexpr PlainDateBits plainDateBits(unsigned size, unsigned firstDot)
{
    const quint32 bytes = (quint32(1) << size) - 1;
    const quint32 dots = (quint32(1) << firstDot) | (quint32(1) << (size - 5));
    const unsigned monthDigits = size - 5 - firstDot - 1;
    if (monthDigits < 1 || monthDigits > 2)
        return {bytes | bytes << 16, ~quint32(0)}; // no date has this layout: never matched
    return {bytes | bytes << 16, (bytes & ~dots) | dots << 16};
}
// By (size - 8) * 2 + firstDot - 1.
constexpr PlainDateBits PlainDateBitsOf[6] = {plainDateBits(8, 1), plainDateBits(8, 2),  plainDateBits(9, 1),
                                              plainDateBits(9, 2), plainDateBits(10, 1), plainDateBits(10, 2)};

// The date part from `pos` to `end` in the plain form, if it is. Bytes up to `readableEnd` may
// be read, or with `SixteenBytesReadable` the sixteen from `pos` whatever it says.
template <bool SixteenBytesReadable>
[[gnu::always_inline]] inline PlainDate plainDate(const char *pos, const char *end, const char *readableEnd)
{
#ifdef __SSE2__
    if (SixteenBytesReadable || readableEnd - pos >= 16) {
        // The byte before the date part is its comma: the last byte may be read even of an empty
        // one.
        const qsizetype size = end - pos - (end[-1] == CarriageReturn);
        if (size < 8 || size > 10)
            return {PlainDate::NotPlain, 0};
        const qsizetype firstDot = pos[1] == '.' ? 1 : 2;
        // Sixteen bytes at once: which are digits and which are dots, as bits, the dots in the
        // high half. Its length and where its first dot is decide which bits must be set.
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pos));
        const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
        const __m128i digitBytes = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
        const unsigned digits = unsigned(_mm_movemask_epi8(digitBytes));
        const unsigned dots = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
        const PlainDateBits &wanted = PlainDateBitsOf[(size - 8) * 2 + (firstDot - 1)];
        if (((digits | dots << 16) & wanted.date) != wanted.set)
            return {PlainDate::NotPlain, 0};
        // The day and the month from the bytes already at hand, not read again one by one at
        // places that depend on the first dot: the first eight bytes' digits (the dots as 0),
        // each plus ten times the one before, hold the number of one digit or two at its last.
        const auto firstDigits = quint64(_mm_cvtsi128_si64(_mm_and_si128(values, digitBytes)));
        const quint64 withTens = firstDigits * 0x0A01u;
        const qsizetype secondDot = size - 5;
        return plainDateOf(int((withTens >> (8 * (firstDot - 1))) & 0xFF), int((withTens >> (8 * (secondDot - 1))) & 0xFF),
                           pos + secondDot + 1);
    }
#endif
    const PlainDateLayout layout = plainDateLayout(pos, end);
    if (!layout.size)
        return {PlainDate::NotPlain, 0};
    const auto [size, firstDot, secondDot, monthOfOneOrTwoDigits] = layout;
    const auto isDigit = [](char c) { return unsigned(static_cast<unsigned char>(c)) - '0' <= 9; };
    for (qsizetype i = 0; i < size; ++i) {
        if ((i == firstDot || i == secondDot) ? pos[i] != '.' : !isDigit(pos[i]))
            return {PlainDate::NotPlain, 0};
    }
    if (!monthOfOneOrTwoDigits)
        return {PlainDate::NotPlain, 0};
    return plainDateAt(pos, firstDot, secondDot);
}

// A part's lines start less than this far apart, so an entry counts its line's start from its
// part's in 32 bits.
constexpr qsizetype PartSpacing = qsizetype(1) << 31;

// Where the parts of a list begin, and behind the last one, where the text ends: two parts at
// least from ParseInPartsFrom on (or for any text with two lines, when asked), each beginning
// behind the first line end after its share.
QList<qsizetype> partBounds(QByteArrayView text, bool partsEvenIfSmall, int threads)
{
    QList<qsizetype> bounds{0};
    if (text.size() >= ParseInPartsFrom || partsEvenIfSmall) {
        const qsizetype parts = std::max<qsizetype>(threads, (text.size() + PartSpacing - 1) / PartSpacing);
        for (qsizetype part = 1; part < parts; ++part) {
            const qsizetype lineEnd = text.indexOf(LineEnd, std::max(text.size() / parts * part, bounds.last()));
            if (lineEnd < 0 || lineEnd + 1 == text.size())
                break;
            if (lineEnd + 1 > bounds.last())
                bounds.append(lineEnd + 1);
        }
    }
    bounds.append(text.size());
    return bounds;
}

} // namespace

void *AllocateIndexMemory(std::size_t bytes)
{
    if (qsizetype(bytes) < SmallestHugeBuffer)
        return ::operator new(bytes);
    if (void *const memory = MapHugePages(qsizetype(bytes)))
        return memory;
    throw std::bad_alloc();
}

void FreeIndexMemory(void *memory, std::size_t bytes)
{
    if (qsizetype(bytes) < SmallestHugeBuffer)
        ::operator delete(memory);
    else
        UnmapHugePages(memory, qsizetype(bytes));
}

EncodingCheck::EncodingCheck(std::optional<TextEncoding> known, QByteArrayView text, QList<qsizetype> bounds)
    : m_known(known), m_text(text), m_bounds(std::move(bounds)),
      m_claimed(std::make_unique<std::atomic<bool>[]>(size_t(m_bounds.size() - 1))), m_marks(m_bounds.size() - 1, -1),
      m_validUtf8(m_bounds.size() - 1, true), m_unrecorded(m_bounds.size() - 1)
{
}

bool EncodingCheck::claim(qsizetype part)
{
    return !m_claimed[part].exchange(true);
}

void EncodingCheck::record(qsizetype part, qsizetype mark, bool validUtf8)
{
    m_marks[part] = mark;
    m_validUtf8[part] = validUtf8;
    m_unrecorded.count_down();
}

TextEncoding EncodingCheck::encoding()
{
    if (m_known)
        return *m_known;
    for (qsizetype part = 0; part < qsizetype(m_marks.size()); ++part) {
        if (claim(part)) {
            const TextUpToMark checked = CheckTextUpToEndOfFileMark(m_text, m_bounds[part], m_bounds[part + 1]);
            record(part, checked.endOfFileMark, checked.isUtf8);
        }
    }
    m_unrecorded.wait();
    for (qsizetype part = 0; part < qsizetype(m_marks.size()); ++part) {
        if (!m_validUtf8[part])
            return TextEncoding::Windows1252;
        if (m_marks[part] >= 0)
            break; // the bytes behind the mark count for nothing
    }
    return TextEncoding::Utf8;
}

qsizetype EncodingCheck::endOfFileMark()
{
    m_unrecorded.wait();
    for (const qsizetype mark : m_marks) {
        if (mark >= 0)
            return mark;
    }
    return -1;
}

ListPart::ListPart(QByteArrayView text, qsizetype from, qsizetype to, int todayYear, EncodingCheck &encoding, qsizetype part,
                   LineSearch search)
    : m_text(text), m_from(from), m_encoding(&encoding), m_todayYear(todayYear)
{
    const QByteArrayView lines = text.sliced(from, to - from);
    // The shortest line that falls on a day, ",1.1.5" and its line end, has seven bytes. Every
    // chunk but each day's last is full, and only a day with an entry has a last chunk.
    const qsizetype mostEntries = lines.size() / 7 + 1;
    const qsizetype mostChunks = mostEntries / ChunkEntries + std::min<qsizetype>(mostEntries, DayCount) + 1;
    const qsizetype mostSlots = mostChunks * ChunkEntries;
    if (mostSlots * qsizetype(sizeof(IndexEntry)) >= SmallestHugeBuffer)
        m_entries.reserve(ChunkEntries + mostSlots); // untouched until filled
    m_nextChunk.append(-1); // chunk 0, no day's
    m_entries.resize(ChunkEntries);
    if (search == LineSearch::InBlocks) {
        parseInBlocks(to, part);
    } else {
        ForEachListLine(lines,
                        [this](QByteArrayView line) { parseLine(line, FindByte(line.data(), line.end(), ',', m_text.end())); });
    }
    m_encoding = nullptr; // the check ends with the list's construction
}

// The lines found 64 bytes at a time, the bytes checked on the way, one pass over them; from 64
// bytes with a Ctrl-Z on (which may end the text), and the list's last lines, the rest of the
// part the careful way: its end-of-file mark and its check first, then its lines up to the mark.
// The part's check is recorded unless a line that needed the encoding made it before.
void ListPart::parseInBlocks(qsizetype to, qsizetype part)
{
    const auto parse = [this](const char *start, const char *comma, const char *end) {
        parseLine(QByteArrayView(start, end), comma);
    };
    const auto parseReadable = [this](const char *start, const char *comma, const char *end) {
        parseLine<true>(QByteArrayView(start, end), comma);
    };
    const char *const end = m_text.data() + to;
    const CheckedWalk walked =
        ForEachLineWithCommaChecked(m_text.data() + m_from, blockWalkEnd(to), !m_encoding->known(), parseReadable);
    TextUpToMark rest{-1, true};
    if (walked.stoppedAt != end) {
        rest = CheckTextUpToEndOfFileMark(m_text, walked.stoppedAt - m_text.data(), to);
        ForEachLineWithComma(walked.stoppedAt, rest.endOfFileMark < 0 ? end : m_text.data() + rest.endOfFileMark, parse);
    }
    if (!m_encoding->claim(part))
        return;
    // What the walk left unjudged (all but plain text, and its last bytes) is checked here.
    const bool walkedUtf8 = m_encoding->known() || walked.plainUpTo >= walked.stoppedAt
        || IsValidUtf8(QByteArrayView(walked.plainUpTo, walked.stoppedAt));
    m_encoding->record(part, rest.endOfFileMark, walkedUtf8 && rest.isUtf8);
}

// Where the walk 64 bytes at a time ends: at the part's end, or in the list's last lines at the
// start of a line early enough that every date before it has sixteen bytes to read (a date
// starts at its line's end at the latest), so that no line of the walk asks how far it may read.
// The lines behind it go the careful way.
const char *ListPart::blockWalkEnd(qsizetype to) const
{
    if (m_text.size() - to >= 16)
        return m_text.data() + to;
    const qsizetype lastLineEnd = m_text.size() >= 16 ? m_text.lastIndexOf(LineEnd, m_text.size() - 16) : -1;
    return m_text.data() + std::max(m_from, lastLineEnd + 1);
}

// The date part is read straight from the bytes while it is ASCII, as nearly every list is;
// anything else goes through the decoded text. Both give what ParseListLine gives.
template <bool SixteenBytesReadable>
[[gnu::always_inline]] inline void ListPart::parseLine(QByteArrayView line, const char *comma)
{
    ++m_lineCount;
    if (comma == line.end())
        return; // the date "00,00,0000" matches no day and never fails
    const PlainDate date = plainDate<SixteenBytesReadable>(comma + 1, line.end(), m_text.end());
    if (date.bucket >= 0)
        return addEntry(date.bucket, line, comma - line.data(), qint16(date.year));
    if (date.bucket == PlainDate::NotPlain)
        return parseOtherDate(line, comma);
}

// A line of the plain form but for a year of four characters that are no number, as a list
// whose years are all broken has on every line, reported as the general way reports it (the
// year text is then those four characters) without building the date's text. False where the
// line is not of that kind.
bool ListPart::reportedWithPlainBadYear(QByteArrayView line, const char *comma)
{
    const char *const pos = comma + 1;
    const PlainDateLayout layout = plainDateLayout(pos, line.end());
    if (!layout.size || !layout.monthOfOneOrTwoDigits)
        return false;
    const qsizetype firstDot = layout.firstDot, secondDot = layout.secondDot;
    const auto isDigit = [](char c) { return unsigned(static_cast<unsigned char>(c)) - '0' <= 9; };
    for (qsizetype i = 0; i < secondDot; ++i) {
        if (i == firstDot ? pos[i] != '.' : !isDigit(pos[i]))
            return false;
    }
    // Blanks, CRs and commas would change the date's text, a byte from 0x80 on needs decoding.
    char16_t year[4];
    for (qsizetype i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(pos[secondDot + 1 + i]);
        if (c >= 0x80 || c == ' ' || c == '\r' || c == ',')
            return false;
        year[i] = c;
    }
    const QStringView yearText(year, 4);
    if (pos[secondDot] != '.' || ParseInteger(yearText))
        return false;
    reportBadLine(line, yearText);
    return true;
}

void ListPart::parseOtherDate(QByteArrayView line, const char *comma)
{
    if (reportedWithPlainBadYear(line, comma))
        return;
    DateTextBuilder builder(m_todayYear);
    for (const char *pos = comma + 1; pos < line.end() && !builder.complete(); ++pos) {
        const auto c = static_cast<unsigned char>(*pos);
        if (c >= 0x80)
            return parseDecodedLine(line);
        if (c == ' ' || c == '\r')
            continue;
        builder.feed(c == ',' ? u'.' : char16_t(c));
    }
    const QStringView dateText = builder.finish();
    const QStringView yearText = YearText(dateText);
    if (IsDateTextWithoutYear(dateText))
        addEntry(dateText, line, comma - line.data(), IndexEntry::NoYear);
    else if (const auto year = ParseInteger(yearText))
        addEntry(dateText, line, comma - line.data(), qint16(*year));
    else
        reportBadLine(line, yearText);
}

void ListPart::parseDecodedLine(QByteArrayView line)
{
    const ParsedLine parsed = ParseListLine(DecodeListBytes(line, encoding()), 0, m_todayYear);
    if (parsed.error)
        reportBadLine(line, parsed.entry.yearText);
    else // a comma is the byte 0x2C in UTF-8 and Windows-1252 alike, and part of no other character
        addEntry(parsed.entry.entryDateText, line, line.indexOf(','),
                 parsed.entry.hasYear ? qint16(parsed.entry.birthYear) : IndexEntry::NoYear);
}

void ListPart::addEntry(QStringView dateText, QByteArrayView line, qsizetype nameLength, qint16 birthYear)
{
    if (const auto bucket = BirthdayList::bucketOf(DayKey(dateText)))
        addEntry(*bucket, line, nameLength, birthYear);
}

// Without a call on the way of nearly every line, which then needs no registers saved.
void ListPart::addEntry(int bucket, QByteArrayView line, qsizetype nameLength, qint16 birthYear)
{
    const qint32 slot = m_nextSlot[bucket];
    if (slot % ChunkEntries == 0)
        return addEntryInNewChunk(bucket, line, nameLength, birthYear);
    m_nextSlot[bucket] = slot + 1;
    m_entries[slot] = entryOf(line, nameLength, birthYear);
}

// A new last chunk for the day, and the entry in it.
void ListPart::addEntryInNewChunk(int bucket, QByteArrayView line, qsizetype nameLength, qint16 birthYear)
{
    const qint32 chunk = qint32(m_nextChunk.size());
    m_nextChunk.append(-1);
    m_entries.resize(m_entries.size() + ChunkEntries);
    const qint32 fullOrNone = m_nextSlot[bucket];
    (fullOrNone ? m_nextChunk[fullOrNone / ChunkEntries - 1] : m_firstChunk[bucket]) = chunk;
    m_nextSlot[bucket] = chunk * ChunkEntries + 1;
    m_entries[qsizetype(chunk) * ChunkEntries] = entryOf(line, nameLength, birthYear);
}

void ListPart::reportBadLine(QByteArrayView line, QStringView yearText)
{
    if (m_errors.full()) {
        ++m_errors.count;
        return;
    }
    // Decode only the start of a long line, its CR characters dropped first: the report shows no
    // more of it, and a line may start with any number of CRs.
    QByteArray start;
    for (const char byte : line) {
        if (byte != CarriageReturn)
            start += byte;
        if (start.size() == ShownLineLength * 5)
            break;
    }
    m_errors.add(m_lineCount, DecodeText(start, encoding()), yearText);
}

DayIndex::DayIndex(QByteArrayView text, std::optional<TextEncoding> encoding, int todayYear, Parallelism parallelism)
    : m_text(text)
{
    if (parallelism == Parallelism::OneThread || (parallelism == Parallelism::BySize && text.size() < ParseInPartsFrom))
        parseOnOneThread(encoding, todayYear);
    else
        parseOnThreads(encoding, todayYear, parallelism == Parallelism::TwoThreads);
    collectErrors();
}

void DayIndex::parseOnOneThread(std::optional<TextEncoding> encoding, int todayYear)
{
    if (!encoding) {
        // A text without a byte order mark: cut at its end-of-file mark and checked whole.
        const ListText text = ClassifyListBytes(m_text);
        m_text = text.bytes;
        encoding = text.encoding;
    }
    m_encoding = *encoding;
    EncodingCheck known(encoding, m_text, {0, m_text.size()});
    m_parts.emplace_back(m_text, 0, m_text.size(), todayYear, known, 0, LineSearch::PerLine);
}

void DayIndex::parseOnThreads(std::optional<TextEncoding> encoding, int todayYear, bool partsEvenIfSmall)
{
    const int threads = ThreadsForLargeSteps();
    const QList<qsizetype> bounds = partBounds(m_text, partsEvenIfSmall, threads);
    const qsizetype partCount = bounds.size() - 1;
    EncodingCheck check(encoding, m_text, bounds);
    const auto parseParts = [&](qsizetype first, qsizetype end) {
        std::vector<ListPart> parts;
        for (qsizetype part = first; part < end; ++part)
            parts.emplace_back(m_text, bounds[part], bounds[part + 1], todayYear, check, part, LineSearch::InBlocks);
        return parts;
    };
    // The parts in as many shares as threads: the first share here, the others on threads beside
    // this one meanwhile; here after it, a share for which no thread could be started.
    const auto shareStart = [&](int share) { return partCount * share / threads; };
    std::vector<Beside<std::vector<ListPart>>> beside;
    for (int share = 1; share < threads; ++share)
        beside.push_back(TryRunBeside([&, share] { return parseParts(shareStart(share), shareStart(share + 1)); }));
    m_parts = parseParts(0, shareStart(1));
    for (int share = 1; share < threads; ++share) {
        Beside<std::vector<ListPart>> &parsed = beside[share - 1];
        for (ListPart &part : parsed.valid() ? parsed.get() : parseParts(shareStart(share), shareStart(share + 1)))
            m_parts.push_back(std::move(part));
    }
    // The text ends at the first end-of-file mark: the parts behind it were parsed for nothing.
    if (const qsizetype mark = check.endOfFileMark(); mark >= 0) {
        m_text = m_text.first(mark);
        const auto partsUpToMark = std::upper_bound(bounds.begin(), bounds.end() - 1, mark) - bounds.begin();
        m_parts.erase(m_parts.begin() + partsUpToMark, m_parts.end());
    }
    m_encoding = check.encoding();
}

void DayIndex::collectErrors()
{
    for (const ListPart &part : m_parts) {
        for (ListLineError error : part.errors().shown) {
            if (m_errors.full())
                break;
            error.lineNumber += m_lineCount;
            m_errors.shown.append(std::move(error));
        }
        m_errors.count += part.errors().count;
        m_lineCount += part.lineCount();
    }
}

} // namespace kerbelin
