// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/birthdaylist.h"

#include "support/test_support.h"

#include <QDate>

#include <iterator>
#include <map>

using namespace kerbelin;

namespace {

struct ParseCase : kerbelin::test::NamedCase {
    QString line;
    QString rawDateText;
    QString entryDateText;
    QString yearText;
    QString error; // empty when the line parses
};

class ParseListLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseListLineTest, ReadsNameAndDate)
{
    const ParseCase &c = GetParam();
    // The first year is the one the age is reckoned for: 2024 - 1950 = 74.
    const ParsedLine parsed = ParseListLine(c.line, 2024, 2026);
    EXPECT_EQ(parsed.entry.rawDateText, c.rawDateText);
    EXPECT_EQ(parsed.entry.entryDateText, c.entryDateText);
    // The key is the first five characters of the normalized date, "12.03" for "12.03.1950",
    // whether or not they form a real day.
    EXPECT_EQ(parsed.entry.dayKey, c.entryDateText.left(5));
    EXPECT_EQ(parsed.entry.yearText, c.yearText);
    EXPECT_EQ(parsed.error.value_or(QString()), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseListLineTest,
    testing::Values(ParseCase{"Dots", "Hans,12.3.1950", "12.3.1950", "12.03.1950", "1950", ""},
                    ParseCase{"Commas", "Hans,12,3,1950", "12.3.1950", "12.03.1950", "1950", ""},
                    ParseCase{"Blanks", "Hans,12. 03. 1950", "12.03.1950", "12.03.1950", "1950", ""},
                    ParseCase{"Remark", "Hans,1.2.1950 (Hochzeit)", "1.2.1950(Hochzeit)", "01.02.1950", "1950", ""},
                    ParseCase{"TwoDigitYear", "Hans,1.2.50", "1.2.50", "01.02.1950", "1950", ""},
                    ParseCase{"NoComma", "Hans Meier", "00.00.0000", "00.00.0000", "0000", ""},
                    ParseCase{"EmptyLine", "", "00.00.0000", "00.00.0000", "0000", ""},
                    ParseCase{"CommaOnly", "Hans Meier,", "", "..", "", "'' ist kein gültiger Integerwert"},
                    // Day and month alone: a birthday without a year, which has no age.
                    ParseCase{"NoYear", "Hans,1.2.", "1.2.", "01.02.", "", ""},
                    ParseCase{"NoYearWithBlanks", "Hans, 21 . 12 .", "21.12.", "21.12.", "", ""},
                    ParseCase{"NoYearNorSecondDot", "Hans,1.2", "1.2", "01..2", "", "'' ist kein gültiger Integerwert"},
                    ParseCase{"NoYearButAThirdDot", "Hans,1.2..", "1.2..", "01.02..", ".", "'.' ist kein gültiger Integerwert"},
                    ParseCase{"CommaInName", "Meier, Hans, 1.2.1950", "Hans.1.2.1950", "Ha.01.2.19", "2.19",
                              "'2.19' ist kein gültiger Integerwert"},
                    ParseCase{"Tab", "Hans,\t1.2.1950", "\t1.2.1950", "\t1.02.1950", "1950", ""},
                    ParseCase{"DayWithLeadingZeroTooMany", "Hans,001.02.1950", "001.02.1950", "00.02.1950", "1950", ""},
                    ParseCase{"MinusYear", "Hans,1.2.-5", "1.2.-5", "01.02.19-5", "19-5",
                              "'19-5' ist kein gültiger Integerwert"}),
    kerbelin::test::RowName());

TEST(ParseListLineTest, DisplayNameAndAge)
{
    const BirthdayEntry entry = ParseListLine(u"Hans Otto Meier,12.3.1950", 2024, 2026).entry;
    EXPECT_EQ(entry.displayName, "Hans Otto Meier");
    EXPECT_EQ(entry.birthYear, 1950);
    EXPECT_EQ(entry.ageText, "74");
    EXPECT_EQ(ParseListLine(u" Hans ,1.2.1950", 2024, 2026).entry.displayName, " Hans ");
    EXPECT_EQ(ParseListLine(u"Hans,1.2.2050", 2024, 2026).entry.ageText, "-26");
    EXPECT_EQ(ParseListLine(u"Hans,1.2.50", 2024, 2026).entry.ageText, "74");
    EXPECT_EQ(ParseListLine(u"Hans,1.2.9999", 2024, 2026).entry.ageText, "-797");
    const BirthdayEntry noYear = ParseListLine(u"Klaus Müller Bäckerei,21.12.", 2024, 2026).entry;
    EXPECT_FALSE(noYear.hasYear);
    EXPECT_EQ(noYear.ageText, "");
    EXPECT_EQ(noYear.displayName, "Klaus Müller Bäckerei");
    EXPECT_TRUE(ParseListLine(u"Hans,1.2.1950", 2024, 2026).entry.hasYear);
}

TEST(AgeTextTest, TheNumbersFirstFourCharacters)
{
    // The sign uses up one of the four places: 12345 gives "1234", but -1234 gives "-123".
    const std::pair<qint64, const char *> cases[] = {{0, "0"},     {7, "7"},       {10, "10"},     {99, "99"},
                                                     {100, "100"}, {999, "999"},   {1000, "1000"}, {12345, "1234"},
                                                     {-5, "-5"},   {-797, "-797"}, {-1234, "-123"}};
    for (const auto &[age, text] : cases)
        EXPECT_EQ(AgeTextOf(age).toString(), QLatin1String(text)) << age;
}

struct SpokenKeyCase : kerbelin::test::NamedCase {
    QString line;
    QString key;
};

class SpokenKeyTest : public testing::TestWithParam<SpokenKeyCase> {};

// With fewer than two blanks the key is what follows the last one, or the whole name if there is
// none. Blanks behind the comma count as well: in "Hans, 1.2.1950" the only blank lies past the
// name, so the key is empty.
TEST_P(SpokenKeyTest, IsTheTextBehindTheSecondBlank)
{
    EXPECT_EQ(ParseListLine(GetParam().line, 2024, 2026).entry.spokenKey, GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Table, SpokenKeyTest,
                         testing::Values(SpokenKeyCase{"OneWord", "Hans,1.2.1950", "Hans"},
                                         SpokenKeyCase{"TwoWords", "Hans Meier,1.2.1950", "Meier"},
                                         SpokenKeyCase{"ThreeWords", "Hans Otto Meier,12.3.1950", "Meier"},
                                         SpokenKeyCase{"FourWords", "Dr. Hans Otto Meier,1.2.1950", "Otto Meier"},
                                         SpokenKeyCase{"BlankAfterComma", "Hans, 1.2.1950", ""},
                                         SpokenKeyCase{"RemarkAfterDate", "Hans,1.2.1950 (Hochzeit)", ""},
                                         SpokenKeyCase{"Umlauts", "Jürgen Käthe Müller,1.2.1950", "Müller"}),
                         kerbelin::test::RowName());

// Lines meant to trip the fast reading of the snapshot: it must list exactly the lines whose
// parsed day key equals the day's, with the same results.
const char TrickyList[] = "Hans,1.2.1950\n"
                          "Grete, 1 . 2 . 1950\r\n"
                          "Otto,1,2,1950\n"
                          "Anna,01.02.1950 (Hochzeit)\n"
                          "Tab,\t1.2.1950\n"
                          "Zero,001.02.1950\n"
                          "Leap,29.2.1960\n"
                          "Ümlaut,29.02.1964\n"
                          "Twodigit,1.2.50\n"
                          "Future,1.1.27\n"
                          "Odd,1.2.1.2\n"
                          "Wide,１.2.1950\n"
                          "Dots,1..2.1950\n"
                          "Cr,1.\r2.1950\n"
                          "Hex,1.2.$7AF\n"
                          "Neg,1.2.-1\n"
                          "Ohne,1.2.\n"
                          "Weit ohne,1 , 2 ,\n"
                          "Breit ohne,１.2.\n"
                          "Ümlaut ohne,29.2.\n"
                          "NoComma\n"
                          "\n"
                          "Last,31.12.1999";

// Every date of the plain form's lengths (8 to 10 bytes): days and months of one digit and of
// two, with a leading zero as well, in range and out, and the lowest and the highest year.
// Nearly every line is read this way, straight from its bytes.
QString EveryPlainDateLayout()
{
    QString list;
    int number = 0;
    for (const char *day : {"0", "1", "9", "00", "01", "10", "29", "31", "32", "99"}) {
        for (const char *month : {"0", "1", "9", "00", "01", "10", "12", "13", "99"}) {
            for (const char *year : {"0000", "1990", "9999"})
                list += u'P' + QString::number(number++) + u',' + QLatin1StringView(day) + u'.' + QLatin1StringView(month) + u'.'
                    + QLatin1StringView(year) + u'\n';
        }
    }
    return list;
}

// The hits of every line parsed on its own in `year`, by day key.
std::map<QString, std::vector<QString>> bruteForceHits(const QString &content, qint32 year)
{
    std::map<QString, std::vector<QString>> hits;
    for (QString line : content.split(u'\n')) {
        line.remove(u'\r');
        const ParsedLine parsed = ParseListLine(line, year, 2026);
        if (!parsed.error)
            hits[parsed.entry.dayKey].push_back(parsed.entry.displayName + u'|' + parsed.entry.ageText + u'|'
                                                + parsed.entry.spokenKey);
    }
    return hits;
}

TEST(BirthdayListTest, SnapshotListsWhatParsingEveryLineWouldList)
{
    for (const QString &text : {QString::fromUtf8(TrickyList), EveryPlainDateLayout()}) {
        const std::map<QString, std::vector<QString>> expected = bruteForceHits(text, 2024);
        for (const QByteArray &content : {text.toUtf8(), text.toLatin1()}) {
            for (const Parallelism parallelism : {Parallelism::OneThread, Parallelism::TwoThreads}) {
                const BirthdayList list(content, 2026, parallelism);
                for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
                    const QString key = day.toString(u"dd.MM");
                    std::vector<QString> hits;
                    test::forEachHit(list, day, [&](const test::Hit &hit) {
                        hits.push_back(hit.displayName + u'|' + hit.ageText + u'|' + list.spokenKeyAt(hit.lineStart));
                    });
                    const auto found = expected.find(key);
                    ASSERT_EQ(hits, found == expected.end() ? std::vector<QString>() : found->second)
                        << key.toStdString() << " in " << text.first(20).toStdString();
                }
            }
        }
    }
    std::vector<QString> firstOfFebruary;
    test::forEachHit(BirthdayList(QString::fromUtf8(TrickyList).toUtf8(), 2026), QDate(2024, 2, 1),
                     [&](const test::Hit &hit) { firstOfFebruary.push_back(hit.displayName); });
    EXPECT_EQ(firstOfFebruary,
              (std::vector<QString>{"Hans", "Grete", "Otto", "Anna", "Twodigit", "Cr", "Hex", "Ohne", "Weit ohne"}));
}

// Every line of `list` on every day, as "dd.mm|name|age".
std::vector<QString> everyHit(const BirthdayList &list)
{
    // Days run in calendar order, and the hits of a day come as the list reports them, so
    // comparing two results also compares the order within a day.
    std::vector<QString> hits;
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
        const QString key = day.toString(u"dd.MM");
        test::forEachHit(list, day,
                         [&](const test::Hit &hit) { hits.push_back(key + u'|' + hit.displayName + u'|' + hit.ageText); });
    }
    return hits;
}

