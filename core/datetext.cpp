#include "datetext.h"

#include "conversions.h"

#include <algorithm>

namespace kerbelin {

void DateTextBuilder::feed(char16_t c)
{
    switch (m_phase) {
    case Phase::Day:
    case Phase::Month:
        if (c == u'.') {
            if (m_phase == Phase::Day) {
                closeSegment(m_day, m_daySize);
                m_phase = Phase::Month;
            } else {
                closeSegment(m_month, m_monthSize);
                m_phase = Phase::Year;
            }
            return;
        }
        // Four characters are kept: without a further dot they become the year.
        if (m_segmentSize < 4)
            m_segment[m_segmentSize] = c;
        ++m_segmentSize;
        return;
    case Phase::Year:
        m_year[m_yearSize++] = c; // dots stay in the year: 1.2.3.4 has the year 3.4
        if (m_yearSize == 4)
            m_phase = Phase::Done;
        return;
    case Phase::Done: return;
    }
}

void DateTextBuilder::closeSegment(char16_t *part, qsizetype &partSize)
{
    partSize = std::min<qsizetype>(m_segmentSize, 2);
    std::copy_n(m_segment, partSize, part);
    m_segmentSize = 0;
}

void DateTextBuilder::widenTwoDigitYear()
{
    const char16_t first = m_year[0];
    const char16_t second = m_year[1];
    const bool digits = first >= u'0' && first <= u'9' && second >= u'0' && second <= u'9';
    if (m_rule == TwoDigitYears::LatestUpTo && digits) {
        const int lastTwo = (first - u'0') * 10 + (second - u'0');
        int year = m_referenceYear - m_referenceYear % 100 + lastTwo;
        if (year > m_referenceYear)
            year -= 100;
        const QString text = QString::number(year);
        m_yearSize = std::min<qsizetype>(text.size(), 4);
        std::copy_n(text.utf16(), m_yearSize, m_year);
        return;
    }
    // Byte-wise below "00": only a pair led by a character under "0", or "0" and such a one.
    const bool belowZeroZero = first < u'0' || (first == u'0' && second < u'0');
    m_year[2] = first;
    m_year[3] = second;
    m_year[0] = belowZeroZero ? u'1' : u'2';
    m_year[1] = belowZeroZero ? u'9' : u'0';
    m_yearSize = 4;
}

QStringView DateTextBuilder::finish()
{
    if (m_phase == Phase::Day || m_phase == Phase::Month) {
        // No further dot: what is left is the year, cut to four characters.
        m_yearSize = std::min<qsizetype>(m_segmentSize, 4);
        std::copy_n(m_segment, m_yearSize, m_year);
    }
    if (m_yearSize == 2)
        widenTwoDigitYear();

    qsizetype size = 0;
    auto appendPart = [&](const char16_t *part, qsizetype partSize) {
        if (partSize == 1)
            m_result[size++] = u'0';
        std::copy_n(part, partSize, m_result + size);
        size += partSize;
    };
    appendPart(m_day, m_daySize);
    m_result[size++] = u'.';
    appendPart(m_month, m_monthSize);
    m_result[size++] = u'.';
    std::copy_n(m_year, m_yearSize, m_result + size);
    size += m_yearSize;
    return QStringView(m_result, size);
}

static QString buildDateText(QStringView text, DateTextBuilder builder)
{
    for (QChar c : text) {
        if (builder.complete())
            break;
        builder.feed(c.unicode());
    }
    return builder.finish().toString();
}

QString NormalizeDateText(QStringView text)
{
    return buildDateText(text, DateTextBuilder());
}

QString NormalizeEntryDateText(QStringView text, int todayYear)
{
    return buildDateText(text, DateTextBuilder(DateTextBuilder::TwoDigitYears::LatestUpTo, todayYear));
}

QString DateTextOf(QDate day)
{
    return NormalizeDateText(DateToStr(day)).left(DateTextCapacity);
}

QString CommasToDots(QStringView text)
{
    QString result = text.toString();
    result.replace(u',', u'.');
    return result;
}

bool TextsEqual(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

QStringView DayKey(QStringView dateText)
{
    return dateText.first(std::min<qsizetype>(dateText.size(), 5));
}

QStringView YearText(QStringView dateText)
{
    if (dateText.size() <= 6)
        return {};
    return dateText.sliced(6, std::min<qsizetype>(dateText.size() - 6, 4));
}

} // namespace kerbelin
