// SPDX-License-Identifier: GPL-3.0-or-later
// One list line with its date texts: never a crash, the date text keeps its shape, and only a
// year that is no number (none at all for a date of day and month alone) fails the line.
#include "core/birthdaylist.h"
#include "core/conversions.h"
#include "core/datetext.h"
#include "core/errors.h"

#include <cstdint>

using namespace kerbelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ParsedLine parsed = ParseListLine(line, 2024, 2026);
    const BirthdayEntry &entry = parsed.entry;
    auto characters = [](const QString &text) { return text.toUcs4().size(); };
    if (characters(entry.entryDateText) > DateTextCapacity || entry.dayKey != FirstCharacters(entry.entryDateText, 5)
        || entry.yearText != YearText(entry.entryDateText) || entry.ageText.size() > 4
        || parsed.error.has_value() != (entry.hasYear && !ParseInteger(entry.yearText)))
        __builtin_trap();
    // A birthday without a year: its date text is day and month alone, and it has no age.
    if (!entry.hasYear && (!IsDateTextWithoutYear(entry.entryDateText) || !entry.ageText.isEmpty()))
        __builtin_trap();
    if (characters(NormalizeEntryDateText(line, 2026)) > DateTextCapacity)
        __builtin_trap();
    try {
        const QDate date = StrToDate(line, 2026);
        if (!date.isValid() || NormalizeEntryDateText(DateToStr(date), 2026) != DateToStr(date))
            __builtin_trap();
    } catch (const ConversionError &) {
    }
    return 0;
}