TEST(BirthdayListTest, TwoThreadsIndexWhatOneThreadIndexes)
{
    const QString text = QString::fromUtf8(TrickyList);
    // Covers the places where splitting a text could go wrong: a byte order mark in front, text
    // behind a Ctrl-Z, a Ctrl-Z right after the last line end, a last line without a line end, and
    // no text at all.
    const QByteArray cases[] = {text.toUtf8(),
                                text.toLatin1(),
                                "\xEF\xBB\xBF" + text.toUtf8(),
                                text.toUtf8() + "\n\x1a\nHinter,1.2.1990\n",
                                "Anna,1.2.1990\r\n\x1a",
                                "Hans,1.2.1950\nOhne Zeilenende,1.2.1960",
                                ""};
    for (const QByteArray &content : cases) {
        const BirthdayList plain(content, 2026, Parallelism::OneThread);
        const BirthdayList inParts(content, 2026, Parallelism::TwoThreads);
        // The start of the text is shown in hex, as it may hold control characters or bytes that
        // are no UTF-8.
        EXPECT_EQ(everyHit(inParts), everyHit(plain)) << content.left(30).toHex().constData();
        EXPECT_EQ(inParts.encoding(), plain.encoding());
        EXPECT_EQ(inParts.lineCount(), plain.lineCount());
        EXPECT_EQ(FormatSkippedLines(inParts.errors()), FormatSkippedLines(plain.errors()));
    }
}

