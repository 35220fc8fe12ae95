#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace kerbelin {

inline const QString CourierNew = QStringLiteral("Courier New");
inline const QString MsSansSerif = QStringLiteral("MS Sans Serif");

// The windows are designed for 120 pixels per inch; on other screens positions, sizes and fonts
// are scaled once, when the window is built.
class DesignScale {
public:
    explicit DesignScale(const QWidget *window);

    int length(int designPixels) const;
    // Places a control; edges are scaled, not sizes, so that controls that meet still meet.
    void place(QWidget *control, int left, int top, int width, int height) const;
    // A font whose character height is `pixels` design pixels.
    QFont font(const QString &family, int pixels, bool bold = false, bool italic = false) const;

private:
    double m_factor;
};

} // namespace kerbelin
