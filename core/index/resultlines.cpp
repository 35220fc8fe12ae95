// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultlines.h"

#include "bytesearch.h"
#include "core/listtext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kerbelin {

namespace {
// The UTF-8 of each Windows-1252 byte as the list's decoder gives it (none for a CR, which a
// result drops): a name is converted byte by byte, without a decoder and a string for each.
struct Utf8OfByte {
    char bytes[3];
    quint8 size;
};
const std::array<Utf8OfByte, 256> &windows1252Table()
{
    static const std::array<Utf8OfByte, 256> table = [] {
        std::array<Utf8OfByte, 256> utf8Of{};
        for (int value = 0; value < 256; ++value) {
            const char byte = char(value);
            const QByteArray utf8 = DecodeListBytes(QByteArrayView(&byte, 1), TextEncoding::Windows1252).toUtf8();
            utf8Of[value].size = quint8(std::min<qsizetype>(utf8.size(), 3)); // no Windows-1252 character takes more
            std::copy_n(utf8.constData(), utf8Of[value].size, utf8Of[value].bytes);
        }
        return utf8Of;
    }();
    return table;
}

// Writes the UTF-8 of a Windows-1252 name at `pos`, where there is room for three bytes for each
// of its bytes; returns where it ends.
char *writeWindows1252AsUtf8(QByteArrayView name, char *pos)
{
    const std::array<Utf8OfByte, 256> &table = windows1252Table();
    for (const char byte : name) {
        // Three bytes copied whatever the size, a fixed size being quicker to copy: the room
        // holds three for each byte, and what lies behind is overwritten.
        const Utf8OfByte &character = table[static_cast<unsigned char>(byte)];
        memcpy(pos, character.bytes, sizeof character.bytes);
        pos += character.size;
    }
    return pos;
}

} // namespace

void ResultLineWriter::appendConverted(const NameOnDay &hit)
{
    if (m_encoding == TextEncoding::Windows1252) {
        char *const pos = room(3 * hit.name.size() + LongestBehindName);
        return appendBehindName(hit, writeWindows1252AsUtf8(hit.name, pos));
    }
    const QByteArray name = DecodeListBytes(hit.name, m_encoding).toUtf8();
    char *const pos = room(name.size() + LongestBehindName);
    appendBehindName(hit, std::copy_n(name.constData(), name.size(), pos));
}

char *ResultLineWriter::grow(qsizetype size)
{
    const qsizetype used = m_pos - m_out.constData();
    m_out.resize(std::max(2 * m_out.size(), used + size));
    m_out.resize(m_out.capacity());
    m_pos = m_out.data() + used;
    m_end = m_out.data() + m_out.size();
    return m_pos;
}

QByteArray DayTail(QDate day, QByteArrayView end)
{
    char tail[24];
    const int size = std::snprintf(tail, sizeof tail, "%s am %02d.%02d.", AgeWord.data(), day.day(), day.month());
    return QByteArray(tail, size) + end;
}

void BuildMissedDayLines(const BirthdayList &list, QDate day, LeapDayRule leapDays, QByteArray &lines)
{
    const QByteArray tail = DayTail(day, "\n");
    lines.resize(0);
    ResultLineWriter writer(lines, list, tail);
    list.forEachNameOnDay(day, leapDays, [&](const NameOnDay &hit) { writer.append(hit); });
}

} // namespace kerbelin
