// Two entries on one day that probably name one person: the import leaves the second out, and a
// contact beside the list shows once.
#include "core/samepeople.h"

#include "support/test_support.h"

using namespace kerbelin;

namespace {

struct PairCase : kerbelin::test::NamedCase {
    QString first, second;
    bool same;
};

class SamePeopleTest : public testing::TestWithParam<PairCase> {};

TEST_P(SamePeopleTest, OneNameStandsInTheOtherIgnoringCaseAndTitles)
{
    const PairCase &row = GetParam();
    EXPECT_EQ(ProbablySamePerson(row.first, row.second), row.same);
    EXPECT_EQ(ProbablySamePerson(row.second, row.first), row.same) << "either way round";
}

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
    EXPECT_FALSE(IsAnniversary(u"Hochzeitstagfeier"));
    EXPECT_FALSE(IsAnniversary(u"Ingrid Schulz"));
}

} // namespace
