// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace kerbelin {

// The program's icon, 32 x 32, as ARGB pixels compiled in (generated from data/kerbelin.png).
extern const int IconPixelsWidth;
extern const int IconPixelsHeight;
extern const unsigned int IconPixels[];

// The icon for the windows, made from the compiled-in pixels: no file is decoded.
QIcon ProgramIcon();

} // namespace kerbelin
