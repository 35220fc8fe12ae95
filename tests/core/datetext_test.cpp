// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datetext.h"

#include "support/test_support.h"

using namespace kerbelin;

namespace {

// Checks how a typed date becomes a normal form of day, month and year joined by two dots, and how
// that form is taken apart again. NormalizeEntryDateText pads, cuts and completes the parts
// without checking that they form a real date; DayKey and YearText then read the day with month
// and the year from the result. Lengths count whole characters, so a surrogate pair is never
// split.
struct TextCase : kerbelin::test::NamedCase {
    QString input;
    QString expected;
};

class NormalizeDateTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(NormalizeDateTextTest, GivesTheNormalForm)
{
    EXPECT_EQ(NormalizeEntryDateText(GetParam().input, 2026), GetParam().expected);
}

// The day ends at the first dot, the month at the next, and the rest is the year. Hence "1.2" has
// day 1, no month and year 2, and a text without a dot is all year. Day and month keep two
// characters and the year four: "123.4.19501" gives "12.04.1950". In the last row a lone half
// counts as one character and so does a pair, so the year keeps half, pair, half and x, and drops
// y.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalizeDateTextTest,
    testing::Values(
        TextCase{"Normal", "15.03.2024", "15.03.2024"}, TextCase{"OneDigitDayAndMonth", "5.3.2024", "05.03.2024"},
        TextCase{"TwoDigitYear", "15.03.24", "15.03.2024"}, TextCase{"LongPartsAreCut", "123.4.19501", "12.04.1950"},
        TextCase{"TrailingTextIgnored", "1.2.1950.x", "01.02.1950"}, TextCase{"OneDigitYearKept", "1.2.5", "01.02.5"},
        TextCase{"NoYear", "1.2.", "01.02."}, TextCase{"NoDay", ".5.1950", ".05.1950"}, TextCase{"NoDot", "1985", "..1985"},
        TextCase{"NoDotKeepsFourCharacters", "abcdefgh", "..abcd"}, TextCase{"Empty", "", ".."},
        TextCase{"MinusYearTakes19", "1.2.-5", "01.02.19-5"}, TextCase{"IsoFormatNotSupported", "2024-03-15", "..2024"},
        TextCase{"DotsStayInTheYear", "1.2.3.4", "01.02.3.4"}, TextCase{"OneDotOnly", "1.2", "01..2"},
        TextCase{"ThreeDigitYearKept", "1.2.195", "01.02.195"}, TextCase{"UmlautCountsAsOneCharacter", "ü.2.1950", "0ü.02.1950"},
        // A character outside the BMP is two UTF-16 units and counts as one character.
        TextCase{"EmojiInTheYearKeptWhole", "1.2.555😀", "01.02.555😀"},
        TextCase{"EmojiAloneIsAPaddedDay", "😀.2.1950", "0😀.02.1950"},
        TextCase{"EmojisCutAfterTwoCharacters", "😀😀😀.😀😀😀.1950", "😀😀.😀😀.1950"},
        TextCase{"TwoEmojisAreATwoCharacterYear", "1.2.😀😀", "01.02.20😀😀"}, TextCase{"NoDotKeepsFourEmojis", "😀😀😀😀😀", "..😀😀😀😀"},
        TextCase{"LoneHalvesCountAsCharacters", QString::fromUtf16(u"1.2.\xD83D\xD83D\xDE00\xDE00xy"),
                 QString::fromUtf16(u"01.02.\xD83D\xD83D\xDE00\xDE00x")}),
    kerbelin::test::RowName());

struct EntryYearCase : kerbelin::test::NamedCase {
    QString input;
    // Passed in rather than read from the clock, so the century chosen for a two-digit year stays
    // the same on every run.
    int todayYear;
    QString expected;
};

class NormalizeEntryDateTextTest : public testing::TestWithParam<EntryYearCase> {};

