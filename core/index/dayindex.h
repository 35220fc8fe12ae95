// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/birthdaylist.h"
#include "core/listtext.h"
#include "largebuffer.h"
#include "parallelism.h"

#include <QList>

#include <array>
#include <atomic>
#include <bit>
#include <latch>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kerbelin {

void *AllocateIndexMemory(std::size_t bytes); // throws std::bad_alloc
void FreeIndexMemory(void *memory, std::size_t bytes);

// Memory for a day index: ordinary memory below SmallestHugeBuffer, huge pages from there on
// (see MapHugePages).
template <typename T> struct IndexAllocator {
    using value_type = T;
    IndexAllocator() = default;
    template <typename U> IndexAllocator(const IndexAllocator<U> &) {}
    T *allocate(std::size_t count) { return static_cast<T *>(AllocateIndexMemory(count * sizeof(T))); }
    void deallocate(T *memory, std::size_t count) { FreeIndexMemory(memory, count * sizeof(T)); }
    template <typename U> bool operator==(const IndexAllocator<U> &) const { return true; }
    // A chunk's new slots are left as they are, not zeroed: each is written before it is read,
    // and zeroing a chunk long before its day fills it sent it to memory and back.
    template <typename U> void construct(U *slot) noexcept { ::new (static_cast<void *>(slot)) U; }
    template <typename U, typename... Args> void construct(U *slot, Args &&...args)
    {
        ::new (static_cast<void *>(slot)) U(std::forward<Args>(args)...);
    }
};
// A line that falls on a day, in eight bytes: the fewer bytes the index takes, the less fresh
// memory a large list's start has to fault in.
struct IndexEntry {
    quint32 lineOffset; // from the start of its part, which spans less than 4 GiB of lines
    quint16 nameLength; // the bytes before the line's first comma, or LongName
    qint16 birthYear; // read from at most four characters, or NoYear
    static constexpr quint16 LongName = 0xFFFF;
    static constexpr qint16 NoYear = -32768; // no four characters read as this number
};

// The encoding and the end-of-file mark of a list whose parts check their own bytes as they are
// parsed. Each part's check is made once, by whoever claims it first: the part itself once its
// lines are through, or a line of any part that needs the encoding before then, which checks
// every part not claimed yet and then waits for the others. No check waits for anything, so no
// part waits for ever.
class EncodingCheck {
public:
    // `known`: the encoding when it is known before (a text with a byte order mark); the parts
    // then only record their end-of-file marks. The parts are those of `text` between `bounds`.
    EncodingCheck(std::optional<TextEncoding> known, QByteArrayView text, QList<qsizetype> bounds);

    bool known() const { return m_known.has_value(); }
    // Whether the caller is the first to claim the part's check, and so is to record it.
    bool claim(qsizetype part);
    // The part's first end-of-file mark (-1 for none), and whether its bytes up to it are UTF-8.
    void record(qsizetype part, qsizetype mark, bool validUtf8);
    // The list's encoding: UTF-8 when the bytes of every part up to the first mark are. Every
    // part not claimed yet is checked here first.
    TextEncoding encoding();
    // Where the text ends: at the first part's end-of-file mark, -1 for none. Waits for every part.
    qsizetype endOfFileMark();

private:
    const std::optional<TextEncoding> m_known;
    const QByteArrayView m_text;
    const QList<qsizetype> m_bounds;
    std::unique_ptr<std::atomic<bool>[]> m_claimed;
    std::vector<qsizetype> m_marks; // by part, each written by its claimer before it counts down
    std::vector<char> m_validUtf8;
    std::latch m_unrecorded;
};

// How a part finds its lines and their first commas: a line at a time, or 64 bytes at a time.
enum class LineSearch { PerLine, InBlocks };

// The lines of one stretch of the list, indexed by day. A day's entries fill chunks of
// ChunkEntries neighbouring slots, the chunks chained in file order: a day is walked straight
// through memory.
class ListPart {
public:
    // Parses the lines of `text` from `from` (a line's start) to `to` (behind a line's end);
    // lines are counted from `from`. No line may start 4 GiB or more behind `from`.
    // A part found in blocks is part `part` of `encoding`'s, whose check it records (see
    // EncodingCheck); its lines end at its first end-of-file mark.
    ListPart(QByteArrayView text, qsizetype from, qsizetype to, int todayYear, EncodingCheck &encoding, qsizetype part,
             LineSearch search);

    template <typename OnEntry> void forEachEntryOnDay(int bucket, OnEntry &&onEntry) const
    {
        // The lines of a day lie far apart in the text: a second walk, FetchAhead entries ahead
        // and on across chunks, asks for their bytes, so they are at hand in their turn.
        DayWalk ahead(*this, bucket);
        for (qint32 i = 0; i < FetchAhead && !ahead.done(); ++i)
            ahead.fetchAndMoveOn();
        for (DayWalk walk(*this, bucket); !walk.done(); walk.moveOn()) {
            if (!ahead.done())
                ahead.fetchAndMoveOn();
            onEntry(walk.entry());
        }
    }

    qsizetype lineStart(const IndexEntry &entry) const { return m_from + entry.lineOffset; }
    qsizetype lineCount() const { return m_lineCount; }
    const SkippedLines &errors() const { return m_errors; } // numbered within the part

    static constexpr int DayCount = 12 * 31;

private:
    static constexpr qint32 ChunkEntries = 64;
    static constexpr qint32 FetchAhead = 24;
    static constexpr qint32 FetchedBytes = 32;

