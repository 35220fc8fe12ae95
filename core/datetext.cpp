// SPDX-License-Identifier: GPL-3.0-or-later
#include "datetext.h"

#include "conversions.h"

#include <algorithm>

namespace kerbelin {

// Turns loosely written dates into the dd.mm.yyyy text form and cuts such texts by character.
// Units pass through feed() one by one: a segment collects them until a dot closes the day and
// then the month, and the rest goes to the year. finish() comes once, after the last unit, because
// it moves a leftover segment into the year; the view it returns points into the builder. DayKey,
// YearText and IsDateTextWithoutYear rely on the positions that the padding gives.
void DateTextBuilder::feed(char16_t c)
{
    switch (m_phase) {
    case Phase::Day:
    case Phase::Month:
        if (c == u'.') {
            CharacterPart<2> &part = m_phase == Phase::Day ? m_day : m_month;
            // The segment holds up to four characters in case it turns out to be the year; as day
            // or month only two count, so "123.4.2000" has the day 12.
            for (const QChar kept : FirstCharacters(m_segment.text(), 2))
                part.add(kept.unicode());
            // The month collects in the same segment and must start empty.
            m_segment.clear();
            m_phase = m_phase == Phase::Day ? Phase::Month : Phase::Year;
            return;
        }
        m_segment.add(c);
        return;
    case Phase::Year:
        m_year.add(c); // dots stay in the year: 1.2.3.4 has the year 3.4
        // full() waits for the second half of a surrogate pair, so the year never ends inside a
        // character.
        if (m_year.full())
            m_phase = Phase::Done;
        return;
    case Phase::Done: return;
    }
}

QStringView DateTextBuilder::widenedTwoCharacterYear(QStringView year)
{
    // finish() passes exactly two characters, that is two to four units, so the first unit exists.
    const char16_t first = year[0].unicode();
    const char16_t second = year.size() > 1 ? year[1].unicode() : u'\0';
    const bool digits = year.size() == 2 && first >= u'0' && first <= u'9' && second >= u'0' && second <= u'9';
    if (digits) {
        const QString text = QString::number(LatestYearEndingIn((first - u'0') * 10 + (second - u'0'), m_referenceYear));
        // Cut to four units to stay within the normal form and the buffer.
        const qsizetype size = std::min<qsizetype>(text.size(), 4);
        std::copy_n(text.utf16(), size, m_widenedYear);
        return QStringView(m_widenedYear, size);
    }
    // Unit-wise below "00": only a pair led by a character under "0", or "0" and such a one.
    const bool belowZeroZero = first < u'0' || (first == u'0' && second < u'0');
    // "-5" becomes "19-5" because '-' lies below '0'; "ab" becomes "20ab".
    m_widenedYear[0] = belowZeroZero ? u'1' : u'2';
    m_widenedYear[1] = belowZeroZero ? u'9' : u'0';
    // Two characters outside the BMP take four units, which with the century fill the six of the
    // buffer exactly.
    std::copy_n(year.utf16(), year.size(), m_widenedYear + 2);
    return QStringView(m_widenedYear, 2 + year.size());
}

QStringView DateTextBuilder::finish()
{
    // "5.2024" closes the day only, so "2024" is still in the segment and the result is
    // "05..2024".
    if (m_phase == Phase::Day || m_phase == Phase::Month) {
        // No further dot: what is left is the year, its four characters at most.
        for (const QChar kept : m_segment.text())
            m_year.add(kept.unicode());
    }
    qsizetype size = 0;
    auto append = [&](QStringView part) {
        std::copy_n(part.utf16(), part.size(), m_result + size);
        size += part.size();
    };
    // An empty part stays empty and is not filled to "00"; only a single character gets its zero.
    auto appendPadded = [&](const CharacterPart<2> &part) {
        if (part.characters() == 1)
            m_result[size++] = u'0';
        append(part.text());
    };
    appendPadded(m_day);
    m_result[size++] = u'.';
    appendPadded(m_month);
    m_result[size++] = u'.';
    const QStringView year = m_year.text();
    // Only two characters are widened; a year of one, three or four is taken as it stands.
    append(m_year.characters() == 2 ? widenedTwoCharacterYear(year) : year);
    return QStringView(m_result, size);
}

static QString buildDateText(QStringView text, DateTextBuilder builder)
{
    for (QChar c : text) {
        // Once the year is full, the rest of the text cannot change the result.
        if (builder.complete())
            break;
        builder.feed(c.unicode());
    }
    // Copies the text out, since the view would dangle once the builder, a by-value parameter, is
    // gone.
    return builder.finish().toString();
}

QString NormalizeEntryDateText(QStringView text, int todayYear)
{
    return buildDateText(text, DateTextBuilder(todayYear));
}

QString DateTextOf(QDate day)
{
    // The cut matters for years above 9999, whose fifth digit is dropped.
    return FirstCharacters(DateToStr(day), DateTextCapacity).toString();
}

QString CommasToDots(QStringView text)
{
    QString result = text.toString();
    result.replace(u',', u'.');
    return result;
}

bool TextsEqual(QStringView a, QStringView b)
{
    // The sizes are compared first because std::equal takes its length from `a` alone and would
    // read past a shorter `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

QStringView FirstCharacters(QStringView text, qsizetype count)
{
    return SlicedCharacters(text, 0, count);
}

QStringView SlicedCharacters(QStringView text, qsizetype from, qsizetype count)
{
    // Steps over whole surrogate pairs; a lone half counts as one character. It stops at the end
    // of the text, so both positions stay in range for sliced() and a start beyond the end gives
    // an empty view.
    auto unitAfterCharacters = [&](qsizetype start, qsizetype characters) {
        qsizetype at = start;
        for (; characters > 0 && at < text.size(); --characters)
            at += at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
        return at;
    };
    const qsizetype start = unitAfterCharacters(0, from);
    return text.sliced(start, unitAfterCharacters(start, count) - start);
}

QStringView DayKey(QStringView dateText)
{
    return FirstCharacters(dateText, 5);
}

bool IsDateTextWithoutYear(QStringView dateText)
{
    // The builder pads a day and a month of one character to two and leaves out neither dot,
    // so six units are day, dot, month and dot with nothing behind.
    return dateText.size() == 6 && dateText[2] == u'.' && dateText[5] == u'.';
}

QStringView YearText(QStringView dateText)
{
    // Day, month and their dots take six characters once padded: "05.03.1985" gives "1985".
    return SlicedCharacters(dateText, 6, 4);
}

} // namespace kerbelin
