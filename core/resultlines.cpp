#include "resultlines.h"

#include "bytesearch.h"
#include "listtext.h"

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

void ResultLineWriter::append(const NameOnDay &hit)
{
    // The name as the decoded name would be: in UTF-8, without CR characters.
    QByteArrayView name = hit.name;
    QByteArray converted;
    const bool windows1252 = m_list.encoding() == TextEncoding::Windows1252;
    if (!windows1252 && FindByte(name.data(), name.end(), '\r') != name.end()) {
        converted = DecodeListBytes(name, m_list.encoding()).toUtf8();
        name = converted;
    }
    // A birthday without a year has no age: its line is the name and the tail behind " Jahre".
    const AgeText age = hit.age ? AgeTextOf(*hit.age) : AgeText{{}, 0};
    const qsizetype tailFrom = hit.age ? 0 : AgeWord.size();
    // The age's places and the tail are copied whole, a fixed size being quicker to copy:
    // what lies behind the line's end is overwritten by the next line or cut off.
    const qsizetype mostNameBytes = windows1252 ? 3 * name.size() : name.size();
    char *pos = room(mostNameBytes + 2 + qsizetype(sizeof age.digits) + TailCapacity);
    if (windows1252)
        pos = writeWindows1252AsUtf8(name, pos);
    else if (!name.isEmpty()) // an empty name may have no bytes to point at
        pos = std::copy_n(name.data(), name.size(), pos);
    if (hit.age) {
        memcpy(pos, "  ", 2);
        memcpy(pos + 2, age.digits, sizeof age.digits);
        pos += 2 + age.size;
    }
    memcpy(pos, m_tail.data() + tailFrom, TailCapacity - tailFrom);
    m_pos = pos + m_tailSize - tailFrom;
}

// Where `size` more bytes go.
char *ResultLineWriter::room(qsizetype size)
{
    if (m_end - m_pos < size) {
        const qsizetype used = m_pos - m_out.constData();
        m_out.resize(std::max(2 * m_out.size(), used + size));
        m_out.resize(m_out.capacity());
        m_pos = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }
    return m_pos;
}

QByteArray DayTail(QDate day, QByteArrayView end)
{
    char tail[24];
    const int size = std::snprintf(tail, sizeof tail, "%s am %02d.%02d.", AgeWord.data(), day.day(), day.month());
    return QByteArray(tail, size) + end;
}

QString ResultLine(const BirthdayList &list, const NameOnDay &hit, QByteArrayView tail)
{
    QByteArray line;
    ResultLineWriter(line, list, tail).append(hit);
    return DecodeUtf8(line);
}

void BuildMissedDayLines(const BirthdayList &list, QDate day, LeapDayRule leapDays, QByteArray &lines)
{
    const QByteArray tail = DayTail(day, "\n");
    lines.resize(0);
    ResultLineWriter writer(lines, list, tail);
    list.forEachNameOnDay(day, leapDays, [&](const NameOnDay &hit) { writer.append(hit); });
}

} // namespace kerbelin