TEST(BirthdayListTest, ADaysEntriesOverSeveralChunksComeInFileOrder)
{
    // A day's entries fill chunks of 64 slots: a day with one entry less than a chunk holds, as
    // many, one more, two chunks and one more, between the lines of another day and a day without
    // entries, is listed whole and in order.
    for (const int count : {1, 63, 64, 65, 128, 129, 200}) {
        QByteArray content;
        std::vector<QString> expected;
        for (int i = 0; i < count; ++i) {
            content += "P" + QByteArray::number(i) + ",1.2.1990\nAndere" + QByteArray::number(i) + ",2.2.1990\n";
            expected.push_back(u'P' + QString::number(i));
        }
        for (const Parallelism parallelism : {Parallelism::OneThread, Parallelism::TwoThreads}) {
            const BirthdayList list(content, 2026, parallelism);
            std::vector<QString> found;
            test::forEachHit(list, QDate(2024, 2, 1), [&](const test::Hit &hit) { found.push_back(hit.displayName); });
            EXPECT_EQ(found, expected) << count;
            int others = 0;
            test::forEachHit(list, QDate(2024, 2, 2), [&](const test::Hit &) { ++others; });
            EXPECT_EQ(others, count);
            test::forEachHit(list, QDate(2024, 2, 3),
                             [&](const test::Hit &hit) { ADD_FAILURE() << hit.displayName.toStdString(); });
        }
    }
}

