#include "windowplacement.h"

#include <algorithm>
#include <limits>

namespace kerbelin {

namespace {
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

// The title bar can be grabbed: its full height, and enough of its width to drag, on a screen.
bool titleBarOnScreen(const QRect &rect, const QList<QRect> &screens, int titleBarHeight, int grabWidth)
{
    const QRect titleBar(rect.left(), rect.top(), rect.width(), titleBarHeight);
    return std::any_of(screens.cbegin(), screens.cend(), [&](const QRect &screen) {
        const QRect visible = titleBar.intersected(screen);
        return visible.height() == titleBarHeight && visible.width() >= grabWidth;
    });
}
} // namespace

QRect ScaledRect(const QRect &rect, double factor)
{
    return QRect(qRound(rect.x() * factor), qRound(rect.y() * factor), qRound(rect.width() * factor),
                 qRound(rect.height() * factor));
}

QRect UsableOuterRect(const QRect &stored, const QList<QRect> &screens, QSize minimum, int titleBarHeight)
{
    QRect rect(stored.topLeft(), stored.size().expandedTo(minimum));
    if (screens.isEmpty()
        || (rect.size() == stored.size() && titleBarOnScreen(rect, screens, titleBarHeight, minimum.width() / 2)))
        return rect;
    const QRect screen = nearestScreen(rect, screens);
    rect.setSize(rect.size().boundedTo(screen.size()));
    rect.moveLeft(std::clamp(rect.left(), screen.left(), screen.right() + 1 - rect.width()));
    rect.moveTop(std::clamp(rect.top(), screen.top(), screen.bottom() + 1 - rect.height()));
    return rect;
}

} // namespace kerbelin
