// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace kerbelin {

// The day rendered as the German regional settings write it, dd.mm.yyyy, whatever the
// process locale is.
QString DateToStr(QDate day);

// The one rule for a year written with two digits: the latest year up to `referenceYear` (today's)
// that ends in them. In 2026, 50 is 1950 and 24 is 2024.
int LatestYearEndingIn(int lastTwoDigits, int referenceYear);

// Reads day, month and year separated by dots (5.3.2024, 05.03.24; a two-digit year as
// LatestYearEndingIn reads it) and checks that the day exists. Throws ConversionError
// "'%s' ist kein gültiges Datum" otherwise.
QDate StrToDate(QStringView text, int referenceYear);

// Leading blanks, an optional sign, then decimal digits, or hexadecimal digits behind "$",
// "x", "X", "0x" or "0X"; the value must fit 32 bits. Nothing otherwise.
std::optional<qint32> ParseInteger(QStringView text);

// ParseInteger, throwing ConversionError "'%s' ist kein gültiger Integerwert" on failure.
qint32 StrToInt(QStringView text);

QString InvalidIntegerMessage(QStringView text);
QString InvalidDateMessage(QStringView text);

// Where the program learns today's date; tests pass a fixed day.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

// The system clock (a process run under libfaketime sees the faked day).
class SystemClock final : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDate day) : m_day(day) {}
    QDate today() const override { return m_day; }

private:
    QDate m_day;
};

} // namespace kerbelin
