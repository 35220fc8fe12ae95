#pragma once

#include "birthdaylist.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <algorithm>
#include <array>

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
        : m_out(out), m_list(list), m_tailSize(tail.size())
    {
        Q_ASSERT(tail.size() <= TailCapacity && tail.startsWith(AgeWord));
        std::copy_n(tail.data(), tail.size(), m_tail.data());
        const qsizetype used = out.size();
        m_out.resize(m_out.capacity());
        m_pos = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }
    ~ResultLineWriter() { m_out.resize(m_pos - m_out.constData()); }

    void append(const NameOnDay &hit);

private:
    static constexpr qsizetype TailCapacity = 32;

    char *room(qsizetype size);

    QByteArray &m_out;
    const BirthdayList &m_list;
    std::array<char, TailCapacity> m_tail{};
    qsizetype m_tailSize;
    char *m_pos;
    char *m_end;
};

// The tail of a line of a day after today: " Jahre am dd.mm." and `end`. Begins with AgeWord.
QByteArray DayTail(QDate day, QByteArrayView end = {});

// One result line as text, with `tail` behind the age.
QString ResultLine(const BirthdayList &list, const NameOnDay &hit, QByteArrayView tail);

// One missed day's lines, each ended by a line break, built in `lines`, which may be a buffer of
// an earlier day: a buffer used again costs no fresh memory.
void BuildMissedDayLines(const BirthdayList &list, QDate day, LeapDayRule leapDays, QByteArray &lines);

} // namespace kerbelin
