#pragma once

#include <QFont>
#include <QString>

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
// are scaled once, when the window is built.
class DesignScale {
public:
    explicit DesignScale(const QWidget *window);
    // The scale on `screen`, as a new window that opens there has it.
    explicit DesignScale(const QScreen *screen);

    int length(int designPixels) const;
    // The same length in device pixels, the unit of the window geometry in the settings.
    int deviceLength(int designPixels) const;
    // Device pixels per logical pixel on the window's screen.
    double devicePixelRatio() const { return m_ratio; }
    // Places a control; edges are scaled, not sizes, so that controls that meet still meet.
    void place(QWidget *control, int left, int top, int width, int height) const;
    // A font whose character height is `pixels` design pixels.
    QFont font(const QString &family, int pixels, bool bold = false, bool italic = false) const;

private:
    double m_factor;
    double m_ratio;
};

} // namespace kerbelin