TEST(BirthdayListTest, ALargeListCheckedForItsEncodingMeanwhileListsTheSame)
{
    // Megabytes of plain lines around the tricky ones, parsed in two parts side by side: each part
    // checks its own bytes as it goes, and a line that needs decoding (as "Wide" in the first part
    // does) checks what no part has yet and waits for every check. The middle lines open the
    // second part: one that needs decoding too (both parts wait for each other's check), a
    // three-byte character that the quick check leaves to the full one, a Ctrl-Z within a line.
    // The last line, in the second part, may be no UTF-8; a byte order mark makes the encoding
    // known. Without a line that needs decoding, each part's own check decides.
    const QByteArray utf8 = QString::fromUtf8(TrickyList).toUtf8();
    const QByteArray latin1 = QString::fromUtf8(TrickyList).toLatin1();
    const auto plainLines = [](int count) {
        QByteArray lines;
        for (int i = 0; i < count; ++i)
            lines += "\nPlain,15.6.1990";
        return lines;
    };
    const QByteArray firstPadding = plainLines(400000), secondPadding = plainLines(399900);
    const QByteArray late = "\nSp\xe4t,1.2.1990";
    const QByteArray plainHead = "Anna M\xc3\xbcller,1.2.1990";
    const struct {
        QByteArray head, middle, tail;
    } cases[] = {
        {utf8, "", ""},
        {latin1, "", ""},
        {utf8, "", late},
        {utf8, "\nBreit,\xef\xbc\x91.2.1951", ""},
        {utf8, "\nEuro \xe2\x82\xac,1.2.1952", ""},
        {utf8, "\nEuro \xe2\x82\xac,1.2.1952", late},
        {utf8, "\nMit\x1aStrg-Z,1.2.1953", ""},
        {"\xEF\xBB\xBF" + utf8, "\nEuro \xe2\x82\xac,1.2.1952", ""},
        {plainHead, "", ""},
        {plainHead, "", late},
        {plainHead, "\nEuro \xe2\x82\xac,1.2.1952", ""},
        {plainHead, "\nEuro \xe2\x82\xac,1.2.1952", late},
        {plainHead, "\nMit\x1aStrg-Z,1.2.1953", ""},
        {plainHead, "\nMit\x1aStrg-Z,1.2.1953", late},
        {plainHead + "\nM\xfcller,1.2.1991", "", ""},
    };
    for (const auto &[head, middle, tail] : cases) {
        const BirthdayList small(head + middle + tail, 2026);
        const BirthdayList large(head + firstPadding + middle + secondPadding + tail, 2026);
        for (const QDate day : {QDate(2024, 2, 1), QDate(2024, 12, 31), QDate(2024, 2, 29)}) {
            std::vector<QString> hits;
            test::forEachHit(large, day, [&](const test::Hit &hit) { hits.push_back(hit.displayName + u'|' + hit.ageText); });
            std::vector<QString> expected;
            test::forEachHit(small, day, [&](const test::Hit &hit) { expected.push_back(hit.displayName + u'|' + hit.ageText); });
            EXPECT_EQ(hits, expected) << day.toString().toStdString() << middle.toHex().constData();
        }
        int plain = 0;
        test::forEachHit(large, QDate(2024, 6, 15), [&](const test::Hit &) { ++plain; });
        EXPECT_EQ(plain, 799900);
        EXPECT_EQ(large.encoding(), small.encoding()) << middle.toHex().constData();
        EXPECT_EQ(FormatSkippedLines(large.errors()), FormatSkippedLines(small.errors()));
    }
}

