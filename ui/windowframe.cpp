// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowframe.h"

#include "designscale.h"
#include "windowplacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>

namespace kerbelin {

namespace {
// How long the window waits for the frame a window manager gives it: no event tells that none
// will come (no window manager runs, or it draws no frame).
constexpr int FrameWaitMs = 1000;
// How often it looks for the frame where no event tells of it.
constexpr int FrameLookIntervalMs = 20;
// A design-size window's inside is its outer size at the desktop's scale less a slim frame, in
// screen pixels (borders of one, a title bar of 20, a bottom edge of 5: openbox's). The frame the
// window manager draws (GNOME's title bar of 37 pixels, KDE's of 41) comes on top.
constexpr QMargins DesignFrame(1, 20, 1, 5);
// A compositor that draws the frame itself (KWin's server-side decoration) tells Qt nothing of
// it: the frame margins stay zero. A window fitted to a screen too small for it then keeps room
// for the tallest title bar known, in logical pixels (KDE's 41; Breeze's on Wayland at 1.5 and
// GNOME's are 37), so that the title bar too lies on the screen.
constexpr int UnreportedTitleBar = 41;

// The X11 events on `window` after which Qt may report another frame: the window manager
// reparents the window into its frame, maps it, configures it (moved, resized, framed anew) and
// sets its _NET_FRAME_EXTENTS. Qt takes its frame margins as stale on them, and tells of the
// last two by no event of its own.
bool mayChangeFrame(const xcb_generic_event_t &event, xcb_window_t window)
{
    switch (event.response_type & ~0x80) {
    case XCB_REPARENT_NOTIFY: return reinterpret_cast<const xcb_reparent_notify_event_t &>(event).window == window;
    case XCB_MAP_NOTIFY: return reinterpret_cast<const xcb_map_notify_event_t &>(event).window == window;
    case XCB_CONFIGURE_NOTIFY: return reinterpret_cast<const xcb_configure_notify_event_t &>(event).window == window;
    case XCB_PROPERTY_NOTIFY: return reinterpret_cast<const xcb_property_notify_event_t &>(event).window == window;
    default: return false;
    }
}
} // namespace

bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

WindowFrame::WindowFrame(QWidget *window, QPoint designPlace, QSize designOuterSize)
    : QObject(window), m_window(window), m_designOuterSize(designOuterSize)
{
    // The design's place and outer size, in device pixels; the settings replace them during the
    // start-up. The size is scaled like the controls, so that the window fits them.
    const DesignScale scale(window, designOuterSize);
    m_designOuterRect = QRect(designPlace, scale.deviceOuterSize());
    m_designClientSize =
        ScaledRect(QRect(QPoint(), scale.deviceOuterSize()) - DesignFrame, 1.0 / window->devicePixelRatioF()).size();
    setOuterRect(m_designOuterRect);
    window->installEventFilter(this); // its moves and resizes
}

int DeviceDpi(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()) : 96;
}

void WindowFrame::applyStored(const StoredRect &stored)
{
    QRect rect = m_outerRect;
    rect.moveTop(stored.top.value_or(rect.top()));
    rect.moveLeft(stored.left.value_or(rect.left()));
    const bool sameResolution =
        qFuzzyCompare(m_window->devicePixelRatioF(), stored.ratio) && qRound(stored.storedDpi()) == DeviceDpi(m_window);
    if (sameResolution) {
        rect.setWidth(stored.width.value_or(rect.width()));
        rect.setHeight(stored.height.value_or(rect.height()));
    } else {
        // The size keeps its meaning: the design there is the design here, the user's size keeps
        // its proportion to the design, and none is smaller than the design here.
        const QSize designThere = DesignSizeAt(m_designOuterSize, stored.storedDpi(), stored.ratio);
        const QSize storedSize(stored.width.value_or(designThere.width()), stored.height.value_or(designThere.height()));
        rect.setSize(SizeAtResolution(storedSize, designThere, m_designOuterRect.size()));
    }
    setOuterRect(rect);
}

void WindowFrame::setOuterRect(const QRect &rect)
{
    m_outerRect = rect;
    // Until the first show the frame is unknown: the hidden window just takes the values.
    const QRect logical = ScaledRect(m_outerRect, 1.0 / m_window->devicePixelRatioF());
    m_window->move(logical.topLeft());
    m_window->resize(logical.size());
}

void WindowFrame::placeBeforeFirstShow()
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << ScaledRect(screen->availableGeometry(), screen->devicePixelRatio());
    // At least a title bar and a control, at this display's resolution.
    const DesignScale scale(m_window, m_designOuterSize);
    m_outerRect =
        UsableOuterRect(m_outerRect, screens, {m_designOuterRect.size(), {scale.deviceLength(200), scale.deviceLength(100)}});
    m_opensWithDesignInside = m_outerRect.size() == m_designOuterRect.size();
    m_placed = true;
    // Before the window exists, a position is the frame's: the window manager places the frame
    // there once it has made one.
    m_window->move(ScaledRect(m_outerRect, 1.0 / m_window->devicePixelRatioF()).topLeft());
    fitOuterSize();
}

