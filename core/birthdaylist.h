#pragma once

#include "listfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <latch>
#include <optional>
#include <vector>

namespace kerbelin {

// The fields of one parsed list line ("Name,dd.mm.yyyy").
struct BirthdayEntry {
    QString displayName;   // the text before the first comma; the whole line without one
    QString spokenKey;     // the text behind the second blank up to the next comma
    QString rawDateText;   // the text after the first comma, blanks removed, commas as dots
    QString entryDateText; // the normalised date text, at most 10 characters
    QString dayKey;        // dd.mm
    QString yearText;      // the characters 7 to 10 of the date text
    qint32 birthYear = 0;
    QString ageText;       // the age reached in `currentYear`, at most 4 characters
};

struct ParsedLine {
    BirthdayEntry entry;
    std::optional<QString> error; // set when the year is not a number
};

// Parses one line (line end and CR characters already removed) for a day of `currentYear`.
// A line without a comma gets the date "00,00,0000", which matches no day. A two-digit year
// is the latest such year up to `todayYear`.
ParsedLine ParseListLine(QStringView line, qint32 currentYear, int todayYear);

// The spoken key of a whole line: drop up to the first blank twice, then keep what stands
// before the next comma (empty without one).
QString SpokenKeyOfLine(QStringView line);

// The age reached, as the result lines show it: the number's first four characters.
struct AgeText {
    char digits[4];
    qsizetype size;
    QByteArrayView bytes() const { return QByteArrayView(digits, size); }
    QString toString() const { return QString::fromLatin1(bytes()); }
};
AgeText AgeTextOf(qint64 age);

// A line that no scan can use, reported as data.
struct ListLineError {
    qsizetype lineNumber; // counted from 1
    QString text;
    QString message;
};

// One birthday found on a day: what the result lines show of it.
struct DayHit {
    QString displayName;
    QString ageText;          // the age reached in the year under evaluation
    qsizetype lineStart = 0;  // where its line starts, for BirthdayList::spokenKeyAt
};

// The same, with the name as the list's bytes.
struct NameOnDay {
    QByteArrayView name;
    qint64 age = 0;
    qsizetype lineStart = 0;
};

// One reading of the list file, parsed once and indexed by day: every scan of a start
// evaluates this snapshot, in file order, as if it had read the file anew.
class BirthdayList {
public:
    // Parses the file's content. `todayYear` resolves two-digit years.
    BirthdayList(FileContent content, int todayYear);
    BirthdayList(QByteArray content, int todayYear) : BirthdayList(FileContent(std::move(content)), todayYear) {}

    // Calls `onHit(hit)` for every line whose day key equals `targetKey` (dd.mm), in file
    // order, with the age reached in `currentYear`.
    template <typename OnHit>
    void forEachOnDay(QStringView targetKey, qint32 currentYear, OnHit &&onHit) const
    {
        forEachNameOnDay(targetKey, currentYear, [&](const NameOnDay &hit) {
            onHit(DayHit{DecodeListBytes(hit.name, m_encoding), AgeTextOf(hit.age).toString(), hit.lineStart});
        });
    }

    // The same lines with their name's bytes, in the list's encoding (CR characters included),
    // for results built as bytes.
    template <typename OnHit>
    void forEachNameOnDay(QStringView targetKey, qint32 currentYear, OnHit &&onHit) const
    {
        const auto bucket = bucketOf(targetKey);
        if (!bucket)
            return;
        for (const ListPart &part : m_parts) {
            part.forEachEntryOnDay(*bucket, [&](const Entry &entry) {
                const qsizetype lineStart = part.lineStart(entry);
                onHit(NameOnDay{nameAt(lineStart, entry.nameLength), qint64(currentYear) - entry.birthYear, lineStart});
            });
        }
    }

    TextEncoding encoding() const { return m_encoding; }

    // The spoken key of the line that starts at `lineStart`.
    QString spokenKeyAt(qsizetype lineStart) const;

    qsizetype lineCount() const { return m_lineCount; }
    const QList<ListLineError> &errors() const { return m_errors; }

    // The bucket of a dd.mm key of a real calendar day; no other key can match a day.
    static std::optional<int> bucketOf(QStringView dayKey);
    static std::optional<int> bucketOf(int day, int month)
    {
        if (day < 1 || day > 31 || month < 1 || month > 12)
            return std::nullopt;
        return (month - 1) * 31 + (day - 1);
    }

private:
    // A line that falls on a day, in eight bytes: the fewer bytes the index takes, the less
    // fresh memory a large list's start has to fault in.
    struct Entry {
        quint32 lineOffset; // from the start of its part, which spans less than 4 GiB of lines
        quint16 nameLength; // the bytes before the line's first comma, or LongName
        qint16 birthYear;   // read from at most four characters
    };
    static constexpr quint16 LongName = 0xFFFF;
    static constexpr int DayCount = 12 * 31;

