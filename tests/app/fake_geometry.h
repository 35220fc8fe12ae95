#pragma once

#include "app/settings.h"

#include <QStringList>

namespace kerbelin::test {

// The main window's outer rectangle as the settings see it, at the design place and size.
class FakeGeometry final : public WindowGeometryAccess {
public:
    int top = 180, left = 353, width = 669, height = 654;
    QStringList applied; // in the order the settings applied them

    int windowTop() const override { return top; }
    int windowLeft() const override { return left; }
    int windowWidth() const override { return width; }
    int windowHeight() const override { return height; }
    void setWindowTop(int value) override { top = value; applied << "Top"; }
    void setWindowLeft(int value) override { left = value; applied << "Left"; }
    void setWindowWidth(int value) override { width = value; applied << "Width"; }
    void setWindowHeight(int value) override { height = value; applied << "Height"; }
};

} // namespace kerbelin::test
