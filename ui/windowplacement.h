#pragma once

#include <QList>
#include <QRect>

namespace kerbelin {

// A rectangle in other units: `factor` device pixels per unit, each value rounded.
QRect ScaledRect(const QRect &rect, double factor);

// Where a window whose stored outer rectangle is `stored` opens, everything in device pixels.
// A rectangle whose title bar (its top `titleBarHeight` pixels) lies on one of `screens` and
// that is at least `minimum` opens as it is. Any other (a monitor unplugged since, a broken
// value) is grown to `minimum`, kept within the nearest screen and moved onto it, so the user
// can see and use the window.
QRect UsableOuterRect(const QRect &stored, const QList<QRect> &screens, QSize minimum, int titleBarHeight);

} // namespace kerbelin
