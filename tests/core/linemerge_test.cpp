// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/linemerge.h"

#include "support/test_support.h"

using namespace kerbelin;

namespace {

QStringList lines(const char *text)
{
    // Skipping empty parts makes "" an empty list instead of one empty line, which EmptyBase and
    // the match against nothing rely on; a table row therefore cannot express a blank line.
    return QString::fromUtf8(text).split(u'|', Qt::SkipEmptyParts);
}

struct MergeCase : kerbelin::test::NamedCase {
    const char *base, *ours, *theirs; // lines separated by "|"
    const char *merged;
    // Line numbers in the merged text, counted from 1, where each conflicting stretch begins with
    // our lines. In "A|B|X|C|Y|D" the stretch is B, X, C, then Y, so the entry is 2, the place of
    // B.
    QList<qsizetype> conflicts;
};

class LineMergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(LineMergeTest, JoinsBothEditsAndStopsWhereTheyMeet)
{
    const MergeCase &c = GetParam();
    const LineMerge merge = MergeLines(lines(c.base), lines(c.ours), lines(c.theirs));
    EXPECT_EQ(merge.lines, lines(c.merged));
    EXPECT_EQ(merge.conflicts, c.conflicts);
}

// Insertions at the same place are no conflict: ours come first, and a line both added appears
// once. An insertion only touching a changed line joins too, but one inside a changed stretch
// conflicts.
INSTANTIATE_TEST_SUITE_P(
    Table, LineMergeTest,
    testing::Values(MergeCase{"OnlyOursChanged", "A|B|C", "A|X|C", "A|B|C", "A|X|C", {}},
                    MergeCase{"OnlyTheirsChanged", "A|B|C", "A|B|C", "A|B|C|D|E", "A|B|C|D|E", {}},
                    MergeCase{"DifferentLines", "A|B|C|D", "A|X|C|D", "A|B|C|Y", "A|X|C|Y", {}},
                    MergeCase{"OursEditsAndTheirsAppends", "A|B|C", "A|B2|C", "A|B|C|D|E", "A|B2|C|D|E", {}},
                    MergeCase{"BothDeleteTheSameLine", "A|B|C", "A|C", "A|C", "A|C", {}},
                    MergeCase{"OneDeletesTheOtherAdds", "A|B|C", "A|C", "A|B|C|D", "A|C|D", {}},
                    MergeCase{"BothAppendDifferentPeople", "A|B", "A|B|X", "A|B|Y|Z", "A|B|X|Y|Z", {}},
                    MergeCase{"BothAppendThePersonTheOtherAlsoAdded", "A|B", "A|B|X", "A|B|X|Y", "A|B|X|Y", {}},
                    MergeCase{"BothChangeALineAlike", "A|B|C", "A|X|C", "A|X|C", "A|X|C", {}},
                    MergeCase{"BothChangeOneLineDifferently", "A|B|C", "A|X|C", "A|Y|C", "A|X|Y|C", {2}},
                    MergeCase{"OneChangesWhatTheOtherDeleted", "A|B|C", "A|X|C", "A|C", "A|X|C", {2}},
                    MergeCase{"AConflictAndAJoinedEdit", "A|B|C|D|E", "A|X|C|D|E", "A|Y|C|D|E|F", "A|X|Y|C|D|E|F", {2}},
                    MergeCase{"NeighbouringLines", "A|B|C", "X|B|C", "A|C", "X|C", {}},
                    MergeCase{"AnInsertionBeforeAChangedLine", "A|B", "A|X|B", "A|Y", "A|X|Y", {}},
                    MergeCase{"AnInsertionInsideAChangedStretch", "A|B|C|D", "A|B|X|C|D", "A|Y|D", "A|B|X|C|Y|D", {2}},
                    MergeCase{"EmptyBase", "", "X", "Y", "X|Y", {}}),
    kerbelin::test::RowName());

TEST(LineMatchTest, KeepsTheLongestCommonRunBetweenTheEdits)
{
    // The result has one entry per line of the second list: its index from 0 in the first, or -1
    // for a line found only in the second. C gives 2 and X gives -1; B, missing from the second,
    // gets no entry.
    EXPECT_EQ(MatchLines(lines("A|B|C|D|E"), lines("A|C|X|D|E")), (QList<qsizetype>{0, 2, -1, 3, 4}));
    EXPECT_EQ(MatchLines(lines("A|B"), lines("")), QList<qsizetype>{});
}

} // namespace