TEST(BirthdayListTest, ALargeListParsedInPartsKeepsFileOrderAndLineNumbers)
{
    // Megabytes of plain lines, parsed in parts side by side: a day's lines from every part come
    // in file order, and a bad line far down keeps its number.
    const QByteArray longName(70000, 'N');
    QByteArray content = "Erste,1.2.1950\n";
    for (int line = 2; line <= 300000; ++line) {
        if (line == 150000)
            content += "Mitte,1.2.1960\n";
        else if (line == 299990)
            content += longName + ",1.2.1980\n";
        else if (line == 299999)
            content += "Kaputt,1.2.19x0\n";
        else
            content += "Plain,15.6.1990\n";
    }
    content += "Letzte,1.2.1970";
    const BirthdayList list(content, 2026);
    std::vector<QString> hits;
    test::forEachHit(list, QDate(2024, 2, 1),
                     [&](const test::Hit &hit) { hits.push_back(hit.displayName.left(6) + u'|' + hit.ageText); });
    EXPECT_EQ(hits, (std::vector<QString>{"Erste|74", "Mitte|64", "NNNNNN|44", "Letzte|54"}));
    qsizetype longNameSize = 0;
    list.forEachNameOnDay(QDate(2024, 2, 1), LeapDayRule::OnFeb28,
                          [&](const NameOnDay &hit) { longNameSize = std::max(longNameSize, hit.name.size()); });
    EXPECT_EQ(longNameSize, longName.size());
    EXPECT_EQ(list.lineCount(), 300001);
    ASSERT_EQ(list.errors().count, 1);
    EXPECT_EQ(list.errors().shown.first().lineNumber, 299999);
    EXPECT_EQ(list.errors().shown.first().text, "Kaputt,1.2.19x0");
}

