// SPDX-License-Identifier: GPL-3.0-or-later
#include "birthdaylist.h"

#include "conversions.h"
#include "core/index/dayindex.h"
#include "datetext.h"
#include "listtext.h"
#include "showntext.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>

namespace kerbelin {

namespace {
// Turns lines of a birthday list into parsed entries, looks up who has a birthday on a given day,
// and explains lines that can't be used. Lookups go through a Snapshot that owns the file's bytes
// and a day index viewing them; both the date asked for and a list's day keys become bucket
// numbers, and hits carry byte positions from which names and spoken keys are read later. The
// reports take another path: they parse each line afresh with ParseListLine and collect faults in
// SkippedLines, which FormatSkippedLines turns into text.
constexpr char16_t NoDatePart[] = u"00,00,0000";
} // namespace

// The switch compares the full 64-bit value, so 4294967297 reads as the default and is not cut
// down to 1 first.
LeapDayRule LeapDayRuleOf(qint64 value)
{
    switch (value) {
    case int(LeapDayRule::OnMar1): return LeapDayRule::OnMar1;
    case int(LeapDayRule::OnlyOnFeb29): return LeapDayRule::OnlyOnFeb29;
    default: return LeapDayRule::OnFeb28;
    }
}

// At most one of the two leap day branches can apply, so the two places in `days` suffice. 1 March
// 2023 under OnMar1 gives 29 February, then 1 March; in 2024 it gives 1 March alone.
BirthdayDays BirthdayDaysOn(QDate day, LeapDayRule rule)
{
    BirthdayDays found;
    const auto add = [&](QDate listDay) { found.days[found.count++] = listDay; };
    const QDate leapDay(2000, 2, 29); // its year does not matter: only day and month are looked up
    const bool commonYear = !QDate::isLeapYear(day.year());
    if (commonYear && rule == LeapDayRule::OnMar1 && day.month() == 3 && day.day() == 1)
        add(leapDay);
    add(day);
    if (commonYear && rule == LeapDayRule::OnFeb28 && day.month() == 2 && day.day() == 28)
        add(leapDay);
    return found;
}

// "Anna Maria Schmidt,01.02.1990" gives "Schmidt", and so does "Anna Schmidt,01.02.1990", where
// the second round finds no blank and drops nothing. In "Anna, 01.02.1990" the comma goes with the
// first drop, so the key is empty.
QString SpokenKeyOfLine(QStringView line)
{
    for (int drop = 0; drop < 2; ++drop) {
        const qsizetype blank = line.indexOf(u' ');
        if (blank >= 0)
            line = line.sliced(blank + 1);
    }
    const qsizetype comma = line.indexOf(u',');
    return comma < 0 ? QString() : line.first(comma).toString();
}

AgeText LongAgeTextOf(qint64 age)
{
    // A 64-bit number takes at most 20 characters with its sign, so the conversion can't run out
    // of room. The cut to four comes afterwards: 12345 becomes "1234", -12345 becomes "-123".
    char digits[24];
    const qsizetype size = std::to_chars(digits, digits + sizeof digits, age).ptr - digits;
    AgeText text{{}, std::min<qsizetype>(size, 4)};
    std::copy_n(digits, text.size, text.digits);
    return text;
}

ParsedLine ParseListLine(QStringView line, qint32 currentYear, int todayYear)
{
    ParsedLine result;
    BirthdayEntry &entry = result.entry;
    const qsizetype comma = line.indexOf(u',');
    // Only the first comma divides the line; later ones stay in the date part and become dots
    // below.
    QString datePart = comma < 0 ? QString::fromUtf16(NoDatePart) : line.sliced(comma + 1).toString();
    datePart.remove(u' ');
    entry.rawDateText = CommasToDots(datePart);
    entry.entryDateText = NormalizeEntryDateText(entry.rawDateText, todayYear);
    entry.dayKey = DayKey(entry.entryDateText).toString();
    entry.yearText = YearText(entry.entryDateText).toString();
    entry.displayName = (comma < 0 ? line : line.first(comma)).toString();
    entry.spokenKey = SpokenKeyOfLine(line);
    if (IsDateTextWithoutYear(entry.entryDateText)) {
        entry.hasYear = false;
    } else if (const auto year = ParseInteger(entry.yearText)) {
        entry.birthYear = *year;
        // Widened before subtracting, since a far negative year could overflow 32 bits.
        entry.ageText = AgeTextOf(qint64(currentYear) - *year).toString();
    } else {
        // The entry stays filled in beside the error, so callers can still judge its day and
        // month.
        result.error = InvalidIntegerMessage(entry.yearText);
    }
    return result;
}

std::optional<int> BirthdayList::bucketOf(QStringView dayKey)
{
    auto digit = [&](int i) { return dayKey[i].unicode() >= u'0' && dayKey[i].unicode() <= u'9'; };
    // The length is tested first, because the digit checks index up to 4. Only ASCII digits pass,
    // which the arithmetic below relies on: "29.02" becomes day 29, month 2, bucket 31 + 28 = 59.
    if (dayKey.size() != 5 || !digit(0) || !digit(1) || dayKey[2] != u'.' || !digit(3) || !digit(4))
        return std::nullopt;
    return bucketOf((dayKey[0].unicode() - u'0') * 10 + (dayKey[1].unicode() - u'0'),
                    (dayKey[3].unicode() - u'0') * 10 + (dayKey[4].unicode() - u'0'));
}

struct BirthdayList::Snapshot {
    // The index is built from the member `content`, not from the parameter, which has been moved
    // from by then.
    Snapshot(FileContent fileContent, int todayYear, Parallelism parallelism)
        : content(std::move(fileContent)), index(makeIndex(content, todayYear, parallelism))
    {
    }
    static DayIndex makeIndex(const FileContent &content, int todayYear, Parallelism parallelism)
    {
        const ListTextToCheck text = ListTextOf(content.bytes());
        return DayIndex(text.bytes, text.encoding, todayYear, parallelism);
    }

