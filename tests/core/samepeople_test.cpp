// SPDX-License-Identifier: GPL-3.0-or-later
// Two entries on one day that probably name one person: the import leaves the second out, and a
// contact beside the list shows once.
#include "core/samepeople.h"

#include "support/test_support.h"

using namespace kerbelin;

namespace {

// One row of the table: two names and whether they must count as one person. The inner braces in
// each row fill the NamedCase base, so the row's name comes before the two strings.
struct PairCase : kerbelin::test::NamedCase {
    QString first, second;
    bool same;
};

class SamePeopleTest : public testing::TestWithParam<PairCase> {};

// Each row runs as a test of its own and asks in both orders, because the shorter name may be in
// either argument: "Ingrid Schulz" stands in "Mama Ingrid Schulz", never the reverse.
TEST_P(SamePeopleTest, OneNameStandsInTheOtherIgnoringCaseAndTitles)
{
    const PairCase &row = GetParam();
    EXPECT_EQ(ProbablySamePerson(row.first, row.second), row.same);
    EXPECT_EQ(ProbablySamePerson(row.second, row.first), row.same) << "either way round";
}

// The false rows mark the limits of the match. "Anna" is found inside "Hanna" once case is
// ignored, so only whole words may count; "Prof. Dr." has no word left without its titles, and an
// empty remainder must match nobody.
INSTANTIATE_TEST_SUITE_P(
    Table, SamePeopleTest,
    testing::Values(PairCase{{"Equal"}, "Ingrid Schulz", "Ingrid Schulz", true},
                    PairCase{{"WithAWordBefore"}, "Ingrid Schulz", "Mama Ingrid Schulz", true},
                    PairCase{{"OtherCase"}, "katrin WAGNER", "Schwester Katrin Wagner", true},
                    PairCase{{"Titles"}, "Dr. Ingrid Schulz", "Mama Ingrid Schulz", true},
                    PairCase{{"TitlesOnly"}, "Prof. Dr.", "Dr. Hans Meier", false},
                    PairCase{{"PartOfAWord"}, "Anna", "Hanna Berg", false},
                    PairCase{{"WordsApart"}, "Ingrid Schulz", "Ingrid Maria Schulz", false},
                    PairCase{{"OtherPerson"}, "Katrin Wagner", "Karin Wagner", false},
                    PairCase{{"BothAnniversaries"}, "Hochzeitstag Ingrid Schulz", "Hochzeitstag Ingrid und Peter Schulz", false},
                    PairCase{{"AnniversaryWithTitle"}, "Hochzeitstag Schulz", "Hochzeitstag Dr. Schulz", true},
                    PairCase{{"AnniversaryAndBirthday"}, "Hochzeitstag Ingrid Schulz", "Ingrid Schulz", false},
                    PairCase{{"Empty"}, "", "Ingrid Schulz", false}),
    kerbelin::test::RowName());

TEST(SamePeopleTest, AnAnniversaryIsNamedSo)
{
    EXPECT_TRUE(IsAnniversary(u"Hochzeitstag Ingrid Schulz"));
    EXPECT_TRUE(IsAnniversary(u"  hochzeitstag Schulz"));
    // The word has to end where "Hochzeitstag" ends; a longer word that merely begins with it is
    // no anniversary.
    EXPECT_FALSE(IsAnniversary(u"Hochzeitstagfeier"));
    EXPECT_FALSE(IsAnniversary(u"Ingrid Schulz"));
}

} // namespace

namespace {

// The list's lines stay as they are, with their numbers; an entry from beside it is added unless
// the list, or an entry before it, has that person on that day.
TEST(ListWithEntriesBesideTest, TheListsLineWinsAndKeepsItsPlace)
{
    // The list is given as raw file bytes, the entries as decoded text, and the joined result is
    // expected in UTF-8. "eva buch,16.12." is left out although it has no year, so day and month
    // decide. Added lines end in LF even behind a CR LF line. Text from the Ctrl-Z on is dropped,
    // as entries added behind it would lie past the list's end.
    const struct {
        const char *name;
        QByteArray list;
        QStringList entries;
        QByteArray joined;
    } rows[] = {
        {"NoEntries", "Anna,1.2.1990\n", {}, "Anna,1.2.1990\n"},
        {"AFinalLineWithoutLineEnd", "Anna,1.2.1990", {"Eva Buch,16.12.1960"}, "Anna,1.2.1990\nEva Buch,16.12.1960\n"},
        {"ThePersonTypedLonger",
         "Mama Ingrid Schulz,20.12.1950\n",
         {"Ingrid Schulz,20.12.1950", "Ingrid Schulz,21.12.1950"},
         "Mama Ingrid Schulz,20.12.1950\nIngrid Schulz,21.12.1950\n"},
        {"TwoBooksOnePerson",
         "",
         {"Eva Buch,16.12.1960", "eva buch,16.12.", "Hochzeitstag Eva Buch,16.12.1985"},
         "Eva Buch,16.12.1960\nHochzeitstag Eva Buch,16.12.1985\n"},
        {"Windows1252BecomesUtf8",
         "J\xfcrgen,24.12.1988\r\n",
         {"Anna Schröder,24.12.1988", "Jürgen Schröder,24.12.1988"},
         "J\xc3\xbcrgen,24.12.1988\r\nAnna Schröder,24.12.1988\n"},
        {"ByteOrderMarkAndEndOfFileMark",
         "\xEF\xBB\xBFOtto,1.1.1950\n\x1AM\xfcll",
         {"Eva,2.2.1960"},
         "Otto,1.1.1950\nEva,2.2.1960\n"},
    };
    // The rows share one test, so a failure prints the row's name, and the remaining rows still
    // run.
    for (const auto &row : rows)
        EXPECT_EQ(ListWithEntriesBeside(row.list, row.entries, 2026), row.joined) << row.name;
}

} // namespace
