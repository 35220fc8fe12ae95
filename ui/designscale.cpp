#include "designscale.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace kerbelin {

namespace {
constexpr double DesignDpi = 120.0;
}

void UseWholeDevicePixelRatios()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
}

DesignScale::DesignScale(const QWidget *window)
    : DesignScale(window->screen() ? window->screen() : QGuiApplication::primaryScreen())
{
}

DesignScale::DesignScale(const QScreen *screen)
{
    m_factor = (screen ? screen->logicalDotsPerInch() : DesignDpi) / DesignDpi;
    m_ratio = screen ? screen->devicePixelRatio() : 1.0;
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
    control->setGeometry(QRect(topLeft, QPoint(length(left + width) - 1, length(top + height) - 1)));
}

QFont DesignScale::font(const QString &family, int pixels, bool bold, bool italic) const
{
    QFont font(family);
    font.setPixelSize(qMax(1, length(pixels)));
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleHint(family == CourierNew ? QFont::TypeWriter : QFont::SansSerif);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace kerbelin