    // Where a walk through a day's entries, chunk after chunk, stands.
    class DayWalk {
    public:
        DayWalk(const ListPart &part, int bucket)
            : m_part(part), m_chunk(part.m_nextSlot[bucket] ? part.m_firstChunk[bucket] : -1), m_end(part.m_nextSlot[bucket])
        {
        }
        bool done() const { return m_chunk < 0; }
        const IndexEntry &entry() const { return m_part.m_entries[slot()]; }
        void moveOn()
        {
            ++m_index;
            if (slot() == m_end)
                m_chunk = -1;
            else if (m_index == ChunkEntries) {
                m_chunk = m_part.m_nextChunk[m_chunk];
                m_index = 0;
            }
        }
        // A line's first FetchedBytes, which may lie in two cache lines: its name is read
        // sixteen bytes at a time.
        void fetchAndMoveOn()
        {
            const char *const line = m_part.m_text.data() + m_part.lineStart(entry());
            __builtin_prefetch(line);
            __builtin_prefetch(line + FetchedBytes - 1);
            moveOn();
        }

    private:
        qsizetype slot() const { return qsizetype(m_chunk) * ChunkEntries + m_index; }

        const ListPart &m_part;
        qint32 m_chunk;
        const qint32 m_end; // the day's next slot
        qint32 m_index = 0;
    };

    // `comma` is the line's first, or its end. Inline for the common date form, as the lines
    // come; any other goes on to parseOtherDate.
    // With `SixteenBytesReadable`, sixteen bytes can be read from the start of the line's date.
    template <bool SixteenBytesReadable = false> void parseLine(QByteArrayView line, const char *comma);
    const char *blockWalkEnd(qsizetype to) const;
    void parseOtherDate(QByteArrayView line, const char *comma);
    bool reportedWithPlainBadYear(QByteArrayView line, const char *comma);
    void parseDecodedLine(QByteArrayView line);
    // The year as an entry keeps it (IndexEntry::NoYear for none), a plain number: an optional
    // passed on by value was stored in two parts and read back whole, which stalled every line.
    void addEntry(QStringView dateText, QByteArrayView line, qsizetype nameLength, qint16 birthYear);
    inline void addEntry(int bucket, QByteArrayView line, qsizetype nameLength, qint16 birthYear);
    void addEntryInNewChunk(int bucket, QByteArrayView line, qsizetype nameLength, qint16 birthYear);
    // A line's entry, made in one register where the processor allows: stored at once, not a
    // field at a time.
    IndexEntry entryOf(QByteArrayView line, qsizetype nameLength, qint16 birthYear) const
    {
        const auto lineOffset = quint32(line.data() - m_text.data() - m_from);
        const quint16 shownLength = nameLength < IndexEntry::LongName ? quint16(nameLength) : IndexEntry::LongName;
        if constexpr (std::endian::native == std::endian::little)
            return std::bit_cast<IndexEntry>(quint64(lineOffset) | quint64(shownLength) << 32
                                             | quint64(quint16(birthYear)) << 48);
        else
            return {lineOffset, shownLength, birthYear};
    }
    void reportBadLine(QByteArrayView line, QStringView yearText);
    void parseInBlocks(qsizetype to, qsizetype part);
    TextEncoding encoding() const { return m_encoding->encoding(); } // the rare line that needs it waits

    QByteArrayView m_text; // the whole list's text: line starts count from its beginning
    qsizetype m_from;
    EncodingCheck *m_encoding; // while the part is parsed
    int m_todayYear;
    qsizetype m_lineCount = 0;
    // All entries in one block, grown a chunk at a time; a long list reserves its most first,
    // since growing it would copy it again and again.
    std::vector<IndexEntry, IndexAllocator<IndexEntry>> m_entries;
    QList<qint32> m_nextChunk; // by chunk, -1 at the end of a day
    // By day: the slot behind its last entry, the one thing a line's entry reads and writes. The
    // slots count from chunk 1 on (chunk 0 is no day's), so that 0 says the day has no entries
    // and any other multiple of ChunkEntries that its last chunk is full.
    std::array<qint32, DayCount> m_nextSlot{};
    std::array<qint32, DayCount> m_firstChunk{}; // by day, where it has entries
    SkippedLines m_errors;
};

// The list's text parsed and indexed by day: on this thread, or in parts on several threads
// (ThreadsForLargeSteps).
class DayIndex {
public:
    // `text` is the list's text, with `encoding` when already known (a text with a byte order
    // mark); otherwise the encoding is checked here and the text ends at its end-of-file mark.
    DayIndex(QByteArrayView text, std::optional<TextEncoding> encoding, int todayYear, Parallelism parallelism);

    QByteArrayView text() const { return m_text; } // up to the end-of-file mark
    TextEncoding encoding() const { return m_encoding; }
    qsizetype lineCount() const { return m_lineCount; }
    const SkippedLines &errors() const { return m_errors; }

    // Calls `onEntry(part, entry)` for every line on the day's bucket, in file order.
    template <typename OnEntry> void forEachEntryOnDay(int bucket, OnEntry &&onEntry) const
    {
        for (const ListPart &part : m_parts)
            part.forEachEntryOnDay(bucket, [&](const IndexEntry &entry) { onEntry(part, entry); });
    }

private:
    void parseOnOneThread(std::optional<TextEncoding> encoding, int todayYear);
    void parseOnThreads(std::optional<TextEncoding> encoding, int todayYear, bool partsEvenIfSmall);
    void collectErrors();

    QByteArrayView m_text;
    TextEncoding m_encoding = TextEncoding::Utf8;
    std::vector<ListPart> m_parts; // in list order
    qsizetype m_lineCount = 0;
    SkippedLines m_errors;
};

} // namespace kerbelin
