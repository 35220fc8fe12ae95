// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/index/filecontent.h"
#include "core/index/parallelism.h"
#include "listtext.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace kerbelin {

// Where a birthday on 29 February falls in a year without that day, as the settings choose; the
// numbers are the settings file's.
enum class LeapDayRule : int {
    OnFeb28 = 0, // where German law ends such a year of life, and most calendars show it
    OnMar1 = 1,
    OnlyOnFeb29 = 2, // shown in leap years only
};

// The rule a settings value names; any other value reads as the default.
LeapDayRule LeapDayRuleOf(qint64 value);

// The list's days whose birthdays fall on `day` under `rule`: its own, and 29 February on the
// day the rule gives it in a year without one (before 1 March's own, after 28 February's).
struct BirthdayDays {
    QDate days[2];
    int count = 0;
};
BirthdayDays BirthdayDaysOn(QDate day, LeapDayRule rule);

// The fields of one parsed list line ("Name,dd.mm.yyyy").
struct BirthdayEntry {
    QString displayName; // the text before the first comma; the whole line without one
    QString spokenKey; // the text behind the second blank up to the next comma
    QString rawDateText; // the text after the first comma, blanks removed, commas as dots
    QString entryDateText; // the normalised date text, at most 10 characters
    QString dayKey; // dd.mm
    QString yearText; // the characters 7 to 10 of the date text
    qint32 birthYear = 0;
    bool hasYear = true; // false for a birthday written without a year, "dd.mm."
    QString ageText; // the age reached in `currentYear`, at most 4 characters; empty without a year
};

struct ParsedLine {
    BirthdayEntry entry;
    std::optional<QString> error; // set when the year is not a number
};

// Parses one line (line end and CR characters already removed) for a day of `currentYear`.
// A line without a comma gets the date "00,00,0000", which matches no day. A two-digit year
// is the latest such year up to `todayYear`. A date of day and month alone ("21.12.") is a
// birthday without a year: no error, no age.
ParsedLine ParseListLine(QStringView line, qint32 currentYear, int todayYear);

// A day of the calendar as day and month, in any year (29 February included).
struct DayOfYear {
    int day;
    int month;
};

// The entry's day and month when they name a day of the calendar: the only entries a scan can
// ever find (a year is not needed, and not looked at).
std::optional<DayOfYear> CalendarDayOf(const BirthdayEntry &entry);

// One line of a list as every reader of the whole list sees it: counted from 1, decoded (CR
// characters dropped) and parsed for `todayYear`.
struct ListLine {
    qsizetype number;
    QString text;
    ParsedLine parsed;
};

// Calls `onLine` for every line of a list file's content, in the list's encoding, up to its
// end-of-file mark.
void ForEachParsedLine(QByteArrayView listContent, int todayYear, const std::function<void(const ListLine &)> &onLine);

// The spoken key of a whole line: drop up to the first blank twice, then keep what stands
// before the next comma (empty without one).
QString SpokenKeyOfLine(QStringView line);

// The age reached, as the result lines show it: the number's first four characters.
struct AgeText {
    char digits[4];
    qsizetype size;
    QByteArrayView bytes() const { return QByteArrayView(digits, size); }
    QString toString() const { return QString::fromLatin1(bytes()); }
};
AgeText LongAgeTextOf(qint64 age); // below 0 or from 1000 on
// A year missed brings hundreds of thousands of ages, nearly all of one to three digits: their
// digits are put together in a register, inline. Stored a byte at a time and read back whole,
// as a result in registers is, they stalled every line.
inline AgeText AgeTextOf(qint64 age)
{
    if (quint64(age) >= 1000)
        return LongAgeTextOf(age);
    const auto value = quint32(age);
    // The three places, the hundreds in the lowest byte, shifted down to the first that counts.
    const quint32 places = ('0' + value / 100) | ('0' + value / 10 % 10) << 8 | ('0' + value % 10) << 16;
    const qsizetype size = value < 10 ? 1 : value < 100 ? 2 : 3;
    const quint32 digits = places >> (8 * (3 - size));
    AgeText text;
    std::memcpy(text.digits, &digits, sizeof text.digits);
    text.size = size;
    return text;
}

