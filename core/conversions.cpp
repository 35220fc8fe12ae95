// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversions.h"

#include "errors.h"

namespace kerbelin {

// Converts between text and dates or 32-bit integers, independently of the process locale. Date
// parsing reads straight through the text, notes what it found and judges the whole at the end,
// while integer parsing gives up at the first bad character. A failed date surfaces as
// ConversionError; for integers, ParseInteger returns an empty optional and StrToInt turns that
// into the exception.
QString DateToStr(QDate day)
{
    return QString::asprintf("%02d.%02d.%04d", day.day(), day.month(), day.year());
}

// Reads 1 to `maxDigits` decimal digits at `pos`; the count read goes to `count`.
static int readDigits(QStringView text, qsizetype &pos, int maxDigits, int &count)
{
    // Without a digit at `pos` the result is 0 and `count` is 0; callers need `count` to tell that
    // from a written 0.
    int value = 0;
    count = 0;
    // isDigit() also accepts digits of other scripts, for which subtracting '0' gives no digit
    // value; the bound of 128 keeps ASCII only.
    while (pos < text.size() && count < maxDigits && text[pos].isDigit() && text[pos].unicode() < 128) {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++count;
    }
    return value;
}

int LatestYearEndingIn(int lastTwoDigits, int referenceYear)
{
    // The reference year itself still counts: with 2026, 26 stays 2026, while 27 gives 2027, which
    // lies ahead and becomes 1927.
    const int year = referenceYear - referenceYear % 100 + lastTwoDigits;
    return year > referenceYear ? year - 100 : year;
}

QDate StrToDate(QStringView text, int referenceYear)
{
    qsizetype pos = 0;
    int dayDigits = 0, monthDigits = 0, yearDigits = 0;
    const int day = readDigits(text, pos, 2, dayDigits);
    // A missing dot is only noted and `pos` stays put; the check at the end rejects the text.
    const bool dayDot = pos < text.size() && text[pos] == u'.';
    pos += dayDot ? 1 : 0;
    const int month = readDigits(text, pos, 2, monthDigits);
    const bool monthDot = pos < text.size() && text[pos] == u'.';
    pos += monthDot ? 1 : 0;
    int year = readDigits(text, pos, 4, yearDigits);

    // `pos` must have reached the end, so "1.2.20245" fails on its unread 5, as does a trailing
    // blank.
    const bool wellFormed =
        dayDigits > 0 && dayDot && monthDigits > 0 && monthDot && (yearDigits == 2 || yearDigits == 4) && pos == text.size();
    // The count of digits decides, not the value: "0024" stays the year 24.
    if (yearDigits == 2)
        year = LatestYearEndingIn(year, referenceYear);
    // A day that does not exist, such as 31.2., gives an invalid QDate and no exception, so both
    // kinds of failure meet in one throw.
    const QDate date(year, month, day);
    if (!wellFormed || !date.isValid())
        throw ConversionError(InvalidDateMessage(text));
    return date;
}

QString InvalidDateMessage(QStringView text)
{
    return QStringLiteral("'%1' ist kein gültiges Datum").arg(text);
}

static int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::optional<qint32> ParseInteger(QStringView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }

    // The prefix is looked for behind the sign, so "-$10" is -16.
    QStringView digits = text.sliced(pos);
    int base = 10;
    if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.sliced(2);
    } else if (digits.startsWith(u'$') || digits.startsWith(u'x', Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.sliced(1);
    }
    // Catches an empty text, a lone sign and a prefix with nothing behind it.
    if (digits.isEmpty())
        return std::nullopt;

    // Hexadecimal runs up to 32 bits and wraps into the sign ($FFFFFFFF is -1); decimal must fit.
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    // 64 bits wide and checked against the limit after each digit, so the next multiplication
    // cannot overflow.
    qint64 value = 0;
    for (QChar c : digits) {
        const int digit = base == 16 ? hexDigitValue(c) : (c.unicode() >= u'0' && c.unicode() <= u'9' ? c.unicode() - u'0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    // The wrap comes before the sign is applied: "-$FFFFFFFF" becomes -1 and then 1.
    if (base == 16)
        value = static_cast<qint32>(static_cast<quint32>(value));
    return static_cast<qint32>(negative ? -value : value);
}

QString InvalidIntegerMessage(QStringView text)
{
    return QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text);
}

qint32 StrToInt(QStringView text)
{
    // Tests whether there is a value, not the value itself, so a parsed 0 is returned and does not
    // throw.
    if (const auto value = ParseInteger(text))
        return *value;
    throw ConversionError(InvalidIntegerMessage(text));
}

} // namespace kerbelin
