// SPDX-License-Identifier: GPL-3.0-or-later
// Widget tests run with the real Qt widgets on the offscreen platform.
#include "ui/designscale.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kerbelin::UseWholeDevicePixelRatios();
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