    // The encoding of a list whose parts check their own bytes: settled once every part has.
    class EncodingCheck {
    public:
        EncodingCheck(std::optional<TextEncoding> known, qsizetype parts)
            : m_known(known.has_value()), m_unchecked(known ? 0 : parts),
              m_validUtf8(!known || *known == TextEncoding::Utf8)
        {
        }
        // Checks one part, unless the encoding was known before.
        void check(QByteArrayView part);
        // Waits for every part's check.
        TextEncoding encoding() const;

    private:
        const bool m_known;
        std::latch m_unchecked;
        std::atomic<bool> m_validUtf8;
    };

    // The lines of one stretch of the list, indexed by day. A day's entries fill chunks of
    // ChunkEntries neighbouring slots, the chunks chained in file order: a day is walked straight
    // through memory.
    class ListPart {
    public:
        // Parses the lines of `text` from `from` (a line's start) to `to` (behind a line's end);
        // lines are counted from `from`. No line may start 4 GiB or more behind `from`.
        ListPart(QByteArrayView text, qsizetype from, qsizetype to, int todayYear, const EncodingCheck &encoding);

        template <typename OnEntry>
        void forEachEntryOnDay(int bucket, OnEntry &&onEntry) const
        {
            // The lines of a day lie far apart in the text: a second walk, FetchAhead entries
            // ahead and on across chunks, asks for their bytes, so they are at hand in their turn.
            DayWalk ahead(*this, m_days[bucket]);
            for (qint32 i = 0; i < FetchAhead && !ahead.done(); ++i)
                ahead.fetchAndMoveOn();
            for (DayWalk walk(*this, m_days[bucket]); !walk.done(); walk.moveOn()) {
                if (!ahead.done())
                    ahead.fetchAndMoveOn();
                onEntry(walk.entry());
            }
        }

        qsizetype lineStart(const Entry &entry) const { return m_from + entry.lineOffset; }
        qsizetype lineCount() const { return m_lineCount; }
        const QList<ListLineError> &errors() const { return m_errors; } // numbered within the part

    private:
        static constexpr qint32 ChunkEntries = 64;
        static constexpr qint32 FetchAhead = 8;
        struct DayChunks {
            qint32 first = -1;
            qint32 last = -1;
            qint32 fillOfLast = 0;
        };

        // Where a walk through a day's entries, chunk after chunk, stands.
        class DayWalk {
        public:
            DayWalk(const ListPart &part, const DayChunks &day) : m_part(part), m_day(day), m_chunk(day.first) {}
            bool done() const { return m_chunk < 0; }
            const Entry &entry() const { return m_part.entries()[qsizetype(m_chunk) * ChunkEntries + m_index]; }
            void moveOn()
            {
                if (++m_index == (m_chunk == m_day.last ? m_day.fillOfLast : ChunkEntries)) {
                    m_chunk = m_part.m_nextChunk[m_chunk];
                    m_index = 0;
                }
            }
            void fetchAndMoveOn()
            {
                __builtin_prefetch(m_part.m_text.data() + m_part.lineStart(entry()));
                moveOn();
            }

        private:
            const ListPart &m_part;
            const DayChunks &m_day;
            qint32 m_chunk;
            qint32 m_index = 0;
        };

        Entry *entries() const { return reinterpret_cast<Entry *>(m_entryMemory.data()); }
        void parseLine(QByteArrayView line);
        void parseDecodedLine(QByteArrayView line);
        void addEntry(QStringView dayKey, QByteArrayView line, qsizetype nameLength, qint32 birthYear);
        void addEntry(int bucket, QByteArrayView line, qsizetype nameLength, qint32 birthYear);
        void reportBadLine(QByteArrayView line, QStringView yearText);
        TextEncoding encoding() const { return m_encoding->encoding(); } // the rare line that needs it waits

        QByteArrayView m_text; // the whole list's text: line starts count from its beginning
        qsizetype m_from;
        const EncodingCheck *m_encoding; // while the part is parsed
        int m_todayYear;
        qsizetype m_lineCount = 0;
        // All entries in one block: growing one vector per day costs more than the parsing,
        // since most of the time would go to copying and faulting in memory.
        LargeBuffer m_entryMemory;
        QList<qint32> m_nextChunk; // by chunk, -1 at the end of a day
        std::array<DayChunks, DayCount> m_days;
        QList<ListLineError> m_errors;
    };

    QString lineAt(qsizetype lineStart) const;
    QByteArrayView nameAt(qsizetype lineStart, quint16 nameLength) const
    {
        return nameLength == LongName ? longNameAt(lineStart) : m_text.sliced(lineStart, nameLength);
    }
    QByteArrayView longNameAt(qsizetype lineStart) const;

    FileContent m_content;
    QByteArrayView m_text;
    TextEncoding m_encoding = TextEncoding::Utf8;
    std::vector<ListPart> m_parts; // in list order
    qsizetype m_lineCount = 0;
    QList<ListLineError> m_errors;
};

// One message naming each skipped line by number and text; long reports are cut short.
QString FormatSkippedLines(const QList<ListLineError> &errors);

} // namespace kerbelin
