#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace kerbelin {

// The day rendered as the German regional settings write it, dd.mm.yyyy, whatever the
// process locale is.
QString DateToStr(QDate day);

// Reads day, month and year separated by dots (5.3.2024, 05.03.24; a two-digit year is one of
// the 2000s) and checks that the day exists. Throws ConversionError
// "'%s' ist kein gültiges Datum" otherwise.
QDate StrToDate(QStringView text);

// Leading blanks, an optional sign, then decimal digits, or hexadecimal digits behind "$",
// "x", "X", "0x" or "0X"; the value must fit 32 bits. Nothing otherwise.
std::optional<qint32> ParseInteger(QStringView text);

// ParseInteger, throwing ConversionError "'%s' ist kein gültiger Integerwert" on failure.
qint32 StrToInt(QStringView text);

QString InvalidIntegerMessage(QStringView text);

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
