#include "core/conversions.h"
#include "core/datetext.h"
#include "core/scans.h"

#include "support/test_support.h"

#include <QTemporaryDir>

using namespace kerbelin;
using kerbelin::test::RecordingResults;
using kerbelin::test::thrownMessage;
using kerbelin::test::writeFile;

namespace {

// The state a start has for `today` before the scans run.
ProgramState stateFor(QDate today, const QString &lastCall = {})
{
    ProgramState state;
    state.TodayText = DateToStr(today);
    state.CurrentYear = today.year();
    state.TargetKey = DayKey(state.TodayText).toString();
    state.LastCallText = lastCall;
    return state;
}

BirthdayList listOf(const char *content) { return BirthdayList(QByteArray(content), 2026); }

TEST(ScanTodayTest, EmptyListKeepsTheEarlierCount)
{
    ProgramState state = stateFor(QDate(2024, 3, 12));
    RecordingResults results;
    ScanToday(state, listOf(""), results);
    EXPECT_TRUE(results.today.isEmpty());
    EXPECT_EQ(state.AnnounceNext, 1);
    EXPECT_EQ(state.AnnounceCount, 0);
    EXPECT_EQ(results.announcementRequests, 0);
}

TEST(ScanTodayTest, NoBirthdayToday)
{
    ProgramState state = stateFor(QDate(2024, 3, 12));
    RecordingResults results;
    ScanToday(state, listOf("Hans,1.2.1950\nGrete,13.3.1960\n"), results);
    EXPECT_TRUE(results.today.isEmpty());
    EXPECT_EQ(state.AnnounceNext, 1);
    EXPECT_EQ(state.AnnounceCount, 1);
    EXPECT_EQ(results.announcementRequests, 0);
}

TEST(ScanTodayTest, BirthdaysInFileOrderWithTheirKeys)
{
    ProgramState state = stateFor(QDate(2024, 3, 12));
    RecordingResults results;
    ScanToday(state, listOf("Hans Otto Meier,12.3.1950\nAnna,1.1.1990\nDr. Eva Maria Roth,12,03,2000\n"), results);
    EXPECT_EQ(results.today, (QStringList{"Hans Otto Meier  74 Jahre", "Dr. Eva Maria Roth  24 Jahre"}));
    EXPECT_EQ(state.AnnounceQueue, (QStringList{"Meier", "Maria Roth"}));
    EXPECT_EQ(state.AnnounceNext, 3);
    EXPECT_EQ(state.AnnounceCount, 3);
    EXPECT_GT(results.announcementRequests, 0);
}

TEST(ScanTodayTest, EveryKeyOfAFullDayIsQueued)
{
    QByteArray content;
    for (int i = 1; i <= 12; ++i)
        content += "Person Nummer P" + QByteArray::number(i) + ",12.3.1980\n";
    ProgramState state = stateFor(QDate(2024, 3, 12));
    RecordingResults results;
    ScanToday(state, BirthdayList(content, 2026), results);
    EXPECT_EQ(results.today.size(), 12);
    ASSERT_EQ(state.AnnounceQueue.size(), 12);
    EXPECT_EQ(state.AnnounceQueue.last(), "P12");
    EXPECT_EQ(state.AnnounceCount, 13);
}

TEST(ScanTodayTest, ABadLineNoLongerHidesTheOthers)
{
    ProgramState state = stateFor(QDate(2024, 3, 12));
    RecordingResults results;
    const BirthdayList list = listOf("Hans Meier,\nGrete,12.3.1960\n");
    ScanToday(state, list, results);
    EXPECT_EQ(results.today, QStringList{"Grete  64 Jahre"});
    EXPECT_EQ(list.errors().size(), 1);
}

TEST(ScanTodayTest, LeapDayOnlyInLeapYears)
{
    const BirthdayList list = listOf("Lena,29.2.1960\n");
    for (const auto &[day, lines] : {std::pair{QDate(2024, 2, 29), 1}, std::pair{QDate(2023, 2, 28), 0},
                                     std::pair{QDate(2023, 3, 1), 0}}) {
        ProgramState state = stateFor(day);
        RecordingResults results;
        ScanToday(state, list, results);
        EXPECT_EQ(results.today.size(), lines) << day.toString().toStdString();
    }
}

TEST(SearchUpcomingTest, StopsOnTheDayOfTheFifthBirthday)
{
    ProgramState state = stateFor(QDate(2024, 3, 12));
    RecordingResults results;
    SearchUpcoming(state, listOf("F,20.3.1990\nA,13.3.1990\nToday,12.3.1990\nB,14.3.1990\nC,16.3.1990\n"
                                 "D,18.3.1990\nE,19.3.1990\n"),
                   QDate(2024, 3, 12), results);
    EXPECT_EQ(results.upcoming, (QStringList{"A  34 Jahre am 13.03.", "B  34 Jahre am 14.03.", "C  34 Jahre am 16.03.",
                                         "D  34 Jahre am 18.03.", "E  34 Jahre am 19.03."}));
    EXPECT_EQ(state.TodayText, "19.03.2024");
    EXPECT_EQ(state.DayOffset, 8);
    EXPECT_EQ(state.UpcomingCount, 6);
}

TEST(SearchUpcomingTest, FifthBirthdaySharingItsDayListsAll)
{
    ProgramState state = stateFor(QDate(2024, 3, 12));
    RecordingResults results;
    SearchUpcoming(state, listOf("A,13.3.1990\nB,14.3.1990\nC,15.3.1990\nD,16.3.1990\nE1,17.3.1990\nE2,17.3.1991\n"
                                 "F,18.3.1990\n"),
                   QDate(2024, 3, 12), results);
    EXPECT_EQ(results.upcoming.size(), 6);
    EXPECT_EQ(results.upcoming.last(), "E2  33 Jahre am 17.03.");
}

TEST(SearchUpcomingTest, ShortListsSearchOneYearAndListEachEntryOnce)
{
    const std::pair<const char *, QStringList> cases[] = {
        {"", {}},
        {"Hans,12.3.1950\n", {}}, // today's birthday is not upcoming, not even next year
        {"Hans,13.3.1950\nOtto,11.3.1960\nNoDate\n", {"Hans  74 Jahre am 13.03.", "Otto  65 Jahre am 11.03."}},
    };
    for (const auto &[content, lines] : cases) {
        ProgramState state = stateFor(QDate(2024, 3, 12));
        RecordingResults results;
        SearchUpcoming(state, listOf(content), QDate(2024, 3, 12), results);
        EXPECT_EQ(results.upcoming, lines) << content;
        EXPECT_EQ(state.TodayText, "11.03.2025") << content; // the day before today's date next year
    }
}

TEST(SearchUpcomingTest, LeapDayAndTheNextYearsAges)
{
    const BirthdayList list = listOf("Lena,29.2.1960\nFuture,1.1.27\n");
    ProgramState state = stateFor(QDate(2026, 12, 15));
    RecordingResults results;
    SearchUpcoming(state, list, QDate(2026, 12, 15), results);
    // 2027 has no 29 February; a two-digit 27 is 1927, also when a day of 2027 is evaluated.
    EXPECT_EQ(results.upcoming, QStringList{"Future  100 Jahre am 01.01."});

    state = stateFor(QDate(2027, 12, 15));
    results = RecordingResults();
    SearchUpcoming(state, list, QDate(2027, 12, 15), results);
    EXPECT_EQ(results.upcoming, (QStringList{"Future  101 Jahre am 01.01.", "Lena  68 Jahre am 29.02."}));
}

struct MissedCase {
    const char *name;
    friend void PrintTo(const MissedCase &c, std::ostream *out) { *out << c.name; }
    QDate today;
    QString lastCall;
    QStringList missed;
    QString caption;
};

class SearchMissedTest : public testing::TestWithParam<MissedCase> {};

const char MissedList[] =
    "Dezember,30.12.1950\n"
    "Silvester,31.12.1960\n"
    "Neujahr,1.1.1970\n"
    "Zweiter,2.1.1980\n"
    "Dritter,3.1.1990\n"
    "Vierter,4.1.2000\n";

TEST_P(SearchMissedTest, ListsTheDaysSinceTheLastCall)
{
    const MissedCase &c = GetParam();
    ProgramState state = stateFor(c.today, c.lastCall);
    RecordingResults results;
    SearchMissed(state, listOf(MissedList), c.today, results);
    EXPECT_EQ(results.missed, c.missed);
    EXPECT_EQ(results.missedCaption, c.caption);
}

INSTANTIATE_TEST_SUITE_P(Table, SearchMissedTest, testing::Values(
    MissedCase{"Yesterday", QDate(2025, 1, 4), "03.01.2025", {"Dritter  35 Jahre am 03.01."},
               "verschlafene Termine seit 03.01.2025"},
    MissedCase{"ThreeDaysAgoInOrder", QDate(2025, 1, 4), "01.01.2025",
               {"Neujahr  55 Jahre am 01.01.", "Zweiter  45 Jahre am 02.01.", "Dritter  35 Jahre am 03.01."},
               "verschlafene Termine seit 01.01.2025"},
    MissedCase{"JanuaryAfterDecember", QDate(2025, 1, 2), "30.12.2024",
               {"Dezember  74 Jahre am 30.12.", "Silvester  64 Jahre am 31.12.", "Neujahr  55 Jahre am 01.01."},
               "verschlafene Termine seit 30.12.2024"},
    MissedCase{"NothingInBetween", QDate(2025, 3, 1), "10.02.2025", {}, "verschlafene Termine seit 10.02.2025"},
    MissedCase{"LastCallToday", QDate(2025, 1, 4), "04.01.2025", {}, QString()},
    MissedCase{"LastCallAfterToday", QDate(2025, 1, 4), "01.01.2026", {}, QString()},
    MissedCase{"NoCallRecordedYet", QDate(2025, 1, 4), "", {}, QString()},
    MissedCase{"LongAgoSearchesTheLastYear", QDate(2025, 1, 3), "01.01.2020",
               {"Vierter  24 Jahre am 04.01.", "Dezember  74 Jahre am 30.12.", "Silvester  64 Jahre am 31.12.",
                "Neujahr  55 Jahre am 01.01.", "Zweiter  45 Jahre am 02.01."},
               "verschlafene Termine seit 01.01.2020"}),
    kerbelin::test::RowName());

TEST(SearchMissedTest2, LastCallThatIsNoDateFails)
{
    ProgramState state = stateFor(QDate(2025, 1, 4), "3.1.25x");
    RecordingResults results;
    EXPECT_EQ(thrownMessage([&] { SearchMissed(state, listOf(MissedList), QDate(2025, 1, 4), results); }),
              "'3.1.25x' ist kein gültiges Datum");
    EXPECT_EQ(results.missedCaption, QString());
    EXPECT_TRUE(results.missed.isEmpty());
}

class EvaluateListTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString listPath = dir.filePath("KERBELIN.TXT");
    RecordingResults results;
    QList<ListLineError> skipped;