TEST_P(NormalizeEntryDateTextTest, TwoDigitYearIsTheLatestUpToToday)
{
    EXPECT_EQ(NormalizeEntryDateText(GetParam().input, GetParam().todayYear), GetParam().expected);
}

// Two digits take the latest century that does not pass todayYear: 26 gives 2026 itself, but 27
// would be 2027 and so becomes 1927. Four digits stay even when they lie ahead, as 2050 does. Two
// characters that are not both digits still get a century: "-5" becomes "19-5" and "5a" becomes
// "205a".
INSTANTIATE_TEST_SUITE_P(Table, NormalizeEntryDateTextTest,
                         testing::Values(EntryYearCase{"Fifties", "1.2.50", 2026, "01.02.1950"},
                                         EntryYearCase{"RecentYear", "1.2.24", 2026, "01.02.2024"},
                                         EntryYearCase{"ThisYear", "1.2.26", 2026, "01.02.2026"},
                                         EntryYearCase{"NextYearIsACenturyAgo", "1.1.27", 2026, "01.01.1927"},
                                         EntryYearCase{"ZeroZero", "1.2.00", 2026, "01.02.2000"},
                                         EntryYearCase{"NinetyNine", "1.2.99", 2026, "01.02.1999"},
                                         EntryYearCase{"FourDigitsUnchanged", "1.2.2050", 2026, "01.02.2050"},
                                         EntryYearCase{"NotDigitsKeepTheTable", "1.2.-5", 2026, "01.02.19-5"},
                                         EntryYearCase{"DigitAndLetterKeepTheTable", "1.2.5a", 2026, "01.02.205a"}),
                         kerbelin::test::RowName());

TEST(DateTextTest, RenderingsOfOneDayShareTheKey)
{
    for (const QString &rendering : {QStringLiteral("15.03.2024"), QStringLiteral("15.3.2024"), QStringLiteral("15.03.24")}) {
        SCOPED_TRACE(rendering.toStdString());
        // Normalizing comes first because DayKey does not pad: the raw "15.3.2024" would not give
        // the key "15.03".
        const QString dateText = NormalizeEntryDateText(rendering, 2026);
        EXPECT_EQ(DayKey(dateText).toString(), "15.03");
        EXPECT_EQ(YearText(dateText).toString(), "2024");
    }
    // A text with a single dot is returned whole and unpadded, so this key differs from "05.03".
    EXPECT_EQ(DayKey(u"5.3").toString(), "5.3");
    EXPECT_EQ(YearText(u"01.02.").toString(), "");
    EXPECT_EQ(YearText(u"01.02.5").toString(), "5");
    EXPECT_EQ(DayKey(u"😀😀.😀😀.1950").toString(), "😀😀.😀😀");
    EXPECT_EQ(YearText(u"01.02.555😀").toString(), "555😀");
    // Four emojis take eight UTF-16 units, so the cut before x has to count characters, not units.
    EXPECT_EQ(YearText(u"0😀.02.😀😀😀😀x").toString(), "😀😀😀😀");
}

TEST(DateTextTest, CommasToDots)
{
    EXPECT_EQ(CommasToDots(u"1,2,1950"), "1.2.1950");
    EXPECT_EQ(CommasToDots(u"1.2.1950"), "1.2.1950");
    EXPECT_EQ(CommasToDots(u""), "");
    EXPECT_EQ(CommasToDots(u",,a,"), "..a.");
}

// Nothing is trimmed, padded or case-folded before comparing, so "5.03" and "05.03" match only
// once both are normalized.
TEST(DateTextTest, TextsEqualIsExact)
{
    EXPECT_TRUE(TextsEqual(u"05.03", u"05.03"));
    EXPECT_TRUE(TextsEqual(u"", u""));
    EXPECT_FALSE(TextsEqual(u"5.03", u"05.03"));
    EXPECT_FALSE(TextsEqual(u"abc", u"ABC"));
    EXPECT_FALSE(TextsEqual(u"05.03 ", u"05.03"));
}

} // namespace
