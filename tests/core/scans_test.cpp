// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/conversions.h"
#include "core/datetext.h"
#include "core/errors.h"
#include "core/scans.h"

#include "support/test_support.h"

#include <QTemporaryDir>

#include <cerrno>

#include <sys/resource.h>

using namespace kerbelin;
using kerbelin::test::linesOf;
using kerbelin::test::thrownMessage;
using kerbelin::test::writeFile;

namespace {

// The content ends at its first NUL, as with any C string. The fixed 2026 is separate from the day
// a test scans for: ages follow the scanned day, so 12.3.1950 gives 74 on a day of 2024.
BirthdayList listOf(const char *content)
{
    return BirthdayList(QByteArray(content), 2026);
}

// Lena on 29 February, Ole the day before, Mia the day after.
const char LeapList[] = "Ole,28.2.1990\nLena,29.2.1960\nMia,1.3.1990\n";

// Twelve people on 12 March: "Person Nummer P1" to "P12".
QByteArray fullDay()
{
    QByteArray content;
    for (int i = 1; i <= 12; ++i)
        content += "Person Nummer P" + QByteArray::number(i) + ",12.3.1980\n";
    return content;
}
QStringList fullDayLines()
{
    QStringList lines;
    // Starts at 1 to match fullDay() line by line; 44 is 2024 - 1980, so these lines hold only for
    // a day in 2024.
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("Person Nummer P%1  44 Jahre").arg(i);
    return lines;
}
// Each key is just the last word, because the two words before it are left out of a three-word
// name: "Person Nummer P7" is spoken as "P7".
QStringList fullDayKeys()
{
    QStringList keys;
    for (int i = 1; i <= 12; ++i)
        keys << QStringLiteral("P%1").arg(i);
    return keys;
}

struct TodayCase : kerbelin::test::NamedCase {
    QDate today;
    QByteArray list;
    QStringList lines; // today's birthdays as shown
    QStringList keys; // their spoken keys
    LeapDayRule leapDays = LeapDayRule::OnFeb28;
};

class ScanTodayTest : public testing::TestWithParam<TodayCase> {};

TEST_P(ScanTodayTest, ShowsTodaysBirthdaysWithTheirKeys)
{
    const TodayCase &c = GetParam();
    const TodaysBirthdays found = ScanToday(BirthdayList(c.list, 2026), c.today, c.leapDays);
    EXPECT_EQ(found.lines, c.lines);
    EXPECT_EQ(found.spokenKeys, c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScanTodayTest,
    testing::Values(
        TodayCase{"EmptyList", QDate(2024, 3, 12), "", {}, {}},
        TodayCase{"NoBirthdayToday", QDate(2024, 3, 12), "Hans,1.2.1950\nGrete,13.3.1960\n", {}, {}},
        TodayCase{"BirthdaysInFileOrderWithTheirKeys",
                  QDate(2024, 3, 12),
                  "Hans Otto Meier,12.3.1950\nAnna,1.1.1990\nDr. Eva Maria Roth,12,03,2000\n",
                  {"Hans Otto Meier  74 Jahre", "Dr. Eva Maria Roth  24 Jahre"},
                  {"Meier", "Maria Roth"}},
        TodayCase{"EveryKeyOfAFullDayIsQueued", QDate(2024, 3, 12), fullDay(), fullDayLines(), fullDayKeys()},
        TodayCase{"ABadLineNoLongerHidesTheOthers",
                  QDate(2024, 3, 12),
                  "Hans Meier,\nGrete,12.3.1960\n",
                  {"Grete  64 Jahre"},
                  {"Grete"}},
        // 29 February in a year without one: on 28 February (the default), on 1 March, or
        // not at all; in a leap year on its own day under every rule, and never twice.
        TodayCase{"LeapDayInALeapYear", QDate(2024, 2, 29), LeapList, {"Lena  64 Jahre"}, {"Lena"}},
        TodayCase{"LeapDayOn28FebruaryWithTheAgeReached",
                  QDate(2027, 2, 28),
                  LeapList,
                  {"Ole  37 Jahre", "Lena  67 Jahre"},
                  {"Ole", "Lena"}},
        TodayCase{"LeapDayNotOnTheFirstOfMarchByDefault", QDate(2027, 3, 1), LeapList, {"Mia  37 Jahre"}, {"Mia"}},
        TodayCase{"LeapDayOnTheFirstOfMarchBeforeItsOwn",
                  QDate(2027, 3, 1),
                  LeapList,
                  {"Lena  67 Jahre", "Mia  37 Jahre"},
                  {"Lena", "Mia"},
                  LeapDayRule::OnMar1},
        TodayCase{
            "LeapDayNotOn28FebruaryWhenMoved", QDate(2027, 2, 28), LeapList, {"Ole  37 Jahre"}, {"Ole"}, LeapDayRule::OnMar1},
        TodayCase{"LeapDayOnlyOnItsOwnDay", QDate(2027, 2, 28), LeapList, {"Ole  37 Jahre"}, {"Ole"}, LeapDayRule::OnlyOnFeb29},
        TodayCase{"LeapDayOnlyOnItsOwnDayNotInMarch",
                  QDate(2027, 3, 1),
                  LeapList,
                  {"Mia  37 Jahre"},
                  {"Mia"},
                  LeapDayRule::OnlyOnFeb29},
        TodayCase{"LeapYear28FebruaryHasOnlyItsOwn", QDate(2028, 2, 28), LeapList, {"Ole  38 Jahre"}, {"Ole"}},
        TodayCase{
            "LeapYearFirstOfMarchHasOnlyItsOwn", QDate(2028, 3, 1), LeapList, {"Mia  38 Jahre"}, {"Mia"}, LeapDayRule::OnMar1},
        TodayCase{"LeapDayOfACentury", QDate(2100, 2, 28), "Lena,29.2.2000\n", {"Lena  100 Jahre"}, {"Lena"}},
        // A birthday without a year has no age; the spoken key is the line's as ever.
        TodayCase{"WithoutAYearByItsNameAlone",
                  QDate(2026, 12, 21),
                  "Klaus M\xc3\xbcller B\xc3\xa4"
                  "ckerei,21.12.\nEva, 21 . 12 .\nAlt,21.12.1950\n",
                  {"Klaus Müller Bäckerei", "Eva", "Alt  76 Jahre"},
                  {"Bäckerei", "", "Alt"}},
        TodayCase{"WithoutAYearOn29FebruaryFollowsTheRule", QDate(2027, 2, 28), "Ida,29.2.\n", {"Ida"}, {"Ida"}}),
    kerbelin::test::RowName());

struct UpcomingCase : kerbelin::test::NamedCase {
    QDate today;
    const char *list;
    QStringList lines; // the upcoming birthdays as shown
    QString lastDaySearched;
    LeapDayRule leapDays = LeapDayRule::OnFeb28;
};

class SearchUpcomingTest : public testing::TestWithParam<UpcomingCase> {};

TEST_P(SearchUpcomingTest, ListsTheNextFiveBirthdays)
{
    const UpcomingCase &c = GetParam();
    const UpcomingSearch search = SearchUpcoming(listOf(c.list), c.today, c.leapDays);
    EXPECT_EQ(search.lines, c.lines);
    EXPECT_EQ(DateTextOf(c.today.addDays(search.dayOffset - 1)), c.lastDaySearched);
    EXPECT_EQ(search.upcomingCount, c.lines.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SearchUpcomingTest,
    testing::Values(
        UpcomingCase{"StopsOnTheDayOfTheFifthBirthday",
                     QDate(2024, 3, 12),
                     "F,20.3.1990\nA,13.3.1990\nToday,12.3.1990\nB,14.3.1990\nC,16.3.1990\nD,18.3.1990\nE,19.3.1990\n",
                     {"A  34 Jahre am 13.03.", "B  34 Jahre am 14.03.", "C  34 Jahre am 16.03.", "D  34 Jahre am 18.03.",
                      "E  34 Jahre am 19.03."},
                     "19.03.2024"},
        UpcomingCase{"FifthBirthdaySharingItsDayListsAll",
                     QDate(2024, 3, 12),
                     "A,13.3.1990\nB,14.3.1990\nC,15.3.1990\nD,16.3.1990\nE1,17.3.1990\nE2,17.3.1991\nF,18.3.1990\n",
                     {"A  34 Jahre am 13.03.", "B  34 Jahre am 14.03.", "C  34 Jahre am 15.03.", "D  34 Jahre am 16.03.",
                      "E1  34 Jahre am 17.03.", "E2  33 Jahre am 17.03."},
                     "17.03.2024"},
        // A short list is searched for one year, the day before today's date next year the last.
        UpcomingCase{"EmptyListSearchesOneYear", QDate(2024, 3, 12), "", {}, "11.03.2025"},
        UpcomingCase{"TodaysBirthdayIsNotUpcomingNotEvenNextYear", QDate(2024, 3, 12), "Hans,12.3.1950\n", {}, "11.03.2025"},
        UpcomingCase{"ShortListListsEachEntryOnce",
                     QDate(2024, 3, 12),
                     "Hans,13.3.1950\nOtto,11.3.1960\nNoDate\n",
                     {"Hans  74 Jahre am 13.03.", "Otto  65 Jahre am 11.03."},
                     "11.03.2025"},
        // 2027 has no 29 February; a two-digit 27 is 1927, also when a day of 2027 is evaluated.
        UpcomingCase{"LeapDayOn28FebruaryInTheComingYear",
                     QDate(2026, 12, 15),
                     "Lena,29.2.1960\nFuture,1.1.27\n",
                     {"Future  100 Jahre am 01.01.", "Lena  67 Jahre am 28.02."},
                     "14.12.2027"},
        UpcomingCase{"LeapDayOnTheFirstOfMarchInTheComingYear",
                     QDate(2026, 12, 15),
                     "Lena,29.2.1960\nFuture,1.1.27\n",
                     {"Future  100 Jahre am 01.01.", "Lena  67 Jahre am 01.03."},
                     "14.12.2027",
                     LeapDayRule::OnMar1},
        UpcomingCase{"NoLeapDayInTheComingYearWhenOnlyOnItsOwn",
                     QDate(2026, 12, 15),
                     "Lena,29.2.1960\nFuture,1.1.27\n",
                     {"Future  100 Jahre am 01.01."},
                     "14.12.2027",
                     LeapDayRule::OnlyOnFeb29},
        UpcomingCase{"WithoutAYearWithItsDateAndNoAge",
                     QDate(2026, 12, 15),
                     "Klaus,21.12.\nIda,29.2.\nAnna,24.12.1990\n",
                     {"Klaus am 21.12.", "Anna  36 Jahre am 24.12.", "Ida am 28.02."},
                     "14.12.2027"},
        UpcomingCase{"LeapDayAndTheNextYearsAges",
                     QDate(2027, 12, 15),
                     "Lena,29.2.1960\nFuture,1.1.27\n",
                     {"Future  101 Jahre am 01.01.", "Lena  68 Jahre am 29.02."},
                     "14.12.2028"}),
    kerbelin::test::RowName());

struct MissedCase : kerbelin::test::NamedCase {
    QDate today;
    // Passed on as text, since the empty string (no call recorded) and text that is no date are
    // inputs of their own.
    QString lastCall;
    QStringList missed;
    // QString() in a row means no caption; the comparison treats a null and an empty string as
    // equal.
    QString caption;
};

class SearchMissedTest : public testing::TestWithParam<MissedCase> {};

// Six consecutive days across the turn of the year with one birthday each, so a range that starts
// or ends a day off shows as one line too many or too few.
const char MissedList[] = "Dezember,30.12.1950\n"
                          "Silvester,31.12.1960\n"
                          "Neujahr,1.1.1970\n"
                          "Zweiter,2.1.1980\n"
                          "Dritter,3.1.1990\n"
                          "Vierter,4.1.2000\n";

TEST_P(SearchMissedTest, ListsTheDaysSinceTheLastCall)
{
    const MissedCase &c = GetParam();
    for (const Parallelism parallelism : {Parallelism::OneThread, Parallelism::TwoThreads}) {
        const MissedBirthdays found = test::searchMissed(c.lastCall, listOf(MissedList), c.today, parallelism);
        // The days hold encoded text in pieces; they are joined before being split into lines, so
        // the check doesn't depend on where the pieces divide.
        EXPECT_EQ(linesOf(found.days.join()), c.missed);
        EXPECT_EQ(found.caption, c.caption);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SearchMissedTest,
    // The last call's own day showed its birthdays as today's: it is never searched again.
    testing::Values(MissedCase{"YesterdayWasShown", QDate(2025, 1, 4), "03.01.2025", {}, "verschlafene Termine seit 03.01.2025"},
                    MissedCase{"TwoDaysAgo",
                               QDate(2025, 1, 4),
                               "02.01.2025",
                               {"Dritter  35 Jahre am 03.01."},
                               "verschlafene Termine seit 02.01.2025"},
                    MissedCase{"FourDaysAgoInOrder",
                               QDate(2025, 1, 4),
                               "31.12.2024",
                               {"Neujahr  55 Jahre am 01.01.", "Zweiter  45 Jahre am 02.01.", "Dritter  35 Jahre am 03.01."},
                               "verschlafene Termine seit 31.12.2024"},
                    MissedCase{"JanuaryAfterDecember",
                               QDate(2025, 1, 2),
                               "29.12.2024",
                               {"Dezember  74 Jahre am 30.12.", "Silvester  64 Jahre am 31.12.", "Neujahr  55 Jahre am 01.01."},
                               "verschlafene Termine seit 29.12.2024"},
                    MissedCase{"NothingInBetween", QDate(2025, 3, 1), "10.02.2025", {}, "verschlafene Termine seit 10.02.2025"},
                    MissedCase{"LastCallToday", QDate(2025, 1, 4), "04.01.2025", {}, QString()},
                    MissedCase{"LastCallAfterToday", QDate(2025, 1, 4), "01.01.2026", {}, QString()},
                    MissedCase{"NoCallRecordedYet", QDate(2025, 1, 4), "", {}, QString()},
                    MissedCase{"LongAgoSearchesTheLastYear",
                               QDate(2025, 1, 3),
                               "01.01.2020",
                               {"Vierter  24 Jahre am 04.01.", "Dezember  74 Jahre am 30.12.", "Silvester  64 Jahre am 31.12.",
                                "Neujahr  55 Jahre am 01.01.", "Zweiter  45 Jahre am 02.01."},
                               "verschlafene Termine seit 01.01.2020"}),
    kerbelin::test::RowName());

// A missed span across the end of February: 29 February's person is missed once, on the day
// the rule gives them, and a birthday without a year with its date alone.
TEST(SearchMissedTest, ASpanAcrossTheEndOfFebruaryFollowsTheLeapDayRule)
{
    struct Row {
        LeapDayRule leapDays;
        QDate today;
        QStringList missed;
    };
    const char list[] = "Ole,28.2.1990\nLena,29.2.1960\nMia,1.3.1990\nIda,29.2.\nKlaus,1.3.\n";
    const Row rows[] = {
        {LeapDayRule::OnFeb28,
         QDate(2027, 3, 2),
         {"Ole  37 Jahre am 28.02.", "Lena  67 Jahre am 28.02.", "Ida am 28.02.", "Mia  37 Jahre am 01.03.", "Klaus am 01.03."}},
        {LeapDayRule::OnMar1,
         QDate(2027, 3, 2),
         {"Ole  37 Jahre am 28.02.", "Lena  67 Jahre am 01.03.", "Ida am 01.03.", "Mia  37 Jahre am 01.03.", "Klaus am 01.03."}},
        {LeapDayRule::OnlyOnFeb29, QDate(2027, 3, 2), {"Ole  37 Jahre am 28.02.", "Mia  37 Jahre am 01.03.", "Klaus am 01.03."}},
        {LeapDayRule::OnFeb28,
         QDate(2028, 3, 2),
         {"Ole  38 Jahre am 28.02.", "Lena  68 Jahre am 29.02.", "Ida am 29.02.", "Mia  38 Jahre am 01.03.", "Klaus am 01.03."}},
        {LeapDayRule::OnMar1,
         QDate(2028, 3, 2),
         {"Ole  38 Jahre am 28.02.", "Lena  68 Jahre am 29.02.", "Ida am 29.02.", "Mia  38 Jahre am 01.03.", "Klaus am 01.03."}},
    };
    for (const Row &row : rows) {
        for (const Parallelism parallelism : {Parallelism::OneThread, Parallelism::TwoThreads}) {
            const MissedBirthdays found =
                test::searchMissed(DateToStr(row.today.addDays(-5)), listOf(list), row.today, parallelism, row.leapDays);
            EXPECT_EQ(linesOf(found.days.join()), row.missed) << int(row.leapDays) << ' ' << row.today.year();
        }
    }
}

// One stray character behind an otherwise readable date must make the search fail, with the whole
// text quoted in the message, rather than be ignored.
TEST(SearchMissedFailureTest, LastCallThatIsNoDateFails)
{
    EXPECT_EQ(thrownMessage([&] { test::searchMissed("3.1.25x", listOf(MissedList), QDate(2025, 1, 4)); }),
              "'3.1.25x' ist kein gültiges Datum");
}

// The lines show each name as its decoded text, whatever the list's bytes: a name in
// Windows-1252, a CR inside it or close behind it, no name at all, and a day of many lines.
TEST(SearchMissedTest, LinesShowTheNamesAsDecoded)
{
    struct Row {
        QByteArray list;
        QStringList missed;
    };
    QByteArray fullDay;
    QStringList fullDayLines;
    for (int i = 0; i < 3000; ++i) {
        fullDay += "Gast " + QByteArray::number(i) + ",3.1.1990\n";
        fullDayLines << QStringLiteral("Gast %1  35 Jahre am 03.01.").arg(i);
    }
    QByteArray everyByte; // every byte from 0x80 on, and a CR, in a Windows-1252 list
    for (int value = 0x80; value < 0x100; ++value)
        everyByte += char(value);
    everyByte += '\r';
    const QString everyCharacter = DecodeListBytes(everyByte, TextEncoding::Windows1252);
    const Row rows[] = {
        {"M\xFCller,3.1.1990\nOtto,2.1.1980\n", {"Otto  45 Jahre am 02.01.", "Müller  35 Jahre am 03.01."}},
        {everyByte + ",3.1.1990\n", {everyCharacter + "  35 Jahre am 03.01."}},
        {"Ca\rrl,3.1.1990\n\xC3\x9C"
         "bel,3.1.1991\n",
         {"Carl  35 Jahre am 03.01.", "Übel  34 Jahre am 03.01."}},
        {",3.1.1990\n", {"  35 Jahre am 03.01."}},
        // The CRs behind the names lie within sixteen bytes of them: no name has one.
        {"Carl,3.1.1990\r\n\xC3\x9C"
         "bel,3.1.1991\r\n",
         {"Carl  35 Jahre am 03.01.", "Übel  34 Jahre am 03.01."}},
        {fullDay, fullDayLines},
    };
    for (const Row &row : rows) {
        const MissedBirthdays found = test::searchMissed("01.01.2025", BirthdayList(row.list, 2026), QDate(2025, 1, 4));
        EXPECT_EQ(linesOf(found.days.join()), row.missed) << row.list.left(40).toStdString();
    }
}

// A long list: its missed days are built on several threads and must come as the plain one-thread
// search gives them, and as the one-day scan gives them, day by day in order.
QByteArray longListContent()
{
    QByteArray content;
    for (int i = 0; i < 60000; ++i) {
        // 1950 has 365 days, so the offset 365 lands on 1 January 1951 and that day gets about
        // twice as many lines as the others. No birthday falls on 29 February, because adding
        // years keeps day and month. Each other day gets 163 or 164 lines.
        const QDate birthday = QDate(1950, 1, 1).addDays(i % 366).addYears(i % 50);
        content += "Person Nr. " + QByteArray::number(i) + ',' + birthday.toString(u"d.M.yyyy").toLatin1() + '\n';
    }
    return content;
}

BirthdayList longListOnEveryDay()
{
    return BirthdayList(longListContent(), 2026);
}

TEST(SearchMissedTest, ALongListListsItsDaysInOrder)
{
    const BirthdayList list = longListOnEveryDay();
    const QDate today(2025, 1, 4);
    const MissedBirthdays onTwoThreads = test::searchMissed("04.01.2024", list, today);
    const MissedBirthdays onOneThread = test::searchMissed("04.01.2024", list, today, Parallelism::OneThread);
    QByteArray dayByDay;
    for (QDate day = QDate(2024, 1, 5); day < today; day = day.addDays(1))
        dayByDay += test::searchMissed(DateToStr(day.addDays(-1)), list, day.addDays(1), Parallelism::OneThread).days.join();
    EXPECT_GT(linesOf(dayByDay).size(), 55000);
    EXPECT_EQ(onTwoThreads.days.join(), dayByDay);
    EXPECT_EQ(onOneThread.days.join(), dayByDay);
    EXPECT_EQ(onTwoThreads.caption, onOneThread.caption);
}

class EvaluateListTest : public testing::Test {
protected:
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it. The path alone creates no file;
    // each test writes its own list or leaves it missing.
    QString listPath = dir.filePath("KERBELIN.TXT");
    // Filled by reference, so what was found before an error is still here after evaluate()
    // returns.
    ListEvaluation found;

    QString evaluate(const QString &lastCall, QDate today, Parallelism parallelism = Parallelism::BySize)
    {
        return thrownMessage([&] { EvaluateList(listPath, today, LeapDayRule::OnFeb28, lastCall, found, parallelism); });
    }
};

TEST_F(EvaluateListTest, TypicalStart)
{
    writeFile(listPath, "Hans Otto Meier,12.3.1950\nAnna Berg,20.3.1980\nOtto,10.3.1970\n");
    EXPECT_EQ(evaluate("09.03.2024", QDate(2024, 3, 12)), "");
    EXPECT_EQ(found.today.lines, QStringList{"Hans Otto Meier  74 Jahre"});
    EXPECT_EQ(found.today.spokenKeys, QStringList{"Meier"});
    // Otto appears twice in this evaluation: as upcoming on 10 March 2025 at 55, and below as
    // missed on 10 March 2024 at 54.
    EXPECT_EQ(found.upcoming, (QStringList{"Anna Berg  44 Jahre am 20.03.", "Otto  55 Jahre am 10.03."}));
    EXPECT_EQ(linesOf(found.missed.days.join()), QStringList{"Otto  54 Jahre am 10.03."});
    EXPECT_EQ(found.missed.caption, "verschlafene Termine seit 09.03.2024");
    EXPECT_TRUE(found.skippedLines.isEmpty());
    EXPECT_TRUE(found.listHasLines);
}

// The list is never written, so the read fails before any scan and the results stay as they were
// constructed.
TEST_F(EvaluateListTest, MissingListFindsNothing)
{
    EXPECT_EQ(evaluate("09.03.2024", QDate(2024, 3, 12)), "Datei nicht gefunden: " + listPath);
    EXPECT_TRUE(found.today.lines.isEmpty() && found.upcoming.isEmpty() && found.missed.days.isEmpty());
    EXPECT_EQ(found.missed.caption, QString());
    EXPECT_FALSE(found.listHasLines);
}

TEST_F(EvaluateListTest, SkippedLinesSurviveALaterFailure)
{
    writeFile(listPath, "Hans Meier,\nGrete,12.3.1960\n");
    // The last call is needed only by the missed search, so its error must not undo today's
    // birthdays or the report of the bad line.
    EXPECT_EQ(evaluate("kein Datum", QDate(2024, 3, 12)), "'kein Datum' ist kein gültiges Datum");
    EXPECT_EQ(found.today.lines, QStringList{"Grete  64 Jahre"});
    // Grete's birthday is today, which is never upcoming, so this is empty whether or not the
    // upcoming search had already run.
    EXPECT_EQ(found.upcoming.size(), 0);
    ASSERT_EQ(found.skippedLines.count, 1);
    EXPECT_EQ(found.skippedLines.shown[0].lineNumber, 1);
}

// A name that begins with U+FEFF (a zero-width no-break space pasted from a web page) keeps it in
// every result and in the report of a bad line; only the file's own byte order mark is skipped.
TEST_F(EvaluateListTest, ANameThatBeginsWithUFEFFKeepsIt)
{
    // The file begins with the mark twice: the first belongs to the file, the second to Anna's
    // name. The literals are split before Anna and Eva because A and E are hex digits and would
    // extend the \xBF escape.
    writeFile(listPath,
              "\xEF\xBB\xBF\xEF\xBB\xBF"
              "Anna,12.3.1990\n\xEF\xBB\xBFOtto,13.3.1990\n\xEF\xBB\xBF"
              "Eva,11.3.1990\n\xEF\xBB\xBFHans,\n");
    EXPECT_EQ(evaluate("10.03.2024", QDate(2024, 3, 12)), "");
    const QString mark(QChar::ByteOrderMark);
    EXPECT_EQ(found.today.lines, QStringList{mark + "Anna  34 Jahre"});
    EXPECT_EQ(found.upcoming.first(), mark + "Otto  34 Jahre am 13.03.");
    // Compared as raw bytes, which shows that the missed days are UTF-8 and that the last line has
    // its line end too.
    EXPECT_EQ(found.missed.days.join(),
              "\xEF\xBB\xBF"
              "Eva  34 Jahre am 11.03.\n");
    ASSERT_EQ(found.skippedLines.count, 1);
    EXPECT_EQ(found.skippedLines.shown[0].text, mark + "Hans,");
}

// A bad line is reported with its text, however many CR characters come before it.
TEST_F(EvaluateListTest, ABadLineAfterManyCRsIsReportedWithItsText)
{
    writeFile(listPath, QByteArray(5000, '\r') + "Hans Meier,\nAnna,12.3.1990\n");
    EXPECT_EQ(evaluate("", QDate(2024, 3, 12)), "");
    ASSERT_EQ(found.skippedLines.count, 1);
    EXPECT_EQ(found.skippedLines.shown[0].text, "Hans Meier,");
    EXPECT_EQ(found.today.lines, QStringList{"Anna  34 Jahre"});
}

// A year is cut by characters: one outside the BMP stays whole in the message and the line
// keeps its place, as a line in UTF-8 and one in the list's ASCII stretch alike.
TEST_F(EvaluateListTest, AYearWithAnEmojiIsReportedWhole)
{
    // The emoji is one character but four bytes in UTF-8 and two units in a QString, so a cut that
    // counted either could split it. The first and third lines are plain ASCII, the second is not.
    writeFile(listPath, "Anna,12.3.1990\nA,1.2.555\xF0\x9F\x98\x80\nB,1.2.55x5\n");
    EXPECT_EQ(evaluate("", QDate(2024, 3, 12)), "");
    ASSERT_EQ(found.skippedLines.count, 2);
    EXPECT_EQ(found.skippedLines.shown[0].lineNumber, 2);
    EXPECT_EQ(found.skippedLines.shown[0].message, "'555😀' ist kein gültiger Integerwert");
    EXPECT_EQ(found.skippedLines.shown[1].message, "'55x5' ist kein gültiger Integerwert");
}

// Every step's two-thread path finds what the plain one-thread path finds, on a short list and on
// a long one, whose missed year has tens of thousands of lines.
TEST_F(EvaluateListTest, TheThreadedPathsFindWhatThePlainPathFinds)
{
    for (const QByteArray &content :
         {QByteArray("Hans Meier,\nAnna,4.1.1990\nOtto,\xfc,5.1.80\nGrete,3.1.1960\n"), longListContent()}) {
        writeFile(listPath, content);
        found = ListEvaluation();
        ListEvaluation plain;
        EvaluateList(listPath, QDate(2025, 1, 4), LeapDayRule::OnFeb28, "04.01.2024", plain, Parallelism::OneThread);
        EXPECT_EQ(evaluate("04.01.2024", QDate(2025, 1, 4), Parallelism::TwoThreads), "");
        EXPECT_EQ(found.today.lines, plain.today.lines);
        EXPECT_EQ(found.today.spokenKeys, plain.today.spokenKeys);
        EXPECT_EQ(found.upcoming, plain.upcoming);
        EXPECT_TRUE(found.missed.days == plain.missed.days); // not printed: a year of lines
        EXPECT_EQ(FormatSkippedLines(found.skippedLines), FormatSkippedLines(plain.skippedLines));
        EXPECT_FALSE(plain.missed.days.isEmpty());
    }
}

// A list of exactly `bytes` bytes, or of `lines` lines, of birthdays on every day of the year:
// names with umlauts, CR LF now and then, a date of another form or a bad year here and there.
QByteArray listOnEveryDay(qsizetype bytes, qsizetype lines = -1)
{
    QByteArray content;
    const auto lineAt = [](qsizetype i) {
        const QDate birthday = QDate(1940, 1, 1).addDays(i % 366).addYears(i % 70);
        QByteArray date = birthday.toString(u"d.M.yyyy").toLatin1();
        if (i % 997 == 0)
            date = birthday.toString(u"dd. MM. yy").toLatin1(); // the general way
        if (i % 5003 == 0)
            date = "1.2.19x0"; // a bad line
        return "J\xc3\xbcrgen Nr. " + QByteArray::number(i) + ',' + date + (i % 7 == 0 ? "\r\n" : "\n");
    };
    for (qsizetype i = 0; lines >= 0 ? i < lines : content.size() < bytes - 64; ++i)
        content += lineAt(i);
    if (lines < 0) // the last line's name long enough for the size
        content += "Otto " + QByteArray(bytes - content.size() - 16, 'o') + ",12.3.1950\n";
    return content;
}

// Each step finds what the plain path finds on either side of where it turns to several threads:
// the read in pieces, the parsing in parts, the missed days (the day index's huge pages begin
// where the parts do).
TEST_F(EvaluateListTest, EachStepFindsWhatThePlainPathFindsOnEitherSideOfItsThreshold)
{
    const QByteArray lists[] = {listOnEveryDay(ReadInHalvesFrom - 1),          listOnEveryDay(ReadInHalvesFrom),
                                listOnEveryDay(ParseInPartsFrom - 1),          listOnEveryDay(ParseInPartsFrom),
                                listOnEveryDay(0, MissedOnTwoThreadsFrom - 1), listOnEveryDay(0, MissedOnTwoThreadsFrom)};
    EXPECT_EQ(lists[1].size(), ReadInHalvesFrom);
    EXPECT_EQ(lists[3].size(), ParseInPartsFrom);
    for (const QByteArray &content : lists) {
        writeFile(listPath, content);
        ListEvaluation plain;
        EvaluateList(listPath, QDate(2025, 3, 12), LeapDayRule::OnFeb28, "12.03.2024", plain, Parallelism::OneThread);
        found = ListEvaluation();
        EXPECT_EQ(evaluate("12.03.2024", QDate(2025, 3, 12), Parallelism::BySize), "");
        EXPECT_EQ(found.today.lines, plain.today.lines);
        EXPECT_EQ(found.today.spokenKeys, plain.today.spokenKeys);
        EXPECT_EQ(found.upcoming, plain.upcoming);
        EXPECT_TRUE(found.missed.days == plain.missed.days) << content.size(); // not printed: a year of lines
        EXPECT_EQ(FormatSkippedLines(found.skippedLines), FormatSkippedLines(plain.skippedLines));
        EXPECT_FALSE(plain.today.lines.isEmpty());
        EXPECT_GT(plain.skippedLines.count, 0);
    }
}

// With no thread to be had (a process limit reached), each step falls back to one thread.
TEST_F(EvaluateListTest, NoSecondThreadFallsBackToOne)
{
    writeFile(listPath, longListContent());
    QFile::setPermissions(
        dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther); // for nobody
    ListEvaluation plain;
    EvaluateList(listPath, QDate(2025, 1, 4), LeapDayRule::OnFeb28, "04.01.2024", plain, Parallelism::OneThread);
    const QString outcome = test::messageInChild(
        [] {
            test::becomeNobody();
            const rlimit none{0, 0};
            setrlimit(RLIMIT_NPROC, &none);
        },
        [&] {
            EvaluateList(listPath, QDate(2025, 1, 4), LeapDayRule::OnFeb28, "04.01.2024", found, Parallelism::TwoThreads);
            if (found.missed.days != plain.missed.days || found.upcoming != plain.upcoming)
                throw FileError(EIO, "not what one thread finds");
        });
    EXPECT_EQ(outcome, "");
}

} // namespace