    QString evaluate(ProgramState &state, QDate today)
    {
        return thrownMessage([&] { EvaluateList(state, listPath, today, results, skipped); });
    }
};

TEST_F(EvaluateListTest, TypicalStart)
{
    writeFile(listPath, "Hans Otto Meier,12.3.1950\nAnna Berg,20.3.1980\nOtto,10.3.1970\n");
    ProgramState state = stateFor(QDate(2024, 3, 12), "09.03.2024");
    EXPECT_EQ(evaluate(state, QDate(2024, 3, 12)), "");
    EXPECT_EQ(results.today, QStringList{"Hans Otto Meier  74 Jahre"});
    EXPECT_EQ(state.AnnounceQueue, QStringList{"Meier"});
    EXPECT_EQ(results.upcoming, (QStringList{"Anna Berg  44 Jahre am 20.03.", "Otto  55 Jahre am 10.03."}));
    EXPECT_EQ(results.missed, QStringList{"Otto  54 Jahre am 10.03."});
    EXPECT_EQ(results.missedCaption, "verschlafene Termine seit 09.03.2024");
    EXPECT_TRUE(skipped.isEmpty());
}

TEST_F(EvaluateListTest, MissingListChangesNothing)
{
    ProgramState state = stateFor(QDate(2024, 3, 12), "09.03.2024");
    EXPECT_EQ(evaluate(state, QDate(2024, 3, 12)), "Datei nicht gefunden");
    EXPECT_TRUE(results.today.isEmpty() && results.upcoming.isEmpty() && results.missed.isEmpty());
    EXPECT_EQ(state.AnnounceNext, 0);
    EXPECT_EQ(results.missedCaption, QString());
}

TEST_F(EvaluateListTest, SkippedLinesSurviveALaterFailure)
{
    writeFile(listPath, "Hans Meier,\nGrete,12.3.1960\n");
    ProgramState state = stateFor(QDate(2024, 3, 12), "kein Datum");
    EXPECT_EQ(evaluate(state, QDate(2024, 3, 12)), "'kein Datum' ist kein gültiges Datum");
    EXPECT_EQ(results.today, QStringList{"Grete  64 Jahre"});
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped[0].lineNumber, 1);
}

} // namespace