TEST(BirthdayListTest, ALargeListEndsAtTheEndOfFileMarkOfAnyPart)
{
    // Each part of a large list seeks the Ctrl-Z that ends the text in its own bytes: nothing
    // behind the first one counts, not its lines, bad lines or bytes that are no UTF-8. Without
    // the Ctrl-Z they all count.
    for (const auto &[junkLine, mark] : {std::pair{10, true}, std::pair{200000, true}, std::pair{200000, false}}) {
        // The junk goes in just before the plain line numbered junkLine, with "Vorher" as the last
        // line ahead of it.
        QByteArray content;
        for (int line = 1; line <= 300000; ++line) {
            if (line == junkLine)
                content += QByteArray(mark ? "\x1a" : "") + "Danach,1.2.1951\nKaputt,1.2.19x0\nM\xfcll,1.2.1952\n";
            content += line == junkLine - 1 ? "Vorher,1.2.1950\n" : "Plain,15.6.1990\n";
        }
        const BirthdayList list(content, 2026);
        std::vector<QString> hits;
        test::forEachHit(list, QDate(2024, 2, 1), [&](const test::Hit &hit) { hits.push_back(hit.displayName); });
        const std::vector<QString> expected =
            mark ? std::vector<QString>{"Vorher"} : std::vector<QString>{"Vorher", "Danach", "Müll"};
        EXPECT_EQ(hits, expected) << junkLine;
        // The mark follows a line end directly and opens no line of its own, so junkLine 10 leaves
        // 9 lines. Without it the three junk lines add to the 300000.
        EXPECT_EQ(list.lineCount(), mark ? junkLine - 1 : 300003) << junkLine;
        EXPECT_EQ(list.errors().count, mark ? 0 : 1) << junkLine;
        // The lone \xfc in Müll is the only byte that is no UTF-8, so the encoding tells whether
        // text behind the mark was looked at.
        EXPECT_EQ(list.encoding(), mark ? TextEncoding::Utf8 : TextEncoding::Windows1252) << junkLine;
    }
}

TEST(BirthdayListTest, BadLinesAreReportedAsData)
{
    const BirthdayList list("Anna,1.2.1950\nHans Meier,\nOtto,1.2.-5\nGrete,1.2.1960", 2026);
    ASSERT_EQ(list.errors().count, 2);
    // Lines are numbered from 1, and good lines count too: the bad ones are the second and third
    // of four.
    EXPECT_EQ(list.errors().shown[0].lineNumber, 2);
    EXPECT_EQ(list.errors().shown[0].text, "Hans Meier,");
    EXPECT_EQ(FormatSkippedLines(list.errors()),
              "Zeile 2: 'Hans Meier,': '' ist kein gültiger Integerwert\n"
              "Zeile 3: 'Otto,1.2.-5': '19-5' ist kein gültiger Integerwert");
    int hits = 0;
    test::forEachHit(list, QDate(2024, 2, 1), [&](const test::Hit &) { ++hits; });
    // Anna and Grete remain; a bad line is left out without stopping the lines behind it.
    EXPECT_EQ(hits, 2);
}

// A date of the plain form but for its year: the four characters are the year text when they
// are no number, and anything that changes the date's text (a blank, a comma) or makes the year
// a number after all (a sign, a hexadecimal "x") takes the general way, a line at a time and in
// parts alike.
TEST(BirthdayListTest, APlainDateWithABadYearIsReportedAsTheGeneralWayReportsIt)
{
    const QByteArray content = "Anna,1.2.195x\nOtto,12.11.19 5\nEva,1.2.x1F0\nHans,01.02.-195\nUte,1.2.19,5\n"
                               "Rolf,1.12.19\t5\r\n";
    for (const Parallelism parallelism : {Parallelism::OneThread, Parallelism::TwoThreads}) {
        const BirthdayList list(content, 2026, parallelism);
        EXPECT_EQ(FormatSkippedLines(list.errors()),
                  "Zeile 1: 'Anna,1.2.195x': '195x' ist kein gültiger Integerwert\n"
                  "Zeile 5: 'Ute,1.2.19,5': '19.5' ist kein gültiger Integerwert\n"
                  "Zeile 6: 'Rolf,1.12.19\t5': '19\t5' ist kein gültiger Integerwert");
        std::vector<QString> februaryFirst;
        test::forEachHit(list, QDate(2024, 2, 1), [&](const test::Hit &hit) { februaryFirst.push_back(hit.displayName); });
        EXPECT_EQ(februaryFirst, (std::vector<QString>{"Eva", "Hans"}));
    }
}

