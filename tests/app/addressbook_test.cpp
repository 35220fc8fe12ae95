// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/addressbook.h"

#include "support/test_support.h"

using namespace kerbelin;
using kerbelin::test::readFixture;

namespace kerbelin {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in Contact's namespace. A
// failed comparison then shows "Anna Berg 20.3.1980"; without a year the date ends in ".0". Only
// the name and the date are printed, so contacts that differ elsewhere look alike in the message.
void PrintTo(const Contact &c, std::ostream *out)
{
    *out << c.name.toStdString() << ' ' << c.day << '.' << c.month << '.' << c.year;
}
} // namespace kerbelin

namespace {

struct BirthdayCase : kerbelin::test::NamedCase {
    QString text;
    // Empty where the text must be refused. In a contact that is expected, year 0 stands for a
    // birthday without a year.
    std::optional<Contact> birthday;
};

class ParseBirthdayTest : public testing::TestWithParam<BirthdayCase> {};

TEST_P(ParseBirthdayTest, ReadsEveryFormTheBooksWrite)
{
    EXPECT_EQ(ParseBirthday(GetParam().text), GetParam().birthday);
}

// The separator decides the order: "3/12/1950" has the month first, "12.03.1950" the day first,
// and both give 12 March. 29 February is accepted without a year, as some year has it, but refused
// for 1951, which has none.
INSTANTIATE_TEST_SUITE_P(Table, ParseBirthdayTest,
                         testing::Values(BirthdayCase{"IsoDate", "1950-03-12", Contact{{}, 1950, 3, 12}},
                                         BirthdayCase{"BasicDate", "19500312", Contact{{}, 1950, 3, 12}},
                                         BirthdayCase{"DateAndTime", "1950-03-12T00:00:00Z", Contact{{}, 1950, 3, 12}},
                                         BirthdayCase{"BasicDateAndTime", "19500312T000000", Contact{{}, 1950, 3, 12}},
                                         BirthdayCase{"NoYearBasic", "--0312", Contact{{}, 0, 3, 12}},
                                         BirthdayCase{"NoYearExtended", "--03-12", Contact{{}, 0, 3, 12}},
                                         BirthdayCase{"LeapDayWithoutYear", "--0229", Contact{{}, 0, 2, 29}},
                                         BirthdayCase{"OutlookEnglish", "3/12/1950", Contact{{}, 1950, 3, 12}},
                                         BirthdayCase{"OutlookGerman", "12.03.1950", Contact{{}, 1950, 3, 12}},
                                         BirthdayCase{"OutlookNone", "0/0/00", std::nullopt},
                                         BirthdayCase{"Blanks", "  1950-03-12 ", Contact{{}, 1950, 3, 12}},
                                         BirthdayCase{"NoSuchDay", "1950-02-30", std::nullopt},
                                         BirthdayCase{"NoLeapDay", "1951-02-29", std::nullopt},
                                         BirthdayCase{"YearOnly", "1950", std::nullopt},
                                         BirthdayCase{"Text", "circa 1800", std::nullopt},
                                         BirthdayCase{"Empty", "", std::nullopt}),
                         kerbelin::test::RowName());

struct ExportCase {
    const char *fixture;
    QList<Contact> contacts; // nothing: not an export of a known kind
    // Names the row by its fixture in GoogleTest's output, which would otherwise have to spell out
    // the whole parameter.
    friend void PrintTo(const ExportCase &c, std::ostream *out) { *out << c.fixture; }
};

class AddressBookTest : public testing::TestWithParam<ExportCase> {};

TEST_P(AddressBookTest, ReadsThePeopleAsTheProgramWroteThem)
{
    const ExportCase &c = GetParam();
    const QByteArray bytes = readFixture((QByteArray("addressbook/") + c.fixture).constData());
    // The file name alone picks the reader: ".vcf" goes to the card reader, anything else to the
    // CSV reader. Both get the raw bytes, so decoding the character set is part of what is tested.
    const auto contacts = QByteArray(c.fixture).endsWith(".vcf") ? ReadVCards(bytes) : ReadContactsCsv(bytes);
    // An empty list in the row demands that the reader return nothing at all, so the table cannot
    // express a known export without people. A mismatch ends the test here.
    ASSERT_EQ(contacts.has_value(), !c.contacts.isEmpty());
    if (contacts) {
        // Compares lists, so the people must also come in the order of the file.
        EXPECT_EQ(*contacts, c.contacts);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddressBookTest,
    testing::Values(
        // Folded lines, a date with VALUE=date, a date and time, escaped commas, a card without BDAY.
        ExportCase{"iphone.vcf",
                   {{"Hans Otto Meier", 1950, 3, 12}, {"Sören Groß", 1969, 11, 19}, {"Firma, Beispiel GmbH", 0, 0, 0}}},
        // Quoted-printable in UTF-8 and ISO-8859-1 with a soft line break; N without FN; no year.
        ExportCase{"android-2.1.vcf",
                   {{"Björn Paul Köhler", 2001, 8, 7},
                    {"Lena Jäger mit einem sehr langen Namen, der weich umbrochen wird", 1996, 2, 29},
                    {"Oma", 0, 12, 3}}},
        ExportCase{"evolution-4.0.vcf",
                   {{"Grete Müller", 1962, 2, 1},
                    {"Anna Weiß", 0, 6, 15},
                    {"Opa Karl", 0, 0, 0, {}, {"Geburtstag „circa 1934“ ist kein Datum"}}}},
        // A quoted field with a comma and a line break; a person without any date; one without a year.
        ExportCase{"thunderbird.csv", {{"Jürgen Schröder", 1988, 12, 24}, {"Eva Ohne", 0, 0, 0}, {"Paul Jahrlos", 0, 3, 15}}},
        ExportCase{"google.csv", {{"Anna Berg", 1980, 3, 20}, {"Meier, Otto", 0, 3, 10}}},
        ExportCase{"outlook.csv", {{"Tom Eva Ott", 1990, 3, 12}, {"Kein Geburtstag", 0, 0, 0}}},
        // German Outlook: ";" between fields, Windows-1252.
        ExportCase{"outlook-deutsch.csv", {{"Jürgen Käthe", 1988, 12, 24}, {"Straße Test", 2000, 1, 1}}},
        ExportCase{"unbekannt.csv", {}}),
    [](const auto &row) {
        // GoogleTest accepts only ASCII letters, digits and underscores in a row's name:
        // "android-2.1.vcf" becomes "android_2_1_vcf". Fixtures that differ only in the replaced
        // characters would get the same name, which GoogleTest refuses.
        std::string name = row.param.fixture;
        for (char &c : name) {
            // The cast keeps a byte above 127 from reaching isalnum as a negative number, which is
            // undefined.
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

// A plain test beside the parameterised ones: those run as "Table/AddressBookTest", this one as
// "AddressBookTest". Each reader gets the other's format here, and empty input, which must give no
// result rather than an empty list.
TEST(AddressBookTest, NeitherCardsNorAKnownCsv)
{
    EXPECT_FALSE(ReadVCards("Name,Birthday\nAnna,1980-03-20\n"));
    EXPECT_FALSE(ReadContactsCsv("BEGIN:VCARD\nFN:Anna\nEND:VCARD\n"));
    EXPECT_FALSE(ReadContactsCsv(""));
    EXPECT_FALSE(ReadVCards(""));
}

} // namespace
