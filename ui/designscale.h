// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QAbstractButton;
class QLabel;
class QScreen;
class QWidget;

namespace kerbelin {

inline const QString CourierNew = QStringLiteral("Courier New");
inline const QString MsSansSerif = QStringLiteral("MS Sans Serif");

// Whole device-pixel ratios only (1.25 becomes 1, 1.75 becomes 2): the design scale places the
// controls on whole pixels itself, and a fractional ratio would draw thin lines blurred or not
// at all. Called before the application object is created.
void UseWholeDevicePixelRatios();

// The windows are designed for 120 pixels per inch; on other screens positions, sizes and fonts
// are scaled once, when the window is built. A window whose design outer size, so scaled, would
// not fit the screen's available area (a 1.5x laptop screen of 768 lines) is scaled down until it
// fits, so that every control is in view.
class DesignScale {
public:
    // The scale of `window` on its screen; `designOuterSize` in design pixels, frame included.
    DesignScale(const QWidget *window, QSize designOuterSize);
    // The scale on `screen`, as a new window that opens there has it.
    DesignScale(const QScreen *screen, QSize designOuterSize);

    int length(int designPixels) const;
    // The same length in device pixels, the unit of the window geometry in the settings.
    int deviceLength(int designPixels) const;
    // Device pixels per logical pixel on the window's screen.
    double devicePixelRatio() const { return m_ratio; }
    // Places a control; edges are scaled, not sizes, so that controls that meet still meet.
    void place(QWidget *control, int left, int top, int width, int height) const;
    // A font whose character height is `pixels` design pixels, in the installed family that
    // stands for the design's (InstalledFamily).
    QFont font(const QString &family, int pixels, bool bold = false, bool italic = false) const;
    // The design outer size at this scale, in device pixels.
    QSize deviceOuterSize() const;

private:
    QSize m_designOuterSize;
    QSize m_available; // the screen's available area in device pixels
    double m_factor;
    double m_ratio;
};

// Makes `font` the application's for as long as it lives, then gives the application its own
// font back: a text control made meanwhile lays out its empty document in the application's font
// at once, which would load a font that no control of the window shows.
class ApplicationFontWhileBuilding {
public:
    explicit ApplicationFontWhileBuilding(const QFont &font);
    ~ApplicationFontWhileBuilding();
    ApplicationFontWhileBuilding(const ApplicationFontWhileBuilding &) = delete;
    ApplicationFontWhileBuilding &operator=(const ApplicationFontWhileBuilding &) = delete;

private:
    QFont m_applicationFont;
};

// Sizes a label to its text, keeping its left edge, with a pixel to spare at its right: a glyph's
// ink may reach the end of its advance, and would then touch the edge.
void SizeToText(QLabel *label);

// Fonts round to whole pixels and their glyphs to whole advances, so a caption may grow more
// than its button: its font is made smaller, a pixel at a time, until the caption fits inside
// the button's frame (a radio button: its width, once its layout has placed it).
void FitCaption(QAbstractButton *button);

} // namespace kerbelin
