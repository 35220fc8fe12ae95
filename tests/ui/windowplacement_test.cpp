// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windowplacement.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace kerbelin;

namespace {

// A window's outer rectangle as it was stored, and the one it must open with on the screens below.
struct PlacementCase : kerbelin::test::NamedCase {
    QRect stored;
    QRect expected;
};

// Two screens side by side, the right one smaller and lower; a design size of 669 x 654 and a
// minimum of 200 x 100.
const QList<QRect> Screens = {QRect(0, 0, 1280, 1024), QRect(1280, 200, 800, 600)};

const WindowSizes Sizes{QSize(669, 654), QSize(200, 100)};

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

// The rectangles are plain values and the screens are passed in, so no window or real screen is
// involved.
TEST_P(PlacementTest, OpensUsable)
{
    EXPECT_EQ(UsableOuterRect(GetParam().stored, Screens, Sizes), GetParam().expected);
}

// A rectangle that the screens cover together stays, even across both. Otherwise it moves onto one
// screen and shrinks if it must: PartlyOffTheRightEdge ends at 900 + 669 = 1569, beyond 1280, so
// its left becomes 1280 - 669 = 611. FarRightAndBelow gets 2080 - 669 = 1411 on the second screen,
// and its height is cut from 654 to 600. In NegativeWidth one impossible length replaces both by
// the design's; the height of 10 is not raised to 100.
INSTANTIATE_TEST_SUITE_P(
    Table, PlacementTest,
    testing::Values(PlacementCase{"AsStored", QRect(353, 180, 669, 654), QRect(353, 180, 669, 654)},
                    PlacementCase{"FillingTheScreen", QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024)},
                    PlacementCase{"OnTheSecondScreen", QRect(1300, 250, 669, 500), QRect(1300, 250, 669, 500)},
                    PlacementCase{"SpanningBothScreens", QRect(1000, 300, 669, 400), QRect(1000, 300, 669, 400)},
                    PlacementCase{"PartlyOffTheRightEdge", QRect(900, 100, 669, 654), QRect(611, 100, 669, 654)},
                    PlacementCase{"MostlyOnTheSecondScreen", QRect(1800, 250, 669, 500), QRect(1411, 250, 669, 500)},
                    PlacementCase{"ReachingBelowTheScreen", QRect(100, 900, 669, 654), QRect(100, 370, 669, 654)},
                    PlacementCase{"TitleBarAboveTheScreen", QRect(100, -10, 669, 654), QRect(100, 0, 669, 654)},
                    PlacementCase{"TitleBarBarelyOnTheScreen", QRect(-640, 100, 669, 654), QRect(0, 100, 669, 654)},
                    PlacementCase{"FarRightAndBelow", QRect(5000, 3000, 669, 654), QRect(1411, 200, 669, 600)},
                    PlacementCase{"FarLeftAndAbove", QRect(-4000, -3000, 669, 654), QRect(0, 0, 669, 654)},
                    PlacementCase{"BelowTheSmallerScreen", QRect(1500, 900, 300, 200), QRect(1500, 600, 300, 200)},
                    PlacementCase{"TallerThanTheScreen", QRect(353, 180, 1068, 1045), QRect(212, 0, 1068, 1024)},
                    PlacementCase{"BiggerThanItsScreen", QRect(9000, 300, 3000, 2000), QRect(1280, 200, 800, 600)},
                    // A size that is no size is the design size; a small one grows to the minimum.
                    PlacementCase{"NegativeSize", QRect(100, 50, -5000, -5000), QRect(100, 50, 669, 654)},
                    PlacementCase{"NegativeWidth", QRect(100, 50, -5000, 10), QRect(100, 50, 669, 654)},
                    PlacementCase{"ZeroSize", QRect(100, 50, 0, 0), QRect(100, 50, 669, 654)},
                    PlacementCase{"AbsurdlyLarge", QRect(100, 50, 100000, 100000), QRect(100, 50, 669, 654)},
                    PlacementCase{"TooSmall", QRect(100, 50, 10, 10), QRect(100, 50, 200, 100)}),
    test::RowName());

// With no screen to move to, even a left edge of -9000 stays, while the size still grows from 10 x
// 10 to 200 x 100.
TEST(PlacementTest, WithoutScreensOnlyTheMinimumApplies)
{
    EXPECT_EQ(UsableOuterRect(QRect(-9000, 50, 10, 10), {}, Sizes), QRect(-9000, 50, 200, 100));
}

// Halves round up: 353 * 0.5 = 176.5 becomes 177. Scaling back gives 354, so a round trip can be a
// pixel off.
TEST(ScaledRectTest, RoundsEachValue)
{
    EXPECT_EQ(ScaledRect(QRect(353, 180, 669, 654), 0.5), QRect(177, 90, 335, 327));
    EXPECT_EQ(ScaledRect(QRect(177, 90, 335, 327), 2.0), QRect(354, 180, 670, 654));
}

} // namespace

namespace {

// A size stored at one resolution, opened at another: the design stays the design, a size of the
// user's keeps its proportion to it, none opens smaller than the design here.
TEST(SizeAtResolutionTest, KeepsTheMeaningOfTheStoredSize)
{
    // The factor is the resolution over 120: 669 * 96 / 120 = 535.2 becomes 535, and at 144 it is
    // 802.8, so 803.
    const QSize design96 = DesignSizeAt(QSize(669, 654), 96, 1);
    const QSize design144 = DesignSizeAt(QSize(669, 654), 144, 1);
    const QSize design120 = DesignSizeAt(QSize(669, 654), 120, 1);
    ASSERT_EQ(design96, QSize(535, 523));
    ASSERT_EQ(design144, QSize(803, 785));
    ASSERT_EQ(DesignSizeAt(QSize(669, 654), 192, 2), QSize(1070, 1046));
    // `there` is the design's size where `stored` was written, `here` its size where the window
    // opens.
    const struct {
        const char *name;
        QSize stored, there, here, opens;
    } rows[] = {
        {"the design at 96 opens as the design at 144", design96, design96, design144, design144},
        {"within a pixel of it too", QSize(536, 524), design96, design144, design144},
        {"the design's inside in GNOME's frame", QSize(533, 535), design96, design144, design144},
        {"in KDE's", QSize(535, 541), design96, design144, design144},
        {"without a frame", QSize(533, 498), design96, design144, design144},
        {"taller than any frame is the user's", QSize(535, 560), design96, design144, QSize(803, 841)},
        {"and back", design144, design144, design96, design96},
        {"a size of the user's keeps its proportion", QSize(700, 650), design96, design144, QSize(1051, 976)},
        {"and back, at 120", QSize(1051, 976), design144, design120, QSize(876, 813)},
        {"larger at 144, at 96", QSize(1200, 900), design144, design96, QSize(800, 600)},
        {"no smaller than the design here", QSize(400, 400), design96, design144, design144},
        {"one length the design's, the other the user's", QSize(535, 700), design96, design144, QSize(803, 1051)},
        {"the design here, written before the resolution was", design144, design96, design144, design144},
    };
    // A size of the user's is scaled by here over there: 700 * 803 / 535 = 1050.7 opens as 1051.
    // 400 would become 600 and is raised to the design's 803 x 785. A height of 541 still counts
    // as the design's 523 with a frame, 560 does not. In the last row the stored size already
    // equals the design here, so it is not enlarged again.
    for (const auto &row : rows)
        EXPECT_EQ(SizeAtResolution(row.stored, row.there, row.here), row.opens) << row.name;
}

} // namespace
