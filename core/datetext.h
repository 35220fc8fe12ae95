#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

namespace kerbelin {

// A date as text in the normal form dd.mm.yyyy, at most 10 characters. Nothing checks that it
// names a real day: odd input gives odd forms such as "..1985" or "01.02.".
inline constexpr qsizetype DateTextCapacity = 10;

// Builds a date text from characters fed one at a time: day and month are cut to two
// characters and padded to two when they have one, the year is cut to four. Needs no memory of
// its own, so the list scan can feed it straight from the file's bytes.
class DateTextBuilder {
public:
    // How a year part of exactly two characters is widened.
    enum class TwoDigitYears {
        Table, // "19" in front of a part below "00", "20" otherwise: 85 gives 2085
        LatestUpTo, // two digits: the latest year up to the reference year that ends in them
    };

    explicit DateTextBuilder(TwoDigitYears rule = TwoDigitYears::Table, int referenceYear = 0)
        : m_rule(rule), m_referenceYear(referenceYear)
    {
    }

    void feed(char16_t c);
    // True once the year has its four characters: what follows is ignored anyway.
    bool complete() const { return m_phase == Phase::Done; }
    // The date text; at most 10 characters.
    QStringView finish();

private:
    enum class Phase { Day, Month, Year, Done };

    void closeSegment(char16_t *part, qsizetype &partSize);
    void widenTwoDigitYear();

    TwoDigitYears m_rule;
    int m_referenceYear;
    Phase m_phase = Phase::Day;
    char16_t m_segment[4] = {};
    qsizetype m_segmentSize = 0; // characters seen in the current segment, not only those kept
    char16_t m_day[2] = {};
    qsizetype m_daySize = 0;
    char16_t m_month[2] = {};
    qsizetype m_monthSize = 0;
    char16_t m_year[4] = {};
    qsizetype m_yearSize = 0;
    char16_t m_result[DateTextCapacity] = {};
};

// Turns a date written as day, month and year separated by dots into the normal form; never
// fails. A two-digit year becomes a year of the 2000s (1.2.85 gives 01.02.2085).
QString NormalizeDateText(QStringView text);

// A day as a date text: the platform's rendering of it, in the normal form. The one way the
// program writes today, the days it searches and the last call.
QString DateTextOf(QDate day);

// The same for a date of a list entry, where a two-digit year means the latest year up to
// `todayYear` that ends in those digits (in 2026: 1.2.50 is 1950, 1.2.24 is 2024).
QString NormalizeEntryDateText(QStringView text, int todayYear);

// Every comma turned into a dot; nothing else changes.
QString CommasToDots(QStringView text);

// Same length and the same character at every position: case-sensitive, no trimming.
bool TextsEqual(QStringView a, QStringView b);

// The first five characters, dd.mm, of a date text (the whole text when it is shorter).
QStringView DayKey(QStringView dateText);

// The characters 7 to 10 of a date text: its year (fewer or none when the text is shorter).
QStringView YearText(QStringView dateText);

} // namespace kerbelin