    QString lineAt(qsizetype lineStart) const;
    QByteArrayView nameAt(qsizetype lineStart, quint16 nameLength) const;

    // Must stay declared before `index`: members are built in this order and destroyed in reverse,
    // so the bytes exist for as long as the views into them.
    FileContent content;
    DayIndex index; // views into `content`
};

// The snapshot lives on the heap, so moving a BirthdayList hands over the pointer and leaves the
// index's views in place.
BirthdayList::BirthdayList(FileContent content, int todayYear, Parallelism parallelism)
    : m_snapshot(std::make_unique<const Snapshot>(std::move(content), todayYear, parallelism))
{
}

// Defaulted here, where Snapshot is complete, as unique_ptr needs that to delete it. A moved-from
// list holds no snapshot, and its lookups must not be called.
BirthdayList::BirthdayList(BirthdayList &&) noexcept = default;
BirthdayList::~BirthdayList() = default;

TextEncoding BirthdayList::encoding() const
{
    return m_snapshot->index.encoding();
}

const char *BirthdayList::textEnd() const
{
    return m_snapshot->index.text().end();
}

qsizetype BirthdayList::lineCount() const
{
    return m_snapshot->index.lineCount();
}

const SkippedLines &BirthdayList::errors() const
{
    return m_snapshot->index.errors();
}

void BirthdayList::forEachNameOnDay(QDate day, LeapDayRule leapDays, const std::function<void(const NameOnDay &)> &onHit) const
{
    // Ages count from the year asked about, not from the list day's, which is 2000 for an added 29
    // February. Someone born in 2000 is thus 23 on 28 February 2023.
    const qint64 year = day.year();
    const BirthdayDays listDays = BirthdayDaysOn(day, leapDays);
    for (int i = 0; i < listDays.count; ++i) {
        const auto bucket = bucketOf(listDays.days[i].day(), listDays.days[i].month());
        // An invalid QDate has day and month 0, so it gets no bucket and brings no hits.
        if (!bucket)
            continue;
        m_snapshot->index.forEachEntryOnDay(*bucket, [&](const ListPart &part, const IndexEntry &entry) {
            const qsizetype lineStart = part.lineStart(entry);
            const std::optional<qint64> age =
                entry.birthYear == IndexEntry::NoYear ? std::nullopt : std::optional<qint64>(year - entry.birthYear);
            // The name is a view into the snapshot's bytes; a caller that keeps it beyond the
            // list's life must copy it.
            onHit(NameOnDay{m_snapshot->nameAt(lineStart, entry.nameLength), age, lineStart});
        });
    }
}

QString BirthdayList::Snapshot::lineAt(qsizetype lineStart) const
{
    const QByteArrayView rest = index.text().sliced(lineStart);
    // The last line may lack a line end and then runs to the end of the text.
    const qsizetype end = rest.indexOf(LineEnd);
    return DecodeListBytes(end < 0 ? rest : rest.first(end), index.encoding());
}

QByteArrayView BirthdayList::Snapshot::nameAt(qsizetype lineStart, quint16 nameLength) const
{
    // LongName is a marker, not a length; for such an entry the name's end is found again by
    // searching for the comma.
    if (nameLength != IndexEntry::LongName)
        return index.text().sliced(lineStart, nameLength);
    const QByteArrayView rest = index.text().sliced(lineStart);
    return rest.first(rest.indexOf(',')); // a line that falls on a day has a comma
}

QString BirthdayList::spokenKeyAt(qsizetype lineStart) const
{
    return SpokenKeyOfLine(m_snapshot->lineAt(lineStart));
}

void SkippedLines::add(qsizetype lineNumber, QStringView text, QStringView yearText)
{
    // The year text is cut before it goes into the message, because addWithMessage shortens only
    // the line's text. Its other callers must likewise pass a message of bounded length.
    addWithMessage(lineNumber, text, InvalidIntegerMessage(CutForDisplay(yearText, ShownLineLength)));
}

void SkippedLines::addWithMessage(qsizetype lineNumber, QStringView text, const QString &message)
{
    ++count;
    if (shown.size() < ShownLines)
        shown.append({lineNumber, CutForDisplay(text, ShownLineLength), message});
}

std::optional<DayOfYear> CalendarDayOf(const BirthdayEntry &entry)
{
    const std::optional<int> bucket = BirthdayList::bucketOf(entry.dayKey);
    if (!bucket)
        return std::nullopt;
    // Undoes bucketOfDayInRange: 59 gives 59 % 31 + 1 = 29 and 59 / 31 + 1 = 2. Buckets allow 31
    // days in each month, so 31.02 gets this far and is turned away by the date check.
    const DayOfYear day{*bucket % 31 + 1, *bucket / 31 + 1};
    if (!QDate::isValid(2000, day.month, day.day)) // a leap year: 29 February is a day
        return std::nullopt;
    return day;
}

void ForEachParsedLine(QByteArrayView listContent, int todayYear, const std::function<void(const ListLine &)> &onLine)
{
    const ListText text = ClassifyListBytes(listContent);
    qsizetype number = 0;
    ForEachListLine(text.bytes, [&](QByteArrayView bytes) {
        // Empty lines count too, so the numbers match those an editor shows.
        ListLine line{++number, DecodeListBytes(bytes, text.encoding), {}};
        line.parsed = ParseListLine(line.text, todayYear, todayYear);
        onLine(line);
    });
}

namespace {
// A line without a comma whose text holds a day and month ("Tante Erna 23.05.1950", "Onkel
// Bernd;24.5.1955"): the date meant, where it starts, and the name before it.
struct DateWithoutComma {
    QString name; // trailing blanks and separators removed
    QString date;
    bool semicolon = false;
};

std::optional<DateWithoutComma> DateWithoutCommaIn(const QString &line)
{
    // The look-behind keeps a match from starting inside a longer number: "123.05." is not read as
    // 23.05. The dot after the month is required, the year is not.
    static const QRegularExpression date(QStringLiteral(R"((?<![\d.])(\d{1,2}) *\. *(\d{1,2}) *\.)"));
    const QRegularExpressionMatch match = date.match(line);
    if (!match.hasMatch() || !QDate::isValid(2000, match.captured(2).toInt(), match.captured(1).toInt()))
        return std::nullopt;
    DateWithoutComma found{line.first(match.capturedStart()).trimmed(), line.sliced(match.capturedStart()).trimmed(), false};
    // Repeats because separators and blanks may alternate: "Bernd ; -" loses the dash, then the
    // semicolon, which is remembered for the message.
    while (!found.name.isEmpty() && QStringView(u";:-").contains(found.name.back())) {
        found.semicolon = found.semicolon || found.name.back() == u';';
        found.name.chop(1);
        found.name = found.name.trimmed();
    }
    return found;
}

// The day key of a date of day and month that lacks only its final dot ("25.5").
std::optional<QString> DayKeyWithoutFinalDot(const QString &rawDate)
{
    if (rawDate.count(u'.') != 1 || rawDate.endsWith(u'.'))
        return std::nullopt;
    // Parsed as a line with an empty name and the dot added, so "25.5" is judged by the same rules
    // as a list line. The year 2000 has no effect, as results with a year are refused.
    const ParsedLine withDot = ParseListLine(QString(u',' + rawDate + u'.'), 2000, 2000);
    if (withDot.error || withDot.entry.hasYear || !CalendarDayOf(withDot.entry))
        return std::nullopt;
    return withDot.entry.dayKey;
}

// What is wrong with a line with a comma that no scan finds, in plain words and what to write
// instead; empty for a line a scan finds.
QString FaultOfLineWithComma(const ParsedLine &parsed)
{
    const BirthdayEntry &entry = parsed.entry;
    const QString date = CutForDisplay(entry.rawDateText, ShownLineLength);
    if (const std::optional<QString> dayKey = DayKeyWithoutFinalDot(entry.rawDateText))
        return QStringLiteral("das Jahr fehlt; für einen Geburtstag ohne Jahr „%1.“ schreiben").arg(*dayKey);
    // Tested before the year, so a line wrong in both, such as "31.13.abcd", is reported for its
    // day.
    if (!CalendarDayOf(entry))
        return QStringLiteral("„%1“ ist kein Tag des Kalenders; das Datum als Tag.Monat.Jahr schreiben, etwa „23.05.1950“")
            .arg(date);
    if (!parsed.error)
        return {};
    return QStringLiteral("das Jahr „%1“ ist keine Zahl").arg(CutForDisplay(entry.yearText, ShownLineLength));
}

QString FaultOfLineWithoutComma(const QString &line)
{
    const std::optional<DateWithoutComma> date = DateWithoutCommaIn(line);
    if (!date)
        return {};
    // The suggested line is put together from the parts: "Onkel Bernd;24.5.1955" becomes "Onkel
    // Bernd,24.5.1955".
    const QString meant = CutForDisplay(QString(date->name + u',' + date->date), ShownLineLength);
    return date->semicolon
        ? QStringLiteral("ein Semikolon steht, wo das Komma zwischen Name und Datum hingehört; „%1“ schreiben").arg(meant)
        : QStringLiteral("das Komma zwischen Name und Datum fehlt; „%1“ schreiben").arg(meant);
}
} // namespace

SkippedLines LinesNeverShown(QByteArrayView listContent, int todayYear)
{
    SkippedLines never;
    ForEachParsedLine(listContent, todayYear, [&](const ListLine &line) {
        const QString fault = line.text.contains(u',') ? FaultOfLineWithComma(line.parsed) : FaultOfLineWithoutComma(line.text);
        if (!fault.isEmpty())
            never.addWithMessage(line.number, line.text, fault);
    });
    return never;
}

QString FormatSkippedLines(const SkippedLines &skipped, const QString &lineForm)
{
    QStringList lines;
    for (const ListLineError &error : skipped.shown)
        lines << lineForm.arg(error.lineNumber).arg(error.text, error.message);
    // With 25 skipped lines, 20 are named and this line reports the other 5.
    if (skipped.count > skipped.shown.size())
        lines << QStringLiteral("... und %1 weitere Zeilen").arg(skipped.count - skipped.shown.size());
    return lines.join(u'\n');
}

} // namespace kerbelin
