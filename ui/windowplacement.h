// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>

namespace kerbelin {

// A rectangle in other units: `factor` device pixels per unit, each value rounded.
QRect ScaledRect(const QRect &rect, double factor);

// The sizes that decide where a window opens, in device pixels.
struct WindowSizes {
    QSize design; // at the desktop's scale: what a stored size that is no size becomes
    QSize minimum; // a title bar and a control
};

// The outer size a window stored at another resolution opens at here, in device pixels: the
// design size there (`designThere`), or the design's inside in a window manager's frame, becomes
// the design size here; another size keeps its proportion to the design, and none is smaller
// than the design here. A length within a pixel of the design's counts as the design's
// (rounding differs between resolutions).
QSize SizeAtResolution(QSize stored, QSize designThere, QSize designHere);

// The design outer size `design` (design pixels at 120 dpi) at `dpi` device pixels per inch and
// device pixel ratio `ratio`, as the design scale makes it on a screen large enough.
QSize DesignSizeAt(QSize design, double dpi, double ratio);

// Where a window whose stored outer rectangle is `stored` opens, everything in device pixels.
// A size that is no size (zero, negative, larger than any window can be) is the design size. A
// rectangle that lies within the screens' available areas and is at least the minimum opens as it
// is. Any other (a monitor unplugged since, a screen smaller or scaled up since, a window dragged
// partly off its screen) is grown to the minimum, cut to the nearest screen's available area and
// moved into it, as Qt's restoreGeometry does, so that every control can be reached.
QRect UsableOuterRect(const QRect &stored, const QList<QRect> &screens, const WindowSizes &sizes);

} // namespace kerbelin
