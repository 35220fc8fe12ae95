#pragma once

#include "filecontent.h"
#include "listtext.h"
#include "parallelism.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

namespace kerbelin {

// The fields of one parsed list line ("Name,dd.mm.yyyy").
struct BirthdayEntry {
    QString displayName; // the text before the first comma; the whole line without one
    QString spokenKey; // the text behind the second blank up to the next comma
    QString rawDateText; // the text after the first comma, blanks removed, commas as dots
    QString entryDateText; // the normalised date text, at most 10 characters
    QString dayKey; // dd.mm
    QString yearText; // the characters 7 to 10 of the date text
    qint32 birthYear = 0;
    QString ageText; // the age reached in `currentYear`, at most 4 characters
};

struct ParsedLine {
    BirthdayEntry entry;
    std::optional<QString> error; // set when the year is not a number
};

// Parses one line (line end and CR characters already removed) for a day of `currentYear`.
// A line without a comma gets the date "00,00,0000", which matches no day. A two-digit year
// is the latest such year up to `todayYear`.
ParsedLine ParseListLine(QStringView line, qint32 currentYear, int todayYear);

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
AgeText AgeTextOf(qint64 age);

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
};

// One birthday found on a day: its name as the list's bytes (in the list's encoding, CR
// characters included), the age reached that year, and where its line starts.
struct NameOnDay {
    QByteArrayView name;
    qint64 age = 0;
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

    // Calls `onHit(hit)` for every line whose day key is the day and month of `day`, in file
    // order, with the age reached in the year of `day`.
    void forEachNameOnDay(QDate day, const std::function<void(const NameOnDay &)> &onHit) const;

    TextEncoding encoding() const;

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
        return (month - 1) * 31 + (day - 1);
    }

private:
    struct Snapshot; // the file's content and its day index
    std::unique_ptr<const Snapshot> m_snapshot;
};

// One message naming each skipped line by number and text; long reports are cut short.
QString FormatSkippedLines(const SkippedLines &skipped);

} // namespace kerbelin