TEST(BirthdayListTest, ALineWithoutACommaIsNoBadLineWhateverFollowsIt)
{
    // A line without a comma never fails, however long it is and whatever bytes follow it in the
    // text: its search for a comma must stop at its end.
    for (int length = 0; length <= 40; ++length) {
        // The next comma is 40 bytes past the line end, so a search that ran on would find it and
        // take the line for one with a date. The varying length moves the line end through many
        // offsets.
        const QByteArray content = QByteArray(length, 'x') + '\n' + QByteArray(40, 'y') + ",1.2.1950\n";
        const BirthdayList list(content, 2026);
        EXPECT_TRUE(list.errors().isEmpty()) << length;
        int hits = 0;
        test::forEachHit(list, QDate(2024, 2, 1), [&](const test::Hit &) { ++hits; });
        EXPECT_EQ(hits, 1) << length;
    }
}

TEST(BirthdayListTest, ReportsKeepTheFirstTwentyLinesCutByCharactersAndCountTheRest)
{
    // Long lines are cut to 200 characters, a character outside the BMP never split; only the
    // first 20 bad lines are kept, in file order on either path, the rest counted.
    const QString emoji = QStringLiteral("😀");
    // Two overlong bad lines, the second of 250 emoji that take two UTF-16 units each.
    QByteArray content = QByteArray(1000, 'x') + ",x\n" + emoji.repeated(250).toUtf8() + ",\n";
    for (int i = 3; i <= 40; ++i)
        content += i % 2 ? "Name" + QByteArray::number(i) + ",\n" : "Gut,1.2.1950\n";
    for (const Parallelism parallelism : {Parallelism::OneThread, Parallelism::TwoThreads}) {
        const BirthdayList list(content, 2026, parallelism);
        const SkippedLines &skipped = list.errors();
        EXPECT_EQ(skipped.count, 21);
        ASSERT_EQ(skipped.shown.size(), 20);
        EXPECT_EQ(skipped.shown[0].text, QString(200, u'x') + u'…');
        // The limit counts characters, not UTF-16 units: 200 emoji are 400 units long.
        EXPECT_EQ(skipped.shown[1].text, emoji.repeated(200) + u'…');
        EXPECT_EQ(skipped.shown.last().lineNumber, 37);
        const QStringList lines = FormatSkippedLines(skipped).split(u'\n');
        // Twenty reported lines and one more for the rest.
        ASSERT_EQ(lines.size(), 21);
        EXPECT_EQ(lines[2], "Zeile 3: 'Name3,': '' ist kein gültiger Integerwert");
        EXPECT_EQ(lines.last(), "... und 1 weitere Zeilen");
    }
}

TEST(BirthdayListTest, AListOfNothingButBadLinesKeepsTwentyOfThem)
{
    // Counted across the parts of a long list: the first part's bad lines come first.
    QByteArray content;
    for (int i = 0; i < 300000; ++i)
        content += "Kaputt,1.2.19x0\n";
    const BirthdayList list(content, 2026);
    EXPECT_EQ(list.errors().count, 300000);
    ASSERT_EQ(list.errors().shown.size(), 20);
    // Later parts have bad lines of their own, but the twenty places belong to the lowest line
    // numbers. The rest is 300000 - 20 = 299980.
    EXPECT_EQ(list.errors().shown.last().lineNumber, 20);
    EXPECT_TRUE(FormatSkippedLines(list.errors()).endsWith("... und 299980 weitere Zeilen"));
}

