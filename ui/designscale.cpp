// SPDX-License-Identifier: GPL-3.0-or-later
#include "designscale.h"

#include "fontconfiguration.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace kerbelin {

namespace {
// Converts lengths and fonts from a design drawn at 120 dpi to the screen in use, and fits
// captions to the result. Each DesignScale settles one factor in its constructor; place() and
// font() go through length(), so positions, sizes and text shrink together. deviceLength() adds
// the screen's pixel ratio for callers that need physical pixels. FitCaption() belongs after a
// button has its font and its place, since it measures one against the other.
constexpr double DesignDpi = 120.0;
}

void UseWholeDevicePixelRatios()
{
    // Qt requires this before the application object is created. A ratio of 1.5 then becomes 1,
    // and 1.75 becomes 2.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
}

DesignScale::DesignScale(const QWidget *window, QSize designOuterSize)
    : DesignScale(window->screen() ? window->screen() : QGuiApplication::primaryScreen(), designOuterSize)
{
}

DesignScale::DesignScale(const QScreen *screen, QSize designOuterSize) : m_designOuterSize(designOuterSize)
{
    m_factor = (screen ? screen->logicalDotsPerInch() : DesignDpi) / DesignDpi;
    m_ratio = screen ? screen->devicePixelRatio() : 1.0;
    if (screen && !designOuterSize.isEmpty()) {
        const QSize available = screen->availableGeometry().size(); // logical pixels, panels left out
        m_available = available * m_ratio;
        // The smallest factor wins, so the window fits in both directions. At 96 dpi the factor is
        // 0.8 and a design of 424 x 577 needs about 339 x 462; with only 400 available in height
        // it drops to 400 / 577, about 0.69.
        m_factor = std::min({m_factor, double(available.width()) / designOuterSize.width(),
                             double(available.height()) / designOuterSize.height()});
    }
}

int DesignScale::length(int designPixels) const
{
    return qRound(designPixels * m_factor);
}

int DesignScale::deviceLength(int designPixels) const
{
    return qRound(length(designPixels) * m_ratio);
}

void DesignScale::place(QWidget *control, int left, int top, int width, int height) const
{
    const QPoint topLeft(length(left), length(top));
    // Rounds the edges rather than the width, so controls that touch in the design still touch. At
    // 0.8, left 1 and width 2 run from 1 to 2. The - 1 is there because QRect's corner point is
    // inclusive.
    control->setGeometry(QRect(topLeft, QPoint(length(left + width) - 1, length(top + height) - 1)));
}

QFont DesignScale::font(const QString &family, int pixels, bool bold, bool italic) const
{
    const QFont::StyleHint hint = family == CourierNew ? QFont::TypeWriter : QFont::SansSerif;
    QFont font(InstalledFamily(family, hint));
    font.setPixelSize(qMax(1, length(pixels)));
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleHint(hint);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QSize DesignScale::deviceOuterSize() const
{
    const QSize size(deviceLength(m_designOuterSize.width()), deviceLength(m_designOuterSize.height()));
    // Rounding must not push a fitted window over the screen's edge.
    return m_available.isEmpty() ? size : size.boundedTo(m_available);
}

ApplicationFontWhileBuilding::ApplicationFontWhileBuilding(const QFont &font) : m_applicationFont(QApplication::font())
{
    QApplication::setFont(font);
}

ApplicationFontWhileBuilding::~ApplicationFontWhileBuilding()
{
    QApplication::setFont(m_applicationFont);
}

void SizeToText(QLabel *label)
{
    label->adjustSize();
    label->resize(label->width() + 1, label->height());
}

namespace {
bool captionFits(const QAbstractButton *button)
{
    const auto *pushButton = qobject_cast<const QPushButton *>(button);
    if (!pushButton)
        return button->sizeHint().width() <= button->width();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QSize caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    // A pixel of room on either side: a glyph's ink may reach a little beyond its advance.
    return caption.width() + 2 <= room.width() && caption.height() <= room.height() + 2;
}
} // namespace

void FitCaption(QAbstractButton *button)
{
    QFont font = button->font();
    // Shrinks by a pixel at a time and stops at 6, even if the caption still does not fit. A font
    // set in points reports a pixel size of -1 and is left alone.
    while (!captionFits(button) && font.pixelSize() > 6) {
        font.setPixelSize(font.pixelSize() - 1);
        button->setFont(font);
    }
}

} // namespace kerbelin
