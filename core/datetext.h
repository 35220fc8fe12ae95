// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

namespace kerbelin {

// A date as text in the normal form dd.mm.yyyy, at most 10 characters. Nothing checks that it
// names a real day: odd input gives odd forms such as "..1985" or "01.02.".
inline constexpr qsizetype DateTextCapacity = 10;

// The first `count` characters of a text: a character outside the BMP, two UTF-16 units, counts
// as one and is never split.
QStringView FirstCharacters(QStringView text, qsizetype count);

// Up to `count` characters from the character at `from` (counted from 0) on.
QStringView SlicedCharacters(QStringView text, qsizetype from, qsizetype count);

// Up to `Chars` characters of a part fed one UTF-16 unit at a time; further ones are only counted.
template <qsizetype Chars> class CharacterPart {
public:
    void add(char16_t unit)
    {
        const bool secondHalf = QChar::isLowSurrogate(unit) && m_afterFirstHalf;
        m_afterFirstHalf = QChar::isHighSurrogate(unit);
        if (!secondHalf)
            ++m_characters;
        if (m_characters <= Chars)
            m_units[m_unitCount++] = unit;
    }
    // Characters seen, not only those kept.
    qsizetype characters() const { return m_characters; }
    // True once `Chars` characters are kept whole.
    bool full() const { return m_characters > Chars || (m_characters == Chars && !m_afterFirstHalf); }
    QStringView text() const { return QStringView(m_units, m_unitCount); }
    void clear() { *this = CharacterPart(); }

private:
    char16_t m_units[2 * Chars] = {};
    qsizetype m_unitCount = 0;
    qsizetype m_characters = 0;
    bool m_afterFirstHalf = false;
};

// Builds a date text from UTF-16 units fed one at a time: day and month are cut to two
// characters and padded to two when they have one, the year is cut to four. A year of two
// digits becomes the latest year up to `referenceYear` that ends in them (LatestYearEndingIn);
// two other characters get "19" in front when they are below "00", "20" otherwise. Needs no
// memory of its own, so the list scan can feed it straight from the file's bytes.
class DateTextBuilder {
public:
    explicit DateTextBuilder(int referenceYear) : m_referenceYear(referenceYear) {}

    void feed(char16_t c);
    // True once the year has its four characters: what follows is ignored anyway.
    bool complete() const { return m_phase == Phase::Done; }
    // The date text; at most 10 characters.
    QStringView finish();

private:
    enum class Phase { Day, Month, Year, Done };

    // A year of two characters made four.
    QStringView widenedTwoCharacterYear(QStringView year);

    int m_referenceYear;
    Phase m_phase = Phase::Day;
    // Four characters are kept: without a further dot they become the year.
    CharacterPart<4> m_segment;
    CharacterPart<2> m_day;
    CharacterPart<2> m_month;
    CharacterPart<4> m_year;
    char16_t m_widenedYear[6] = {}; // a century and two characters
    char16_t m_result[2 * DateTextCapacity] = {};
};

// A day as a date text: the platform's rendering of it (dd.mm.yyyy), at most 10 characters. The
// one way the program writes today and the last call.
QString DateTextOf(QDate day);

// Turns the date of a list entry, day, month and year separated by dots, into the normal form;
// never fails. A two-digit year is the latest year up to `todayYear` that ends in those digits
// (in 2026: 1.2.50 is 1950, 1.2.24 is 2024).
QString NormalizeEntryDateText(QStringView text, int todayYear);

// Every comma turned into a dot; nothing else changes.
QString CommasToDots(QStringView text);

// Same length and the same character at every position: case-sensitive, no trimming.
bool TextsEqual(QStringView a, QStringView b);

// The first five characters, dd.mm, of a date text (the whole text when it is shorter).
QStringView DayKey(QStringView dateText);

// True for a normal date text of day and month alone, "dd.mm.": a birthday written without a year.
bool IsDateTextWithoutYear(QStringView dateText);

// The characters 7 to 10 of a date text: its year (fewer or none when the text is shorter).
QStringView YearText(QStringView dateText);

} // namespace kerbelin
