// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytesearch.h"
#include "core/birthdaylist.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <algorithm>
#include <array>
#include <cstring>

namespace kerbelin {

// The scans' result lines built as UTF-8 bytes, straight from the list's bytes: the speed work
// beside the scans (scans.*). A year missed of a long list has hundreds of thousands of lines.

// What follows the age in every result line, and begins every tail.
inline constexpr QByteArrayView AgeWord = " Jahre";

// Result lines in UTF-8, "Name  74 Jahre" and a tail behind each (" am dd.mm.", a line end),
// or for a birthday without a year the name and the tail behind AgeWord ("Name am dd.mm."),
// written straight into a buffer's bytes: a year missed of a long list has hundreds of thousands
// of lines, and growing the buffer line by line took longer than the lines themselves.
class ResultLineWriter {
public:
    ResultLineWriter(QByteArray &out, const BirthdayList &list, QByteArrayView tail)
        : m_out(out), m_encoding(list.encoding()), m_textEnd(list.textEnd()), m_tailSize(tail.size())
    {
        Q_ASSERT(tail.size() <= TailCapacity && tail.startsWith(AgeWord));
        std::copy_n(tail.data(), tail.size(), m_tail.data());
        const qsizetype used = out.size();
        m_out.resize(m_out.capacity());
        m_pos = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }
    ~ResultLineWriter() { m_out.resize(m_pos - m_out.constData()); }

    // Inline for a UTF-8 name without a CR, as nearly every line of a year missed has.
    void append(const NameOnDay &hit)
    {
        if (m_encoding != TextEncoding::Utf8 || FindByte(hit.name.data(), hit.name.end(), '\r', m_textEnd) != hit.name.end())
            return appendConverted(hit);
        char *const pos = room(hit.name.size() + LongestBehindName);
        // An empty name may have no bytes to point at.
        appendBehindName(hit, hit.name.isEmpty() ? pos : std::copy_n(hit.name.data(), hit.name.size(), pos));
    }

private:
    static constexpr qsizetype TailCapacity = 32;
    static constexpr qsizetype LongestBehindName = 2 + qsizetype(sizeof(AgeText::digits)) + TailCapacity;

    // The name as the decoded name would be: in UTF-8, without CR characters.
    void appendConverted(const NameOnDay &hit);
    // The age, for a birthday with a year, and the tail behind the name that ends at `pos`.
    void appendBehindName(const NameOnDay &hit, char *pos)
    {
        // A birthday without a year has no age: its line is the name and the tail behind " Jahre".
        // The age's places and the tail are copied whole, a fixed size being quicker to copy:
        // what lies behind the line's end is overwritten by the next line or cut off.
        qsizetype tailFrom = AgeWord.size();
        if (hit.age) {
            const AgeText age = AgeTextOf(*hit.age);
            std::memcpy(pos, "  ", 2);
            std::memcpy(pos + 2, age.digits, sizeof age.digits);
            pos += 2 + age.size;
            tailFrom = 0;
        }
        std::memcpy(pos, m_tail.data() + tailFrom, TailCapacity - tailFrom);
        m_pos = pos + m_tailSize - tailFrom;
    }
    // Where `size` more bytes go.
    char *room(qsizetype size) { return m_end - m_pos < size ? grow(size) : m_pos; }
    char *grow(qsizetype size);

    QByteArray &m_out;
    const TextEncoding m_encoding;
    const char *const m_textEnd;
    std::array<char, TailCapacity> m_tail{};
    qsizetype m_tailSize;
    char *m_pos;
    char *m_end;
};

// The tail of a line of a day after today: " Jahre am dd.mm." and `end`. Begins with AgeWord.
QByteArray DayTail(QDate day, QByteArrayView end = {});

// One missed day's lines, each ended by a line break, built in `lines`, which may be a buffer of
// an earlier day: a buffer used again costs no fresh memory.
void BuildMissedDayLines(const BirthdayList &list, QDate day, LeapDayRule leapDays, QByteArray &lines);

} // namespace kerbelin