TEST(BirthdayListTest, OnlyRealDaysHaveBuckets)
{
    EXPECT_TRUE(BirthdayList::bucketOf(u"01.01"));
    EXPECT_TRUE(BirthdayList::bucketOf(u"31.12"));
    // The same digits the other way round are another day, so day and month must not be mixed up.
    EXPECT_NE(BirthdayList::bucketOf(u"01.02"), BirthdayList::bucketOf(u"02.01"));
    // Besides days that do not exist, keys of the wrong length, with a wrong separator or with a
    // tab for a digit must yield no bucket; such keys do come out of ParseListLine.
    for (const char16_t *key : {u"00.00", u"32.01", u"01.13", u"1.02", u"01.02.", u"01,02", u"\t1.02"})
        EXPECT_FALSE(BirthdayList::bucketOf(key)) << QString::fromUtf16(key).toStdString();
}

} // namespace

namespace {
// What a save asks about: the lines that no scan ever shows though they were meant as birthdays,
// by number, each with what is wrong in plain words; a heading or an empty line never.
TEST(LinesNeverShownTest, NamesEachLineMeantAsABirthdayWithWhatIsWrong)
{
    struct Row {
        const char *line;
        const char *fault; // empty: not named
    };
    const Row rows[] = {
        {"Familie", ""},
        {"", ""},
        {"Stand: 2027", ""},
        {"Lena,29.2.1961", ""},
        {"Ida,29.2.", ""},
        {"Hans, 1.2.1950 (Hochzeit)", ""},
        {"Otto Test,31.13.1990\r",
         "„31.13.1990“ ist kein Tag des Kalenders; das Datum als Tag.Monat.Jahr schreiben, etwa „23.05.1950“"},
        {"Ohne Tag,31.4.", "„31.4.“ ist kein Tag des Kalenders; das Datum als Tag.Monat.Jahr schreiben, etwa „23.05.1950“"},
        {"Tab,\t1.2.1950", "„\t1.2.1950“ ist kein Tag des Kalenders; das Datum als Tag.Monat.Jahr schreiben, etwa „23.05.1950“"},
        {"Erna Neumann,3.4.19z8", "das Jahr „19z8“ ist keine Zahl"},
        {"Cousine Jana,25.5", "das Jahr fehlt; für einen Geburtstag ohne Jahr „25.05.“ schreiben"},
        {"Tante Erna 23.05.1950", "das Komma zwischen Name und Datum fehlt; „Tante Erna,23.05.1950“ schreiben"},
        {"Onkel Bernd;24.5.1955",
         "ein Semikolon steht, wo das Komma zwischen Name und Datum hingehört; „Onkel Bernd,24.5.1955“ schreiben"},
        {"Oma Grete ; 1. 2. 1930",
         "ein Semikolon steht, wo das Komma zwischen Name und Datum hingehört; „Oma Grete,1. 2. 1930“ schreiben"},
        {"Kein Tag 32.01.1950", ""},
    };
    QByteArray list;
    for (const Row &row : rows)
        list += QByteArray(row.line) + '\n';
    list += "\x1a"
            "Hinter dem Ende,99.99.9999\n";
    const SkippedLines never = LinesNeverShown(list, 2027);
    QStringList named;
    for (const ListLineError &line : never.shown)
        named << QStringLiteral("%1 %2 %3").arg(line.lineNumber).arg(line.text, line.message);
    QStringList expected;
    for (qsizetype i = 0; i < qsizetype(std::size(rows)); ++i) {
        if (*rows[i].fault)
            expected << QStringLiteral("%1 %2 %3").arg(i + 1).arg(QString(rows[i].line).remove(u'\r'), rows[i].fault);
    }
    EXPECT_EQ(named, expected);
    EXPECT_EQ(never.count, expected.size());
}
} // namespace