void WindowFrame::watchForFrame()
{
    if (m_settled)
        return;
    QWindow *handle = m_window->windowHandle();
    handle->installEventFilter(this); // its exposures
    m_frameDeadline = new QTimer(this);
    m_frameDeadline->setSingleShot(true);
    m_frameDeadline->setInterval(FrameWaitMs);
    connect(m_frameDeadline, &QTimer::timeout, this, [this] {
        fitToFrame();
        settle();
    });
    m_frameDeadline->start();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_x11Window = handle->winId();
        QCoreApplication::instance()->installNativeEventFilter(this);
        return;
    }
    // Elsewhere no event tells of the frame: on Wayland the margins are those of Qt's own
    // decoration, which the compositor may take over after its first configure without an event
    // of Qt's. There the window looks for them, for the time it waits.
    m_frameLook = new QTimer(this);
    m_frameLook->setInterval(FrameLookIntervalMs);
    connect(m_frameLook, &QTimer::timeout, this, &WindowFrame::fitToFrame);
    m_frameLook->start();
}

bool WindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Expose)
        fitToFrame();
    return QObject::eventFilter(watched, event);
}

bool WindowFrame::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Qt takes the event in after this filter: the frame is looked at once it has.
    if (eventType == "xcb_generic_event_t"
        && mayChangeFrame(*static_cast<const xcb_generic_event_t *>(message), xcb_window_t(m_x11Window)))
        QMetaObject::invokeMethod(this, &WindowFrame::fitToFrame, Qt::QueuedConnection);
    return false;
}

// The frame fits around the inside: the design's where the frame then fits on the screen (it
// opens at the design size), else the stored or fitted outer size's.
void WindowFrame::fitOuterSize()
{
    m_appliedMargins = frameMargins();
    const QRect logicalOuter = ScaledRect(m_outerRect, 1.0 / m_window->devicePixelRatioF());
    if (m_opensWithDesignInside && fitsOnScreen(QRect(logicalOuter.topLeft(), m_designClientSize.grownBy(m_appliedMargins))))
        m_window->resize(insideWithinScreen(m_designClientSize));
    else
        m_window->resize(insideWithinScreen(logicalOuter.size().shrunkBy(m_appliedMargins)));
    if (!m_appliedMargins.isNull())
        settle();
}

// On Wayland a frame that Qt reports as none may be the compositor's: where the inside and a
// title bar together would be taller than the screen, the inside leaves room for the title bar
// (the controls scroll). Where the frame is known, or the window fits, the inside stays.
QSize WindowFrame::insideWithinScreen(QSize inside) const
{
    if (!OnWayland() || !m_appliedMargins.isNull())
        return inside;
    const int availableHeight = m_window->screen()->availableGeometry().height();
    if (inside.height() + UnreportedTitleBar <= availableHeight)
        return inside;
    return {inside.width(), std::max(availableHeight - UnreportedTitleBar, 1)};
}

void WindowFrame::fitToFrame()
{
    if (m_placed && !m_settled && frameMargins() != m_appliedMargins)
        fitOuterSize();
}

// From now on the size is the user's.
void WindowFrame::settle()
{
    m_settled = true;
    if (m_frameDeadline)
        m_frameDeadline->stop();
    if (m_frameLook)
        m_frameLook->stop();
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (QWindow *handle = m_window->windowHandle())
        handle->removeEventFilter(this);
}

// Whether the outer rectangle `logical` lies within the screen's work area; on Wayland, where the
// compositor places the window, whether its size fits there.
bool WindowFrame::fitsOnScreen(const QRect &logical) const
{
    const QRect available = m_window->screen()->availableGeometry();
    if (OnWayland())
        return available.width() >= logical.width() && available.height() >= logical.height();
    return available.contains(logical);
}

QMargins WindowFrame::frameMargins() const
{
    return m_window->windowHandle() ? m_window->windowHandle()->frameMargins() : QMargins();
}

QRect WindowFrame::outerRect() const
{
    return m_placed ? ScaledRect(m_window->frameGeometry(), m_window->devicePixelRatioF()) : m_outerRect;
}

// On Wayland the compositor places the window and never tells where: what Qt reports there as the
// position is its own decoration's offset, not a place on the screen.
RecordedRect WindowFrame::rectToRecord() const
{
    return {outerRect(), !OnWayland(), m_window->devicePixelRatioF(), DeviceDpi(m_window)};
}

} // namespace kerbelin
