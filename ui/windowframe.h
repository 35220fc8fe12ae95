// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/settings.h"

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QTimer;
class QWidget;

namespace kerbelin {

// The resolution of the window's screen in device pixels per inch: Xft.dpi 144 at ratio 1 is
// 144, Xft.dpi 192 at ratio 2 is 192.
int DeviceDpi(const QWidget *window);

// Qt's Wayland plugin ("wayland", or a variant such as "wayland-egl"): the compositor places the
// window and gives the front only with an activation token.
bool OnWayland();

// A main window's outer rectangle, its frame included, in device pixels as the settings store it,
// and the fitting of its inside to the frame a window manager gives it. The values asked for are
// kept here and applied once, at the first show; the frame's size is known only later, when the
// window manager has framed the window, and the inside is then fitted to it once. It follows the
// window's move and resize events, its first exposure, and on X11 the window manager's events on
// the window (reparenting, configuring, its frame extents).
class WindowFrame : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // `window` at the design place and outer size, in design pixels, scaled like its controls.
    WindowFrame(QWidget *window, QPoint designPlace, QSize designOuterSize);

    // The stored values replace the design's, each where the settings hold one. A size stored at
    // another resolution (device pixel ratio or Xft.dpi) keeps its meaning (SizeAtResolution):
    // the design size there opens as the design size here, another in the same proportion to
    // the design, and no smaller than the design here.
    void applyStored(const StoredRect &stored);
    // Around the first show: before it the rectangle is brought within a screen (UsableOuterRect)
    // and applied; after it the frame is awaited. A window at the design size gets the design's
    // inside, the frame on top.
    void placeBeforeFirstShow();
    void watchForFrame();
    bool isPlaced() const { return m_placed; }
    // The design's inside, in logical pixels: what a window at the design size holds.
    QSize designClientSize() const { return m_designClientSize; }

    // The outer rectangle to record; on Wayland without its position, which the compositor never
    // tells.
    RecordedRect rectToRecord() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void setOuterRect(const QRect &rect);
    void fitOuterSize();
    QSize insideWithinScreen(QSize inside) const;
    void fitToFrame();
    void settle();
    bool fitsOnScreen(const QRect &logical) const;
    QMargins frameMargins() const;
    QRect outerRect() const;

    QWidget *m_window;
    quintptr m_x11Window = 0; // the window's X11 id, once shown on X11
    QSize m_designOuterSize; // in design pixels
    QRect m_outerRect; // asked for; applied at the first show
    QRect m_designOuterRect; // at the desktop's scale, fitted to the screen
    QSize m_designClientSize; // the design's inside, in logical pixels
    bool m_opensWithDesignInside = false; // the window opens at the design size: frame on top
    bool m_placed = false; // the first show applied m_outerRect
    bool m_settled = false; // the frame is known, or never came
    QMargins m_appliedMargins;
    QTimer *m_frameDeadline = nullptr; // ends the wait for a frame that never comes
    QTimer *m_frameLook = nullptr; // where no event tells of the frame: looks for it
};

} // namespace kerbelin
