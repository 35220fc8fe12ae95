// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/conversions.h"

#include "support/test_support.h"

#include <QLocale>

using namespace kerbelin;
using kerbelin::test::thrownMessage;

namespace {

// Checks how dates and integers turn into text and back. Table rows pair a text with the value it
// must give, and an invalid QDate or an empty optional marks a text that must be refused.
// StrToDate and StrToInt report a refusal by throwing a German message that quotes the text, while
// ParseInteger returns an empty optional. The date rows pass 2026 as the reference year, so their
// results do not depend on the day of the run.
TEST(ConversionsTest, DateToStrIsGermanWhateverTheLocale)
{
    // A US default locale would show up in the result if the conversion took its format or
    // separators from it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DateToStr(QDate(2024, 3, 5)), "05.03.2024");
    EXPECT_EQ(DateToStr(QDate(2025, 12, 14)), "14.12.2025");
    // The default locale is shared by the whole process, so tests that run later would inherit the
    // US one. A failed EXPECT_EQ above does not skip this line.
    QLocale::setDefault(QLocale::c());
}

struct DateCase : kerbelin::test::NamedCase {
    QString text;
    QDate expected; // invalid: the text is rejected
};

class StrToDateTest : public testing::TestWithParam<DateCase> {};

TEST_P(StrToDateTest, AcceptsTheGermanFormsOnly)
{
    const DateCase &c = GetParam();
    if (c.expected.isValid()) {
        EXPECT_EQ(StrToDate(c.text, 2026), c.expected);
    } else {
        EXPECT_EQ(thrownMessage([&] { StrToDate(c.text, 2026); }), QStringLiteral("'%1' ist kein gültiges Datum").arg(c.text));
    }
}

// With 2026 as reference, "24" becomes 2024 but "50" becomes 1950, since 2050 is still to come.
// "29.02.2023" has the right form but names no real day, so form alone is not enough. A leading
// blank is refused here, though ParseInteger accepts one.
INSTANTIATE_TEST_SUITE_P(Table, StrToDateTest,
                         testing::Values(DateCase{"Normal", "15.03.2024", QDate(2024, 3, 15)},
                                         DateCase{"ShortDayAndMonth", "5.3.2024", QDate(2024, 3, 5)},
                                         DateCase{"TwoDigitYear", "05.03.24", QDate(2024, 3, 5)},
                                         DateCase{"TwoDigitYearOfTheLastCentury", "05.03.50", QDate(1950, 3, 5)},
                                         DateCase{"LeapDay", "29.02.2024", QDate(2024, 2, 29)}, DateCase{"Empty", "", QDate()},
                                         DateCase{"NoLeapDay", "29.02.2023", QDate()},
                                         DateCase{"NoSuchMonth", "01.13.2024", QDate()},
                                         DateCase{"DayZero", "00.01.2024", QDate()}, DateCase{"Iso", "2024-03-15", QDate()},
                                         DateCase{"NoYear", "1.2.", QDate()}, DateCase{"ThreeDigitYear", "1.2.195", QDate()},
                                         DateCase{"TrailingText", "15.03.2024x", QDate()},
                                         DateCase{"Blank", " 15.03.2024", QDate()}, DateCase{"Letters", "ab.cd.efgh", QDate()}),
                         kerbelin::test::RowName());

struct IntegerCase : kerbelin::test::NamedCase {
    QString text;
    std::optional<qint32> expected;
};

class ParseIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerTest, FollowsTheIntegerSyntax)
{
    EXPECT_EQ(ParseInteger(GetParam().text), GetParam().expected);
}

// Hex may fill all 32 bits and is then read as signed: $FFFFFFFF gives -1, while $100000000 needs
// a 33rd bit and is refused. Decimal must fit the signed range, so 2147483648 is refused. Blanks
// may lead but not trail, and a tab does not count as one.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseIntegerTest,
    testing::Values(IntegerCase{"Decimal", "1950", 1950}, IntegerCase{"LeadingBlanks", "  42", 42},
                    IntegerCase{"Minus", "-5", -5}, IntegerCase{"Plus", "+7", 7}, IntegerCase{"Dollar", "$1F", 31},
                    IntegerCase{"LowerX", "x10", 16}, IntegerCase{"UpperX", "X10", 16}, IntegerCase{"ZeroX", "0x2A8", 680},
                    IntegerCase{"ZeroUpperX", "0X2a8", 680}, IntegerCase{"NegativeHex", "-$10", -16},
                    IntegerCase{"HexWrapsIntoSign", "$FFFFFFFF", -1}, IntegerCase{"Largest", "2147483647", 2147483647},
                    IntegerCase{"Smallest", "-2147483648", std::numeric_limits<qint32>::min()},
                    IntegerCase{"Empty", "", std::nullopt}, IntegerCase{"BlanksOnly", "  ", std::nullopt},
                    IntegerCase{"SignOnly", "-", std::nullopt}, IntegerCase{"MinusInside", "19-5", std::nullopt},
                    IntegerCase{"Dot", "2.19", std::nullopt}, IntegerCase{"TrailingBlank", "12 ", std::nullopt},
                    IntegerCase{"Tab", "\t5", std::nullopt}, IntegerCase{"HexPrefixOnly", "0x", std::nullopt},
                    IntegerCase{"DollarOnly", "$", std::nullopt}, IntegerCase{"TooLarge", "2147483648", std::nullopt},
                    IntegerCase{"HexTooLarge", "$100000000", std::nullopt}, IntegerCase{"Letters", "abc", std::nullopt},
                    IntegerCase{"ArabicDigits", QString::fromUtf8("١٢"), std::nullopt}),
    kerbelin::test::RowName());

// The message quotes the text as given, so an empty text shows up as ''.
TEST(ConversionsTest, StrToIntNamesTheText)
{
    EXPECT_EQ(StrToInt(u"1950"), 1950);
    EXPECT_EQ(thrownMessage([] { StrToInt(u""); }), "'' ist kein gültiger Integerwert");
    EXPECT_EQ(thrownMessage([] { StrToInt(u"2.19"); }), "'2.19' ist kein gültiger Integerwert");
}

} // namespace
