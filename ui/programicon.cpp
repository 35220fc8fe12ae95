// SPDX-License-Identifier: GPL-3.0-or-later
#include "programicon.h"

#include <QImage>
#include <QPixmap>

namespace kerbelin {

// Each call builds a new icon, whose pixmap needs a running QGuiApplication.
QIcon ProgramIcon()
{
    // The image borrows the constant array without copying it.
    const QImage image(reinterpret_cast<const uchar *>(IconPixels), IconPixelsWidth, IconPixelsHeight, QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(image));
}

} // namespace kerbelin
