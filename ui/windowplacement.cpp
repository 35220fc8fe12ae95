// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowplacement.h"

#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace kerbelin {

namespace {
// How far the outer size of a window with the design's inside may lie from the design size, by
// the frame a window manager draws: the design's frame is 2 x 25 pixels, a real one from none at
// all (a window without decoration) to KDE's 41-pixel title bar with its borders.
constexpr int DesignFrameWidthLess = 3, FrameWiderAtMost = 10;
constexpr int DesignFrameHeightLess = 26, FrameTallerAtMost = 24;

qint64 area(const QRect &rect)
{
    return rect.isValid() ? qint64(rect.width()) * rect.height() : 0;
}

qint64 squaredDistance(const QRect &screen, QPoint point)
{
    const qint64 dx = point.x() - std::clamp(point.x(), screen.left(), screen.right());
    const qint64 dy = point.y() - std::clamp(point.y(), screen.top(), screen.bottom());
    return dx * dx + dy * dy;
}

// The screen the rectangle covers most, or else the one nearest to its centre.
QRect nearestScreen(const QRect &rect, const QList<QRect> &screens)
{
    const auto covered = [&rect](const QRect &screen) { return area(screen.intersected(rect)); };
    const auto most = std::max_element(screens.cbegin(), screens.cend(),
                                       [&](const QRect &a, const QRect &b) { return covered(a) < covered(b); });
    if (covered(*most) > 0)
        return *most;
    return *std::min_element(screens.cbegin(), screens.cend(), [&rect](const QRect &a, const QRect &b) {
        return squaredDistance(a, rect.center()) < squaredDistance(b, rect.center());
    });
}

// A rectangle that lies within the union of the screens, spanning two of them or not.
bool withinScreens(const QRect &rect, const QList<QRect> &screens)
{
    QRegion covered;
    for (const QRect &screen : screens)
        covered += screen;
    return QRegion(rect).subtracted(covered).isEmpty();
}

// Larger than X11 and Wayland let a window be: a value no window ever had.
bool isSize(QSize size)
{
    constexpr int LargestWindowLength = 32767;
    return size.width() > 0 && size.height() > 0 && size.width() <= LargestWindowLength && size.height() <= LargestWindowLength;
}
} // namespace

QRect ScaledRect(const QRect &rect, double factor)
{
    return QRect(qRound(rect.x() * factor), qRound(rect.y() * factor), qRound(rect.width() * factor),
                 qRound(rect.height() * factor));
}

QSize SizeAtResolution(QSize stored, QSize designThere, QSize designHere)
{
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    // A window opened at the design size gets the design's inside and the window manager's frame
    // on top, which may be taller than the design's (GNOME's title bar of 37 pixels, KDE's 41).
    const QSize beyond = stored - designThere;
    const bool designWithItsFrame = beyond.width() >= -DesignFrameWidthLess && beyond.width() <= FrameWiderAtMost
        && beyond.height() >= -DesignFrameHeightLess && beyond.height() <= FrameTallerAtMost;
    if (designWithItsFrame || stored == designHere)
        return designHere;
    const auto length = [&](int storedLength, int there, int here) {
        if (there <= 0 || near(storedLength, there))
            return here;
        return std::max(qRound(double(storedLength) * here / there), here);
    };
    return {length(stored.width(), designThere.width(), designHere.width()),
            length(stored.height(), designThere.height(), designHere.height())};
}

QSize DesignSizeAt(QSize design, double dpi, double ratio)
{
    const double factor = dpi / ratio / 120.0; // design pixels to logical ones
    return {qRound(qRound(design.width() * factor) * ratio), qRound(qRound(design.height() * factor) * ratio)};
}

QRect UsableOuterRect(const QRect &stored, const QList<QRect> &screens, const WindowSizes &sizes)
{
    const QSize size = isSize(stored.size()) ? stored.size() : sizes.design;
    QRect rect(stored.topLeft(), size.expandedTo(sizes.minimum));
    if (screens.isEmpty() || (rect.size() == stored.size() && withinScreens(rect, screens)))
        return rect;
    const QRect screen = nearestScreen(rect, screens);
    rect.setSize(rect.size().boundedTo(screen.size()));
    rect.moveLeft(std::clamp(rect.left(), screen.left(), screen.right() + 1 - rect.width()));
    rect.moveTop(std::clamp(rect.top(), screen.top(), screen.bottom() + 1 - rect.height()));
    return rect;
}

} // namespace kerbelin