// A skipped line is shown with at most this many characters.
inline constexpr qsizetype ShownLineLength = 200;

// A line that no scan can use, reported as data.
struct ListLineError {
    qsizetype lineNumber; // counted from 1
    QString text;
    QString message;
};

// A report names this many skipped lines and counts the rest: a garbage file must not produce a
// message box higher than the screen.
inline constexpr qsizetype ShownLines = 20;

// The lines no scan can use: the first ShownLines in full, in file order, the rest only counted,
// so that a list of nothing but bad lines takes no more memory than a good one.
struct SkippedLines {
    QList<ListLineError> shown;
    qsizetype count = 0;

    bool isEmpty() const { return count == 0; }
    bool full() const { return shown.size() == ShownLines; }
    // Counts a line whose year is no number, and keeps it while fewer than ShownLines are shown:
    // its text (line end and CR characters removed) and its year text, cut for the report.
    void add(qsizetype lineNumber, QStringView text, QStringView yearText);
    // The same for a line that fails for another reason, with its own message.
    void addWithMessage(qsizetype lineNumber, QStringView text, const QString &message);
};

// The lines that no scan will ever show though they were meant as birthdays, each with what is
// wrong in plain words as its message: a year missing or no number, a date that names no day of
// the calendar ("31.13.1990", a blank or tab inside the day), a day and month without the comma
// before them or with a semicolon in its place. Other lines without a comma (headings, empty
// lines) are never among them.
SkippedLines LinesNeverShown(QByteArrayView listContent, int todayYear);

// One birthday found on a day: its name as the list's bytes (in the list's encoding, CR
// characters included), the age reached that year (none for a birthday without a year), and
// where its line starts.
struct NameOnDay {
    QByteArrayView name;
    std::optional<qint64> age;
    qsizetype lineStart = 0; // for BirthdayList::spokenKeyAt
};

// One reading of the list file, parsed once and indexed by day: every scan of a start
// evaluates this snapshot, in file order, as if it had read the file anew.
class BirthdayList {
public:
    // Parses the file's content. `todayYear` resolves two-digit years.
    BirthdayList(FileContent content, int todayYear, Parallelism parallelism = Parallelism::BySize);
    BirthdayList(QByteArray content, int todayYear, Parallelism parallelism = Parallelism::BySize)
        : BirthdayList(FileContent(std::move(content)), todayYear, parallelism)
    {
    }
    BirthdayList(BirthdayList &&) noexcept;
    ~BirthdayList();

    // Calls `onHit(hit)` for every line whose birthday falls on `day` under `leapDays`, in file
    // order for each of BirthdayDaysOn's days, with the age reached in the year of `day`.
    void forEachNameOnDay(QDate day, LeapDayRule leapDays, const std::function<void(const NameOnDay &)> &onHit) const;

    TextEncoding encoding() const;
    // Where the list's text ends: a hit's name may be read on up to there, sixteen bytes at a time.
    const char *textEnd() const;

    // The spoken key of the line that starts at `lineStart`.
    QString spokenKeyAt(qsizetype lineStart) const;

    qsizetype lineCount() const;
    const SkippedLines &errors() const;

    // The bucket of a dd.mm key of a real calendar day; no other key can match a day.
    static std::optional<int> bucketOf(QStringView dayKey);
    static std::optional<int> bucketOf(int day, int month)
    {
        if (day < 1 || day > 31 || month < 1 || month > 12)
            return std::nullopt;
        return bucketOfDayInRange(day, month);
    }
    // The same for a day from 1 to 31 and a month from 1 to 12, not checked here.
    static constexpr int bucketOfDayInRange(int day, int month) { return (month - 1) * 31 + (day - 1); }

private:
    struct Snapshot; // the file's content and its day index
    std::unique_ptr<const Snapshot> m_snapshot;
};

// The form of a skipped line in a report: %1 its number, %2 its text, %3 what is wrong with it.
inline const QString SkippedLineInline = QStringLiteral("Zeile %1: '%2': %3");

// One message naming each skipped line by number and text, a line each in `lineForm`; long
// reports are cut short.
QString FormatSkippedLines(const SkippedLines &skipped, const QString &lineForm = SkippedLineInline);

} // namespace kerbelin
